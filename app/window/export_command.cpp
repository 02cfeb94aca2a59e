#include "app/window/export_command.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "app/export/export_formats.h"
#include "app/export/whole_file.h"
#include "app/toolkit/message_box.h"
#include "app/toolkit/save_dialog.h"
#include "app/toolkit/text_codec.h"

namespace {

// The filters in the order of ExportFormat.
const ExportFormat kFormats[] = {ExportFormat::Text, ExportFormat::Csv, ExportFormat::JsonLines};

QStringList Filters()
{
    return {QStringLiteral("文本文件 (*.txt)"), QStringLiteral("CSV 表格 (*.csv)"),
            QStringLiteral("JSON Lines (*.jsonl)")};
}

QString FromBytes(std::string_view bytes)
{
    return PathFromBytes(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// Where the last export went, offered again while the tool runs (nothing is kept beyond it).
QString g_lastFolder;

}  // namespace

void ExportList(QWidget* parent, const RowTable& links)
{
    // Offered without an extension, so that the filter chosen gives it.
    const QString folder = g_lastFolder.isEmpty() ? QDir::homePath() : g_lastFolder;
    const std::optional<SaveChoice> choice = AskSaveFileName(parent, QStringLiteral("导出列表"), Filters(),
                                                             QDir(folder).filePath(QStringLiteral("磁力链接")));
    if (!choice)
        return;
    const int filter = choice->filter >= 0 && choice->filter < int(std::size(kFormats)) ? choice->filter : 0;
    const ExportTarget target = ResolveExportTarget(BytesFromPath(choice->path).toStdString(), kFormats[filter]);
    // JSON lines read every file again: a long list takes a moment.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ExportText text = ExportRows(links, target.format);
    QApplication::restoreOverrideCursor();
    const SaveOutcome saved = SaveWhole(target.path, text.bytes);
    const QString shownPath = FromBytes(target.path);
    if (!saved.saved) {
        MessageBox::Show(QStringLiteral("列表导出失败：") +
                         QString::fromUtf8(saved.problem.data(), qsizetype(saved.problem.size())) +
                         QStringLiteral("\r\n") + shownPath);
        return;
    }
    g_lastFolder = QFileInfo(shownPath).absolutePath();
    MessageBox::Show(QStringLiteral("列表导出成功！\r\n") + shownPath + QStringLiteral("\r\n本次共导出 ") +
                     QString::number(text.count) + QStringLiteral(" 条"));
}
