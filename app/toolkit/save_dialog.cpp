#include "app/toolkit/save_dialog.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace {

bool g_answerPending = false;
std::optional<SaveChoice> g_nextAnswer;
QStringList g_lastFilters;

// "txt" for "文本文件 (*.txt)".
QString ExtensionOf(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([^ )]+)"));
    return pattern.match(filter).captured(1);
}

// The file dialog that gives a name typed without an extension the chosen filter's, before it
// asks whether to replace a file of that name.
class SaveFileDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override
    {
        setDefaultSuffix(ExtensionOf(selectedNameFilter()));
        QFileDialog::accept();
    }
};

}  // namespace

std::optional<SaveChoice> AskSaveFileName(QWidget* parent, const QString& title, const QStringList& filters,
                                          const QString& suggested)
{
    g_lastFilters = filters;
    if (g_answerPending) {
        g_answerPending = false;
        return std::exchange(g_nextAnswer, std::nullopt);
    }
    SaveFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setOption(QFileDialog::DontUseNativeDialog);  // the toolkit's own, in Chinese as the others
    if (!suggested.isEmpty())
        dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return SaveChoice{dialog.selectedFiles().constFirst(), int(filters.indexOf(dialog.selectedNameFilter()))};
}

namespace SaveDialog {

void SetNextAnswer(std::optional<SaveChoice> answer)
{
    g_answerPending = true;
    g_nextAnswer = std::move(answer);
}

QStringList LastFilters()
{
    return g_lastFilters;
}

}  // namespace SaveDialog
