/*
 * Sets up a transparent, plain-text label in the constructor; SetText only adds an immediate
 * repaint.
 */
#include "app/toolkit/text_label.h"

#include "app/toolkit/colour.h"

TextLabel::TextLabel(const QString& text, Lines lines, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, ColorFromBgr(0x00000000));
    setPalette(colours);
    if (lines == Lines::One) {
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setWordWrap(true);
    }
    setText(text);
}

void TextLabel::SetText(const QString& text)
{
    setText(text);
    // repaint paints at once rather than waiting for the event loop, so the text shows before a
    // running handler returns.
    repaint();
}
