#pragma once
// The save dialog: the toolkit's own file dialog (in Chinese, like the others), asking for a
// new or existing file's name, with a list of filters. Modal to the whole tool. A name typed
// without an extension gets the chosen filter's before the dialog asks whether to replace a
// file of that name.

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

struct SaveChoice {
    QString path;    // the chosen file's full path; the filter's extension added when the name had none
    int filter = 0;  // the index of the filter chosen, in the order given
};

// `filters` in Qt's form ("文本文件 (*.txt)"); the first pattern of each gives the extension a
// name without one gets. `suggested` is the path offered. None when the user cancels.
[[nodiscard]] std::optional<SaveChoice> AskSaveFileName(QWidget* parent, const QString& title,
                                                        const QStringList& filters, const QString& suggested);

namespace SaveDialog {
// Test seam: the next AskSaveFileName shows nothing and answers as given (none: cancelled).
void SetNextAnswer(std::optional<SaveChoice> answer);
// The filters of the last dialog asked for, pre-answered ones included.
QStringList LastFilters();
}  // namespace SaveDialog
