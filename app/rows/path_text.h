#pragma once
// A file path as the file system holds it (its bytes), as UTF-8 text for people: read like a
// torrent's name (UTF-8 when it is, else GB18030), folder by folder, so that a folder named in
// UTF-8 and a file named in GBK both read right.

#include <string>
#include <string_view>

[[nodiscard]] std::string PathAsUtf8(std::string_view bytes);
