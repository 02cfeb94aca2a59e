// The walk when memory runs out: each allocation of a whole walk is made to fail in turn, and
// the walk, asked again, makes the same step again; a folder whose listing ran out of memory is
// unreadable (ENOMEM) and gives nothing else. Nothing leaks, no descriptor stays open.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "tests/torrent/failing_new.h"
#include "tests/walk/temp_tree.h"
#include "walk/torrent_walk.h"

namespace {

std::string StepText(const WalkStep& step)
{
    switch (step.kind) {
    case WalkStep::Kind::FolderEntered:
        return "+" + step.path;
    case WalkStep::Kind::FolderFilesDone:
        return "=" + step.path;
    case WalkStep::Kind::FolderUnreadable:
        return "!" + step.path + " " + std::to_string(step.error);
    case WalkStep::Kind::KernelFolderSkipped:
        return "~" + step.path;
    case WalkStep::Kind::File:
        break;
    }
    return step.path;
}

int OpenDescriptors()
{
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    while (fds != nullptr && readdir(fds) != nullptr)
        ++count;
    if (fds != nullptr)
        closedir(fds);
    return count;
}

// The steps of a walk of `root`, its `failAt`-th allocation failing (0: none), each step asked
// again after a failure; `injected` says whether the failure happened.
std::vector<std::string> Walk(const std::string& root, int64_t failAt, bool& injected)
{
    std::vector<std::string> steps;
    steps.reserve(200);  // the test's own bookkeeping allocates before the walk is armed
    {
        TorrentWalk walk(root);
        WalkStep step;
        step.path.reserve(4096);
        failing_new::FailAllocation(failAt);
        for (;;) {
            bool more = false;
            try {
                more = walk.Next(step);
            } catch (const std::bad_alloc&) {
                continue;  // asked again
            }
            if (!more)
                break;
            const failing_new::Exempt exempt;
            steps.push_back(StepText(step));
        }
        injected = failing_new::Failed();
        failing_new::FailAllocation(0);
    }
    return steps;
}

TEST(WalkOutOfMemory, EachAllocationFailingInTurnGivesTheSameStepsOrAnUnreadableFolder)
{
    TempTree tree;
    tree.File("b.torrent", "");
    tree.File("A.TORRENT", "");
    tree.File("Sub/z.torrent", "");
    tree.File("Sub/inner/y.torrent", "");
    tree.File("sub2/x.torrent", "");
    tree.Link("sub2/loop", "..");
    tree.Folder("empty");
    bool injected = false;
    const std::vector<std::string> whole = Walk(tree.Root(), 0, injected);
    ASSERT_EQ(whole.size(), 15u);
    const int descriptors = OpenDescriptors();
    int64_t failAt = 1;
    for (injected = true; injected; ++failAt) {
        SCOPED_TRACE(failAt);
        const int64_t live = failing_new::LiveBlocks();
        {
            const std::vector<std::string> steps = Walk(tree.Root(), failAt, injected);
            const auto unreadable = std::find_if(steps.begin(), steps.end(), [](const std::string& step) {
                return step.front() == '!' && step.ends_with(" " + std::to_string(ENOMEM));
            });
            if (unreadable == steps.end()) {
                EXPECT_EQ(steps, whole);
            } else {
                // That folder is entered and unreadable; the steps of what was in it are missing.
                const std::string folder = unreadable->substr(1, unreadable->rfind(' ') - 1);
                std::vector<std::string> expected;
                for (const std::string& step : whole) {
                    const bool inside = step.find(folder) != std::string::npos && step != "+" + folder;
                    if (!inside)
                        expected.push_back(step);
                    if (step == "+" + folder)
                        expected.push_back(*unreadable);
                }
                EXPECT_EQ(steps, expected);
            }
        }
        EXPECT_EQ(failing_new::LiveBlocks(), live) << "blocks leaked";
        EXPECT_EQ(OpenDescriptors(), descriptors) << "a folder left open";
    }
    EXPECT_GT(failAt, 10);
}

}  // namespace
