#pragma once
// "二维码": a small window of its own with the QR code of one link, the link as selectable text
// under it, and a "复制" button that copies the link. A link too long for a QR code says so in
// place of the code.

#include <QDialog>
#include <QImage>

struct QrMatrix;

// The picture of a QR code: black modules on white, a quiet zone of four modules around them,
// `modulePixels` pixels a module.
[[nodiscard]] QImage QrPicture(const QrMatrix& matrix, int modulePixels);

class QrWindow final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QrWindow)

public:
    // Deleted when closed; not modal.
    QrWindow(const QString& link, QWidget* parent);

    // The code as shown; null when the link is too long for one.
    QImage Picture() const { return m_picture; }

private:
    QImage m_picture;
};
