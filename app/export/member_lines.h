#pragma once
// The JSON lines of rows that are members of one archive, for the export: the archive is read
// again, as a file's row reads its file again, and never opened by a member's path
// ("ARCHIVE!/MEMBER" names no file).

#include <string>
#include <string_view>
#include <vector>

// Appends to `out` one line per name of `members` (the rows' member names, in the archive's
// order), the line `btmagnet-cli --archives --format=json` writes for it. A member the archive no
// longer holds, or no longer reaches before a damage, gets the line of a file that cannot be opened.
void AppendMemberJsonLines(const std::string& archivePath, const std::vector<std::string_view>& members,
                           std::string& out);
