// A batch over the torrent library's real fixtures (made with mktorrent, transmission-create and
// python3-libtorrent): every link carries the info hash recorded beside the fixture by
// transmission-show, or the link and full link recorded in FULL_LINKS.txt (v2-only ones btmh).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/workflow/conversion_workflow.h"
#include "tests/app/fake_environment.h"
#include "tests/support/counting_heap.h"

namespace {

// data/HASHES.txt: "<file>.torrent <40 hex digits>" per fixture; '#' starts a comment line.
// The keys are "data/<file>.torrent", as FULL_LINKS.txt names them.
std::map<std::string, std::string> RecordedHashes(const std::string& folder)
{
    std::map<std::string, std::string> hashes;
    std::ifstream in(folder + "/data/HASHES.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string file, hash;
        if (line.empty() || line[0] == '#' || !(fields >> file >> hash))
            continue;
        if (file.size() > 8 && file.compare(file.size() - 8, 8, ".torrent") == 0)
            hashes["data/" + file] = hash;
    }
    return hashes;
}

struct RecordedLinks {
    std::string link, fullLink;
};

// links/FULL_LINKS.txt: "<folder>/<file>.torrent <link> <full link>" per fixture, the folder
// relative to the fixtures' root; '#' starts a comment line.
std::map<std::string, RecordedLinks> RecordedFullLinks(const std::string& folder)
{
    std::map<std::string, RecordedLinks> links;
    std::ifstream in(folder + "/links/FULL_LINKS.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string file;
        RecordedLinks recorded;
        if (line.empty() || line[0] == '#' || !(fields >> file >> recorded.link >> recorded.fullLink))
            continue;
        links[file] = recorded;
    }
    return links;
}

TEST(FixtureLinks, EqualTheRecordedInfoHashesAndLinks)
{
    const std::string folder = BTMAGNET_TORRENT_FIXTURES;  // data/ and links/ in one batch
    std::map<std::string, std::string> hashes = RecordedHashes(folder);
    ASSERT_GE(hashes.size(), 5u) << "no recorded hashes in " << folder;
    const std::map<std::string, RecordedLinks> fullLinks = RecordedFullLinks(folder);
    ASSERT_GE(fullLinks.size(), 4u) << "no recorded full links in " << folder;
    for (const auto& [file, recorded] : fullLinks)
        hashes.emplace(file, std::string());  // every fixture, in name order

    CountingHeap heap;
    const long outstandingBefore = CountingHeap::Outstanding();
    FakeEnvironment environment;
    environment.folderAnswer = folder;
    ConversionWorkflow workflow(environment);
    workflow.OnBatchConversionClick();
    workflow.FinishBatch();

    ASSERT_EQ(environment.links.size(), hashes.size());
    size_t row = 0;
    for (const auto& [file, hash] : hashes) {  // name order, data/ before links/, as the batch lists them
        SCOPED_TRACE(file);
        EXPECT_EQ(environment.links[row][0], folder + "/" + file);
        EXPECT_FALSE(environment.links[row][1].empty());
        const auto full = fullLinks.find(file);
        if (full != fullLinks.end()) {
            EXPECT_EQ(environment.links[row][2], full->second.link);
            EXPECT_EQ(environment.linkDetails.at(row).fullLink, full->second.fullLink);
        }
        if (!hash.empty()) {
            EXPECT_EQ(environment.links[row][2], "magnet:?xt=urn:btih:" + hash);
        }
        // The one fixture whose info keys are out of order: clients that hash its bytes as they
        // stand know it by another hash (python3-libtorrent: torrent_info(path).info_hashes().v1).
        const std::string problem = file == "data/unsorted_keys.torrent"
                                        ? "注意：此种子的 info 字典不是规范编码；按原始字节计算哈希的客户端把它识别为 "
                                          "bb7788a06fa2a22036ca7c5f61a97a736928a741。"
                                        : "";
        EXPECT_EQ(environment.linkDetails.at(row).problem, problem);
        ++row;
    }
    EXPECT_EQ(CountingHeap::Outstanding(), outstandingBefore);
}

}  // namespace
