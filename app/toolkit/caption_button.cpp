/*
 * Paints a flat QAbstractButton from six colours, picking background and text by enabled state,
 * pointer and focus. Enter and leave events keep the pointer flag current, and each colour change
 * or pointer move schedules a repaint.
 */
#include "app/toolkit/caption_button.h"

#include <QPainter>

CaptionButton::CaptionButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    // Strong focus lets Tab and a click focus the button, which the focus colours rely on.
    setFocusPolicy(Qt::StrongFocus);
    const QColor face = palette().color(QPalette::Button);
    // All three backgrounds start as the palette's button colour until set.
    m_restBack = m_hoverBack = m_focusBack = face;
}

void CaptionButton::Set(QColor& slot, const QColor& color)
{
    slot = color;
    update();
}

QColor CaptionButton::CurrentBackColor() const
{
    if (!isEnabled())
        return m_restBack;
    if (m_pointerIn)
        return m_hoverBack;
    return hasFocus() ? m_focusBack : m_restBack;
}

QColor CaptionButton::CurrentTextColor() const
{
    if (!isEnabled()) {
        // Halfway to the background: the text stays readable but plainly greyed out.
        const QColor fg = m_restText, bk = m_restBack;
        // Example: black text on a white background gives (127, 127, 127).
        return QColor((fg.red() + bk.red()) / 2, (fg.green() + bk.green()) / 2, (fg.blue() + bk.blue()) / 2);
    }
    if (m_pointerIn)
        return m_hoverText;
    return hasFocus() ? m_focusText : m_restText;
}

QSize CaptionButton::sizeHint() const
{
    // Six pixels each side and four above and below the text's single-line size.
    return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(12, 8);
}

void CaptionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor fg = CurrentTextColor();
    painter.fillRect(rect(), CurrentBackColor());
    painter.setPen(fg);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));  // the flat button's border
    const int shift = isDown() ? 1 : 0;               // a pressed button's text sinks a pixel
    painter.drawText(rect().translated(shift, shift), Qt::AlignCenter, text());
}

void CaptionButton::enterEvent(QEnterEvent* event)
{
    m_pointerIn = true;
    update();
    // Passing the event on keeps QAbstractButton's own handling.
    QAbstractButton::enterEvent(event);
}

void CaptionButton::leaveEvent(QEvent* event)
{
    m_pointerIn = false;
    update();
    QAbstractButton::leaveEvent(event);
}
