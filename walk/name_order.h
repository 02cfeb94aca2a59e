#pragma once
// Which names the walk takes and in which order it takes them.

#include <string_view>

// The listing order of names: ASCII letters compared without case, then the bytes decide.
[[nodiscard]] bool NameOrderLess(std::string_view a, std::string_view b);

// Whether a file name ends in ".torrent", ASCII letters in any case: "a.TORRENT" and ".torrent"
// do, "a.torrent.part" does not. Other bytes compare as they are.
[[nodiscard]] bool IsTorrentFileName(std::string_view name);

// Whether a file name ends as an archive's does (".tar", ".tar.gz", ".tgz", ".zip", ".7z",
// ".rar", ...), ASCII letters in any case.
[[nodiscard]] bool IsArchiveFileName(std::string_view name);

// Which files a walk takes, by name.
using FileNameRule = bool (*)(std::string_view name);
// IsTorrentFileName or IsArchiveFileName: the files of a walk that reads archives as folders.
[[nodiscard]] bool IsTorrentOrArchiveFileName(std::string_view name);

// Whether a walk meets the file at path `a` before the one at `b`: compared folder by folder
// from the start, a folder's own files come before its subfolders, and names go by
// NameOrderLess. Paths under different roots go by the roots' names.
[[nodiscard]] bool WalkOrderLess(std::string_view a, std::string_view b);
