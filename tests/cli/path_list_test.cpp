// The entries of a path list, read in blocks: every byte kept, entries that cross blocks whole,
// empty entries passed over, a last entry without its separator, an endless entry cut at the
// bound, and a read that fails.
#include "cli/path_list.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"

namespace {

// The entries of a list file holding `bytes`, and its read error.
std::vector<std::string> EntriesOf(const std::string& bytes, char separator, int* error = nullptr)
{
    const TempTree tree;
    const std::string path = tree.Path("list");
    std::ofstream(path, std::ios::binary) << bytes;
    std::string why;
    const auto list = PathList::Open(path, separator, why);
    EXPECT_NE(list, nullptr) << why;
    std::vector<std::string> entries;
    for (std::string entry; list && list->Next(entry);)
        entries.push_back(entry);
    if (error != nullptr)
        *error = list ? list->Error() : -1;
    return entries;
}

TEST(PathList, EntriesKeepTheirBytes)
{
    using Entries = std::vector<std::string>;
    // The reader takes 64 KiB at a time: the second entry here spans two blocks.
    const std::string first(60000, 'a');
    const std::string across(10000, 'b');
    const std::string endless(200000, 'z');
    struct Case {
        const char* name;
        std::string bytes;
        char separator;
        Entries entries;
    };
    const Case cases[] = {
        {"lines", "a.torrent\nsub dir/\n", '\n', {"a.torrent", "sub dir/"}},
        {"no final line feed", "a\nb", '\n', {"a", "b"}},
        {"empty lines passed over", "\n\na\n\n\nb\n\n", '\n', {"a", "b"}},
        {"carriage returns and other bytes stay", "a\r\n\xd6\xd0\t \x01\n", '\n', {"a\r", "\xd6\xd0\t \x01"}},
        {"zero bytes", std::string("line\nbreak\0-\0\0c", 15), '\0', {"line\nbreak", "-", "c"}},
        {"a line with a zero byte", std::string("a\0b\n", 4), '\n', {std::string("a\0b", 3)}},
        {"across blocks", first + "\n" + across + "\ny", '\n', {first, across, "y"}},
        {"cut at the bound", endless + "\nnext\n", '\n', {endless.substr(0, PathList::kMostKept), "next"}},
        {"empty", "", '\n', {}},
    };
    for (const Case& c : cases) {
        int error = -1;
        EXPECT_TRUE(EntriesOf(c.bytes, c.separator, &error) == c.entries) << c.name;  // long: not printed
        EXPECT_EQ(error, 0) << c.name;
    }
}

TEST(PathList, AListThatCannotBeOpenedOrReadSaysWhy)
{
    std::string why;
    EXPECT_EQ(PathList::Open("/nonexistent/list", '\n', why), nullptr);
    EXPECT_EQ(why, "cannot open: No such file or directory");

    const auto folder = PathList::Open("/", '\n', why);
    ASSERT_NE(folder, nullptr);
    std::string entry;
    EXPECT_FALSE(folder->Next(entry));
    EXPECT_EQ(folder->Error(), EISDIR);
}

}  // namespace
