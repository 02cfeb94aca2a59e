#pragma once
// TextLabel: a label with a transparent background (its parent shows through), black text,
// left-aligned, shown as it is (an ampersand stays an ampersand).

#include <QLabel>

class TextLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextLabel)

public:
    enum class Lines {
        One,      // one line, vertically centred in the box
        Several,  // broken at line breaks, wrapped at word boundaries, from the top
    };
    TextLabel(const QString& text, Lines lines, QWidget* parent);

    // Shows the text and repaints at once, also while a click handler is still running.
    void SetText(const QString& text);
};
