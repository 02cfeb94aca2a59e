#include "app/window/conversion_commands.h"

#include <QAbstractButton>

#include "app/toolkit/common_dlg.h"
#include "app/toolkit/folder_browser.h"
#include "app/toolkit/list_view.h"
#include "app/toolkit/message_box.h"
#include "app/toolkit/super_btn.h"
#include "app/toolkit/text_codec.h"
#include "app/toolkit/trans_label.h"
#include "app/window/main_window.h"

namespace {

// How often the window shows a running batch's rows and labels: about 30 times a second.
constexpr int kProgressIntervalMs = 30;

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

TransLabel* Label(const MainWindow& window, StatusLabel label)
{
    return label == StatusLabel::Folder ? window.FolderLabel() : window.FileLabel();
}

}  // namespace

WindowEnvironment::WindowEnvironment(MainWindow& window, std::function<void()> showProgress)
    : window_(window), showProgress_(std::move(showProgress))
{
    progressTimer_.setInterval(kProgressIntervalMs);
    QObject::connect(&progressTimer_, &QTimer::timeout, [this] { showProgress_(); });
}

void WindowEnvironment::DeleteAllRows(ResultList list)
{
    List(window_, list)->DeleteAllRows();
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

void WindowEnvironment::SetCell(ResultList list, int row, int column, std::string_view text, TextOrigin origin)
{
    if (origin == TextOrigin::Path)
        List(window_, list)->SetCell(row, column, lastPath_.Get(text, origin));
    else
        List(window_, list)->SetCell(row, column, Decoded(text, origin));
}

void WindowEnvironment::SetRowDetails(int linkRow, std::string_view fullLink, std::string_view problem)
{
    const QString why = problem.empty() ? QString() : TextFromBytes(Bytes(problem));
    window_.LinkList()->SetRowDetails(linkRow, TextFromBytes(Bytes(fullLink)), why);
    if (!why.isEmpty())  // the upper list's row of the same file says why too
        window_.FileList()->SetRowDetails(linkRow, QString(), why);
}

void WindowEnvironment::SetLabelText(StatusLabel label, std::string_view text, std::string_view path)
{
    if (!window_.BatchRunning()) {
        Label(window_, label)
            ->setText(lastLabelText_.Get(text, TextOrigin::Text) + lastPath_.Get(path, TextOrigin::Path));
        return;
    }
    PendingLabel& pending = pendingLabels_[static_cast<int>(label)];
    pending.text.assign(text);
    pending.path.assign(path);
    pending.changed = true;
}

void WindowEnvironment::ProgressRoundDone()
{
    for (StatusLabel label : {StatusLabel::Folder, StatusLabel::File}) {
        PendingLabel& pending = pendingLabels_[static_cast<int>(label)];
        if (!pending.changed)
            continue;
        pending.changed = false;
        Label(window_, label)
            ->setText(lastLabelText_.Get(pending.text, TextOrigin::Text) +
                      lastPath_.Get(pending.path, TextOrigin::Path));
    }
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
    CommonDlg* dialog = window_.OpenFileDialog();
    dialog->SetKind(CommonDlg::Kind::OpenFile);
    dialog->SetFilter(TextFromBytes(Bytes(filter)));
    if (!dialog->Show())
        return false;
    chosenPath = BytesFromPath(dialog->FileName()).toStdString();
    return true;
}

void WindowEnvironment::SetBatchRunning(bool running)
{
    window_.SetBatchRunning(running);
    if (running)
        progressTimer_.start();
    else
        progressTimer_.stop();
}

void WindowEnvironment::WakeFromWorker()
{
    QMetaObject::invokeMethod(&progressTimer_, showProgress_, Qt::QueuedConnection);
}

ConversionCommands::ConversionCommands(MainWindow* window, FileConverter convert, int converters)
    : QObject(window), environment_(*window, [this] { workflow_.ShowBatchProgress(); }),
      workflow_(environment_, std::move(convert), converters)
{
    connect(window->SingleButton(), &QAbstractButton::clicked, this, [this] { workflow_.OnSingleConversionClick(); });
    connect(window->BatchButton(), &QAbstractButton::clicked, this,
            [this] { workflow_.OnBatchConversionClick(); });  // 停止 while a batch runs
    connect(window, &MainWindow::StopRequested, this, [this] { workflow_.StopBatch(); });
    connect(window, &MainWindow::PathsDropped, this, [this](const QList<QByteArray>& paths) {
        std::vector<std::string> bytes;
        for (const QByteArray& path : paths)
            bytes.push_back(path.toStdString());
        ConvertPaths(bytes);
    });
    // The window is gone: the batch stops after the file in hand (the tool itself ends at once).
    connect(window, &MainWindow::EndRequested, this, [this] { workflow_.StopBatch(); });
}

void ConversionCommands::ConvertPaths(const std::vector<std::string>& paths)
{
    workflow_.ConvertPaths(paths);
}
