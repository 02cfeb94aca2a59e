#pragma once
// The QR code of a text, by libqrencode: byte mode, error correction level M, the smallest
// version that holds the text.

#include <optional>
#include <string_view>
#include <vector>

struct QrMatrix {
    int width = 0;           // modules a side, without the quiet zone
    std::vector<bool> dark;  // row after row
    bool Dark(int x, int y) const { return dark[size_t(y) * size_t(width) + size_t(x)]; }
};

// None when the text is empty or too long for a QR code.
[[nodiscard]] std::optional<QrMatrix> QrMatrixOf(std::string_view text);
