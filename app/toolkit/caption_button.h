#pragma once
// CaptionButton: a flat colour button with a one-pixel border and separate colours at rest, with
// the pointer over it, and with the focus. No focus rectangle, no pictures. Its click is
// QAbstractButton::clicked.

#include <QAbstractButton>
#include <QColor>

class CaptionButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CaptionButton)

public:
    CaptionButton(const QString& text, QWidget* parent);

    // Each setter repaints the button in the new colours.
    void SetRestBackColor(const QColor& color) { Set(m_restBack, color); }
    void SetHoverBackColor(const QColor& color) { Set(m_hoverBack, color); }
    void SetFocusBackColor(const QColor& color) { Set(m_focusBack, color); }
    void SetRestTextColor(const QColor& color) { Set(m_restText, color); }
    void SetHoverTextColor(const QColor& color) { Set(m_hoverText, color); }
    void SetFocusTextColor(const QColor& color) { Set(m_focusText, color); }

    // The colours the button shows now: a disabled button shows its text halfway to the
    // background; otherwise the pointer over it wins, then the focus.
    QColor CurrentBackColor() const;
    QColor CurrentTextColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Set(QColor& slot, const QColor& color);

    bool m_pointerIn = false;
    QColor m_restBack, m_hoverBack, m_focusBack;
    QColor m_restText{Qt::black}, m_hoverText{Qt::black}, m_focusText{Qt::black};
};
