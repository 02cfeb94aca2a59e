#pragma once
// FindBar: the bar under the lower list that filters both lists. Typing keeps the rows whose
// path, name or link holds the text, in any letter case (the lower list's cells decide; the
// upper list shows the same files row for row); a label says "匹配 N 个". Closing the bar shows
// every row again. Rows that arrive while it is open are filtered as they come.
//
// A keystroke's search runs once the keystrokes already waiting are in: a burst of typing
// costs one search, over the text as it stands. A text that holds the one before it is looked
// for only in the rows kept so far when they are few.

#include <QWidget>
#include <string>

class ListView;
class QLineEdit;
class QToolButton;
class TextLabel;

class FindBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindBar)

public:
    static constexpr int kHeight = 26;

    // `files` and `links`: the two lists, which hold the same files row for row. Hidden at first.
    FindBar(ListView* files, ListView* links, QWidget* parent);

    // Shows the bar with its text selected and the keyboard in it, and filters by that text.
    void Open();
    // Hides the bar and shows every row.
    void Close();
    bool IsOpen() const { return !isHidden(); }
    bool HasKeyboard() const;

    QLineEdit* TextBox() const { return m_text; }
    TextLabel* CountLabel() const { return m_count; }
    QToolButton* CloseButton() const { return m_close; }

signals:
    // The bar was opened or closed: the window places its controls again.
    void OpenChanged();

private:
    void ApplyLater();
    void Apply();
    void ShowCount();

    ListView* m_files;
    ListView* m_links;
    QLineEdit* m_text;
    TextLabel* m_count;
    QToolButton* m_close;
    bool m_applyPosted = false;
    std::string m_needle;  // folded, of the filter on; empty without one
    // A longer text is looked for in the rows kept so far, one by one, when they are fewer than
    // this fraction of the list; otherwise the whole store is searched again.
    static constexpr size_t kFewRows = 8;
};
