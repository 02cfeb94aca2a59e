// The window's cache file on its own: one this user may not write is set aside when its folder
// lets it be renamed, and given up (the batches go on without a cache) when even that fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/workflow/batch_cache.h"
#include "tests/walk/temp_tree.h"

namespace {

TEST(BatchCache, ACacheThisUserCannotWriteIsSetAsideOrGivenUp)
{
    struct Case {
        const char* what;
        mode_t folderMode;
        bool opens;  // a fresh cache is made in its place
    };
    const Case cases[] = {
        {"the folder can be written", 0777, true},
        {"the folder cannot be written", 0755, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree root;
        const std::string folder = root.Path("btmagnet");
        const std::string file = folder + "/catalog.sqlite";
        std::string error;
        std::filesystem::create_directories(folder);
        ASSERT_NE(Catalog::Open(file, error), nullptr) << error;  // a good cache, the owner's alone
        chmod(file.c_str(), 0644);
        chmod(folder.c_str(), c.folderMode);

        const int status = RunWithoutPrivileges([&file, &c] {
            BatchCache cache(file);
            return (cache.Open() != nullptr) == c.opens && (cache.Current() != nullptr) == c.opens;
        });
        if (status == 77)
            GTEST_SKIP() << "privileges could not be dropped";
        EXPECT_EQ(status, 0);
        size_t aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            aside += entry.path().filename().string().rfind("catalog.sqlite.broken-", 0) == 0 ? 1 : 0;
        EXPECT_EQ(aside, c.opens ? 1U : 0U);
    }
}

}  // namespace
