/*
 * Paints a flat button in colours that depend on its state. Enter and leave events set the pointer
 * flag and repaint, as each colour setter does. paintEvent asks CurrentBkColor and CurrentFgColor
 * for the colours of the current state.
 */
#include "app/toolkit/super_btn.h"

#include <QPainter>

SuperBtn::SuperBtn(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    const QColor face = palette().color(QPalette::Button);
    // All three backgrounds start as the palette's button colour and all three text colours start
    // black, so a button given no colours looks the same in every state.
    m_bkOut = m_bkIn = m_bkFocus = face;
}

void SuperBtn::Set(QColor& slot, const QColor& color)
{
    slot = color;
    update();
}

QColor SuperBtn::CurrentBkColor() const
{
    if (!isEnabled())
        return m_bkOut;
    if (m_pointerIn)
        return m_bkIn;
    return hasFocus() ? m_bkFocus : m_bkOut;
}

QColor SuperBtn::CurrentFgColor() const
{
    if (!isEnabled()) {
        // Halfway to the background: the text stays readable but plainly greyed out.
        const QColor fg = m_fgOut, bk = m_bkOut;
        // Each channel is averaged: black text on a white background gives grey (127, 127, 127).
        return QColor((fg.red() + bk.red()) / 2, (fg.green() + bk.green()) / 2, (fg.blue() + bk.blue()) / 2);
    }
    if (m_pointerIn)
        return m_fgIn;
    return hasFocus() ? m_fgFocus : m_fgOut;
}

QSize SuperBtn::sizeHint() const
{
    // The text's one-line size plus 6 pixels on each side and 4 above and below.
    return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(12, 8);
}

void SuperBtn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor fg = CurrentFgColor();
    painter.fillRect(rect(), CurrentBkColor());
    painter.setPen(fg);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));  // the flat button's border
    const int shift = isDown() ? 1 : 0;               // a pressed button's text sinks a pixel
    painter.drawText(rect().translated(shift, shift), Qt::AlignCenter, text());
}

void SuperBtn::enterEvent(QEnterEvent* event)
{
    m_pointerIn = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SuperBtn::leaveEvent(QEvent* event)
{
    m_pointerIn = false;
    update();
    QAbstractButton::leaveEvent(event);
}
