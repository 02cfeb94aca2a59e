#pragma once
// Texts in legacy code pages read as UTF-8 through glibc's iconv, and the one rule by which the
// programs read every text of a torrent: names, paths, comments, creators.

#include <string>
#include <string_view>

// The code page of texts that are not UTF-8 when a torrent names none: GB18030 (a superset of
// GBK and GB2312), the encoding of older Chinese torrents and file names.
inline constexpr std::string_view kDefaultCodePage = "GB18030";

// True when glibc's iconv reads `name` (in any case): GBK, BIG5, BIG5-HKSCS, SHIFT_JIS, EUC-JP,
// EUC-KR, CP1251, ... Only names of letters, digits, "-", "_", ".", ":" and "+", at most 40
// bytes, are asked about: a name from a file never reaches iconv's own syntax ("//...").
[[nodiscard]] bool IsKnownCodePage(std::string_view name);

// Reads the texts of one torrent as UTF-8. A text that is valid UTF-8 stays as it is. Any
// other text is read in `declared`, the code page the torrent names (its top-level "encoding"),
// when iconv knows it and it is not UTF-8 itself (a text that is not UTF-8 shows that such a
// name is wrong); otherwise in `fallback`, the caller's default. A byte the code page cannot
// read becomes U+FFFD and decoding goes on with the next, so one bad byte never hides the rest;
// a code page iconv cannot read at all keeps ASCII and marks every other byte. The converter
// is opened for the first text that needs it and serves the rest. std::bad_alloc when memory
// runs out.
class TextDecoder {
public:
    explicit TextDecoder(std::string_view declared = {}, std::string_view fallback = kDefaultCodePage);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    [[nodiscard]] std::string ToUtf8(std::string_view bytes);
    // The code page that texts which are not UTF-8 are read in.
    [[nodiscard]] std::string_view CodePage();

private:
    void Open();

    std::string declared_;
    std::string fallback_;
    std::string codePage_;
    void* converter_ = nullptr;  // iconv_t; null until needed, and when none can be had
    bool opened_ = false;
};

// `bytes` read in `codePage` as UTF-8, whether or not they are UTF-8 already.
[[nodiscard]] std::string CodePageToUtf8(std::string_view bytes, std::string_view codePage);

// TextDecoder(declared, fallback).ToUtf8(bytes), for a single text.
[[nodiscard]] std::string TextAsUtf8(std::string_view bytes, std::string_view declared,
                                     std::string_view fallback = kDefaultCodePage);

// `bytes` read as GB18030 (a superset of GBK and GB2312), as UTF-8, through glibc's iconv.
// A byte that starts no valid GB18030 sequence, or a sequence cut short at the end, becomes
// U+FFFD, and decoding goes on with the next byte: one unreadable byte does not hide the rest
// of a name. Empty only for an empty input; without a GB18030 converter in the C library,
// ASCII stays and every other byte becomes U+FFFD. std::bad_alloc when memory runs out.
// CodePageToUtf8(bytes, kDefaultCodePage).
std::string Gb18030ToUtf8(std::string_view bytes);

// A text of unknown encoding as UTF-8: as it is when it is valid UTF-8, otherwise read as
// GB18030, the encoding of older Chinese torrents and file names. The rule with a torrent's own
// code page and a caller's default is TextDecoder; this is it with neither.
std::string TextAsUtf8(std::string_view bytes);

// A file-system path as UTF-8: as it is when it is valid UTF-8, else each part between "/" by
// TextAsUtf8, so that a GBK-named file in a UTF-8 folder reads right. The one rule by which
// the window shows paths and the programs write them as text (JSON, the window's exports).
std::string PathAsUtf8(std::string_view path);
