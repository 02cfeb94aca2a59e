#include "app/export/qr_code.h"

#include <qrencode.h>

#include <memory>

namespace {

// The most bytes any QR code holds (version 40, the lowest error correction); a longer text is
// refused before its length is narrowed to the library's int.
constexpr size_t kMostBytes = 2953;

}  // namespace

std::optional<QrMatrix> QrMatrixOf(std::string_view text)
{
    if (text.empty() || text.size() > kMostBytes)
        return std::nullopt;
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return std::nullopt;  // ERANGE: too long; ENOMEM
    QrMatrix matrix;
    matrix.width = code->width;
    matrix.dark.resize(size_t(code->width) * size_t(code->width));
    for (size_t i = 0; i < matrix.dark.size(); ++i)
        matrix.dark[i] = (code->data[i] & 1) != 0;  // the low bit is the module's colour
    return matrix;
}
