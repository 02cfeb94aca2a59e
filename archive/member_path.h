#pragma once
// How an archive's member is named in every output: the archive's path, "!/" and the member's name
// as the archive stores it (`packs/a.zip!/x/y.torrent`). The name is only shown, never opened.

#include <string>
#include <string_view>

inline constexpr std::string_view kMemberSeparator = "!/";

[[nodiscard]] inline std::string MemberPath(std::string_view archivePath, std::string_view memberName)
{
    std::string path;
    path.reserve(archivePath.size() + kMemberSeparator.size() + memberName.size());
    path.append(archivePath).append(kMemberSeparator).append(memberName);
    return path;
}

// The member's name in `memberPath`, a MemberPath of an archive whose path has `archivePathSize` bytes.
[[nodiscard]] inline std::string_view MemberNameIn(std::string_view memberPath, size_t archivePathSize)
{
    return memberPath.substr(archivePathSize + kMemberSeparator.size());
}
