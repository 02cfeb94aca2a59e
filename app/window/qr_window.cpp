/*
 * Turns a QR matrix into a black-and-white image and builds the dialog that shows it. The dialog
 * has the code, or a notice when the link does not fit, the link as selectable text, and a copy
 * button. The module size is chosen so the picture comes out near 250 pixels wide, but never
 * smaller than 4 pixels a module.
 */
#include "app/window/qr_window.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/export/qr_code.h"
#include "app/toolkit/clipboard.h"

namespace {

constexpr int kQuietModules = 4;
// A code of a link (about 40 modules with its quiet zone) comes out some 250 pixels wide; a
// module never gets fewer than 4 pixels.
constexpr int kPictureWidth = 250;
constexpr int kLeastModulePixels = 4;

}  // namespace

QImage QrPicture(const QrMatrix& matrix, int modulePixels)
{
    // A matrix 33 modules wide at 4 pixels a module gives (33 + 8) × 4 = 164 pixels a side.
    const int side = (matrix.width + 2 * kQuietModules) * modulePixels;
    QImage picture(side, side, QImage::Format_RGB32);
    // The white fill supplies both the light modules and the quiet zone, so only dark modules are
    // drawn.
    picture.fill(Qt::white);
    for (int y = 0; y < matrix.width; ++y)
        for (int x = 0; x < matrix.width; ++x)
            if (matrix.Dark(x, y))
                for (int dy = 0; dy < modulePixels; ++dy)
                    for (int dx = 0; dx < modulePixels; ++dx)
                        picture.setPixel((x + kQuietModules) * modulePixels + dx,
                                         (y + kQuietModules) * modulePixels + dy, qRgb(0, 0, 0));
    return picture;
}

QrWindow::QrWindow(const QString& link, QWidget* parent) : QDialog(parent)
{
    // The window deletes itself when closed, so its picture lives only as long as the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("二维码"));
    auto* layout = new QVBoxLayout(this);

    auto* code = new QLabel(this);
    code->setObjectName(QStringLiteral("code"));
    code->setAlignment(Qt::AlignCenter);
    const QByteArray utf8 = link.toUtf8();
    if (const std::optional<QrMatrix> matrix = QrMatrixOf(std::string_view(utf8.constData(), size_t(utf8.size())))) {
        const int modules = matrix->width + 2 * kQuietModules;
        // A matrix 33 modules wide gives 41 modules with the zone and 250 / 41 = 6 pixels each, a
        // 246-pixel picture. A matrix 61 wide gives 69 modules, and 250 / 69 = 3 is raised to 4,
        // making 276 pixels.
        m_picture = QrPicture(*matrix, std::max(kLeastModulePixels, kPictureWidth / modules));
        code->setPixmap(QPixmap::fromImage(m_picture));
    } else {
        code->setText(QStringLiteral("链接太长，无法生成二维码。"));
    }
    layout->addWidget(code);

    auto* text = new QLabel(link, this);
    text->setObjectName(QStringLiteral("link"));
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setWordWrap(true);
    // Without a picture its width is 0, so the limit becomes 250 + 60. The link wraps at about the
    // width of the code.
    text->setMaximumWidth(std::max(kPictureWidth, m_picture.width()) + 60);
    layout->addWidget(text);

    auto* copy = new QPushButton(QStringLiteral("复制"), this);
    copy->setObjectName(QStringLiteral("copy"));
    // The lambda holds its own copy of the link, so the button copies the same text for as long as
    // the window exists.
    connect(copy, &QPushButton::clicked, this, [link] { (void)SetClipboardText(link); });
    layout->addWidget(copy, 0, Qt::AlignCenter);
}
