#include "app/window/window_environment.h"

#include "app/lists/list_view.h"
#include "app/toolkit/folder_browser.h"
#include "app/toolkit/message_box.h"
#include "app/toolkit/open_file_dialog.h"
#include "app/toolkit/text_codec.h"
#include "app/toolkit/text_label.h"
#include "app/window/main_window.h"

namespace {

// How often a running batch's new rows reach the lists: ten times a second.
constexpr qint64 kNewRowsIntervalMs = 100;

// The bytes without a copy, for a conversion that only reads them.
QByteArray Bytes(std::string_view text)
{
    return QByteArray::fromRawData(text.data(), qsizetype(text.size()));
}

QString Decoded(std::string_view text, TextOrigin origin)
{
    return origin == TextOrigin::Path ? PathFromBytes(Bytes(text)) : TextFromBytes(Bytes(text));
}

ListView* List(const MainWindow& window, ResultList list)
{
    return list == ResultList::Files ? window.FileList() : window.LinkList();
}

TextLabel* Label(const MainWindow& window, StatusLine line)
{
    return line == StatusLine::Folder ? window.FolderLabel() : window.FileLabel();
}

}  // namespace

WindowEnvironment::WindowEnvironment(MainWindow& window, QObject* parent) : QObject(parent), window_(window)
{
}

void WindowEnvironment::DeleteAllRows(ResultList list)
{
    List(window_, list)->DeleteAllRows();
    if (list == ResultList::Links)
        window_.ClearUnreadableFolders();
}

void WindowEnvironment::FolderUnreadable(std::string_view path)
{
    window_.AddUnreadableFolder(Decoded(path, TextOrigin::Path));
}

int WindowEnvironment::AppendRow(ResultList list)
{
    return List(window_, list)->AppendRow();
}

const QString& WindowEnvironment::LastDecoded::Get(std::string_view newBytes, TextOrigin newOrigin)
{
    if (text.isNull() || newOrigin != origin || newBytes != bytes) {
        text = Decoded(newBytes, newOrigin);
        bytes.assign(newBytes);
        origin = newOrigin;
    }
    return text;
}

void WindowEnvironment::SetCell(ResultList list, int row, int column, std::string_view text, TextOrigin)
{
    // The lists keep the bytes; each column reads them by what it holds (a path, a name, a link).
    List(window_, list)->SetCellBytes(row, column, text);
}

void WindowEnvironment::SetRowDetails(int linkRow, const LinkRowDetails& details)
{
    window_.LinkList()->SetRowDetails(linkRow, {details.fullLink, details.problem, details.size, details.failed,
                                                details.isPrivate, details.archivePathSize});
    if (!details.problem.empty())  // the upper list's row of the same file says why too
        window_.FileList()->SetRowDetails(linkRow, {{}, details.problem});
}

void WindowEnvironment::SetStatusText(StatusLine line, std::string_view text, std::string_view path)
{
    if (!window_.BatchRunning()) {
        Label(window_, line)
            ->setText(lastStatusText_.Get(text, TextOrigin::Text) + lastPath_.Get(path, TextOrigin::Path));
        return;
    }
    PendingStatus& pending = pendingStatus_[static_cast<int>(line)];
    pending.text.assign(text);
    pending.path.assign(path);
    pending.changed = true;
}

void WindowEnvironment::ProgressRoundDone()
{
    for (StatusLine line : {StatusLine::Folder, StatusLine::File}) {
        PendingStatus& pending = pendingStatus_[static_cast<int>(line)];
        if (!pending.changed)
            continue;
        pending.changed = false;
        Label(window_, line)
            ->setText(lastStatusText_.Get(pending.text, TextOrigin::Text) +
                      lastPath_.Get(pending.path, TextOrigin::Path));
    }
    if (rowsShown_.isValid() && rowsShown_.elapsed() < kNewRowsIntervalMs)
        return;
    rowsShown_.start();
    window_.FileList()->ShowNewRows();  // this round's paint shows them
    window_.LinkList()->ShowNewRows();
}

void WindowEnvironment::ShowMessageBox(std::string_view text)
{
    MessageBox::Show(TextFromBytes(Bytes(text)));
}

std::string WindowEnvironment::BrowseForFolder(std::string_view title)
{
    return BytesFromPath(::BrowseForFolder(TextFromBytes(Bytes(title)))).toStdString();
}

bool WindowEnvironment::ShowOpenFileDialog(std::string_view filter, std::string& chosenPath)
{
    OpenFileDialog* dialog = window_.FileDialog();
    dialog->SetKind(OpenFileDialog::Kind::OpenFile);
    dialog->SetFilter(TextFromBytes(Bytes(filter)));
    if (!dialog->Show())
        return false;
    chosenPath = BytesFromPath(dialog->FileName()).toStdString();
    return true;
}

void WindowEnvironment::SetBatchRunning(bool running)
{
    // While a batch runs its rows reach the lists on the progress rounds; at its end, at once.
    rowsShown_.invalidate();
    window_.FileList()->HoldNewRows(running);
    window_.LinkList()->HoldNewRows(running);
    window_.SetBatchRunning(running);
    emit BatchRunningChanged(running);
}

void WindowEnvironment::WakeFromWorker()
{
    // Queued: the signal is emitted on the window's thread, where this object lives.
    QMetaObject::invokeMethod(this, &WindowEnvironment::WorkerEnded, Qt::QueuedConnection);
}
