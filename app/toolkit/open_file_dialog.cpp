/*
 * Shows a dialog for opening one existing file, its name filters built from a text of descriptions
 * and patterns that alternate, separated by '|'. The chosen path is kept in m_fileName and
 * preselected the next time; SetNextAnswer makes the next Show answer without a dialog.
 */
#include "app/toolkit/open_file_dialog.h"

#include <QFileDialog>
#include <QWidget>

OpenFileDialog::OpenFileDialog(QWidget* parent) : QObject(parent)
{
}

QStringList OpenFileDialog::QtNameFilters() const
{
    const QStringList parts = m_filter.split(QLatin1Char('|'));
    QStringList filters;
    // Items are read in pairs, and a last description without patterns is dropped: "所有文件|*.*"
    // becomes "所有文件 (*.*)", and "Images|*.png;*.jpg" becomes "Images (*.png *.jpg)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        QString patterns = parts[i + 1];
        // A description that already ends in its patterns ("种子文件(*.torrent)") is what the
        // dialog shows as it stands; Qt reads the patterns from the last parentheses.
        const QString shown = QLatin1Char('(') + patterns + QLatin1Char(')');
        if (!patterns.contains(QLatin1Char(';')) && description.endsWith(shown)) {
            filters << description;
            continue;
        }
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

bool OpenFileDialog::Show()
{
    // The filter is recorded before the seam is checked, so a pre-answered call records it too.
    m_lastShownFilter = m_filter;
    if (m_answerPending) {
        m_answerPending = false;
        // An empty optional stands for cancel and leaves m_fileName as it was, as a cancelled
        // dialog does below.
        if (!m_nextAnswer)
            return false;
        m_fileName = *m_nextAnswer;
        return true;
    }
    QFileDialog dialog(qobject_cast<QWidget*>(parent()));
    dialog.setWindowTitle(QStringLiteral("打开"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(QtNameFilters());
    if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    m_fileName = dialog.selectedFiles().constFirst();
    return true;
}

void OpenFileDialog::SetNextAnswer(std::optional<QString> path)
{
    // Only the next Show uses the answer; it then clears the pending flag.
    m_answerPending = true;
    m_nextAnswer = std::move(path);
}
