// The links of every file of the public corpus against REFERENCE.tsv: a v2-only torrent gets
// "magnet:?xt=urn:btmh:1220" + its SHA-256, every other one the btih link of its expected SHA-1,
// a file that does not load the bare prefix. Each file is read as the window reads it, through
// GetTorrentFileInfoWithLinks. Skipped when the corpus is not there.
//
// The corpus folder: $BTMAGNET_PUBLIC_CORPUS, else the CMake cache variable of the same name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "torrent/outcome/load_failure.h"
#include "torrent/record/host_heap.h"
#include "torrent/record/record_with_links.h"

namespace {

constexpr char kBtih[] = "magnet:?xt=urn:btih:";
constexpr char kBtmh[] = "magnet:?xt=urn:btmh:1220";

std::string CorpusFolder()
{
    const char* fromEnvironment = std::getenv("BTMAGNET_PUBLIC_CORPUS");
    return fromEnvironment && *fromEnvironment ? fromEnvironment : BTMAGNET_PUBLIC_CORPUS;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    return fields;
}

// The data lines of a tab-separated file: no "#" comments, no "file" header.
std::vector<std::vector<std::string>> DataRows(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#' && line.rfind("file\t", 0) != 0)
            rows.push_back(Fields(line));
    }
    return rows;
}

// One row of REFERENCE.tsv, and what it means for the links.
struct Reference {
    std::string file;
    std::string expectedBtih;  // 40 hex digits, "no-load", or "open"
    std::string libtorrentV1;  // "-": libtorrent reads it as v2-only
    std::string libtorrentV2;  // 64 hex digits, "-" or "error"
    std::string transmission;  // transmission-show's hash, "error" when it refuses the file
    std::string note;
};

// "accepted alternatives <12 hex digits>/no-load" in the note of an "open" row.
std::string AcceptedHashStart(const std::string& note)
{
    const std::string marker = "accepted alternatives ";
    const size_t at = note.find(marker);
    if (at == std::string::npos)
        return {};
    const size_t start = at + marker.size();
    return note.substr(start, note.find('/', start) - start);
}

class CorpusLinks : public testing::Test {
protected:
    void SetUp() override
    {
        folder = CorpusFolder();
        if (!std::filesystem::exists(folder + "/REFERENCE.tsv"))
            GTEST_SKIP() << "no public corpus at " << folder;
        for (const auto& f : DataRows(folder + "/REFERENCE.tsv")) {
            ASSERT_GE(f.size(), 5u) << f[0];
            references.push_back({f[0], f[1], f[2], f[3], f[4], f.size() > 9 ? f[9] : ""});
        }
        // v2-only torrents that libtorrent refuses for other faults: see make_refused_v2_only.sh.
        for (const auto& f : DataRows(BTMAGNET_REFUSED_V2_ONLY))
            refusedV2Only[f.at(0)] = f.at(1);
    }

    std::string folder;
    std::vector<Reference> references;
    std::map<std::string, std::string> refusedV2Only;
};

TEST_F(CorpusLinks, EveryFileGetsItsReferenceLink)
{
    ASSERT_EQ(references.size(), 183u);
    int v2Only = 0;
    int hybrids = 0;
    int stubs = 0;
    for (const Reference& r : references) {
        SCOPED_TRACE(r.file);
        const std::string path = folder + "/" + r.file;
        TorrentLinks links;
        TorrentFileInfo* info = GetTorrentFileInfoWithLinks(path.c_str(), links);
        const bool stub = LastLoadOutcome().warnings.Has(LoadWarning::MagnetStub);
        const std::string infoHash = info->infoHash ? info->infoHash : "";
        FreeTorrentFileInfo(*info);
        RegisteredHostHeap().release(info);

        if (r.expectedBtih == "no-load") {
            EXPECT_EQ(links.link, kBtih);
            EXPECT_EQ(links.fullLink, kBtih);
            continue;
        }
        if (r.expectedBtih == "open") {
            // The depth bound decides: the bare prefix, or the hash the note accepts.
            const std::string accepted = kBtih + AcceptedHashStart(r.note);
            EXPECT_TRUE(links.link == kBtih || links.link.rfind(accepted, 0) == 0) << links.link;
            continue;
        }
        // The record keeps the SHA-1 whatever the link: the bytes both digests read are right.
        EXPECT_EQ(infoHash, r.expectedBtih);
        // A magnet stub (no info, only "magnet-info") has the link of the hash it keeps, as
        // transmission-show -m gives it.
        if (stub) {
            ++stubs;
            EXPECT_EQ(links.link, kBtih + r.transmission);
            continue;
        }
        const auto refused = refusedV2Only.find(r.file);
        if (r.libtorrentV1 == "-" && r.libtorrentV2 != "-") {
            ++v2Only;
            EXPECT_EQ(links.link, kBtmh + r.libtorrentV2);
        } else if (refused != refusedV2Only.end()) {
            ++v2Only;
            EXPECT_EQ(links.link, kBtmh + refused->second);
        } else {
            EXPECT_EQ(links.link, kBtih + r.expectedBtih);
            // A hybrid's full link names its v2 swarm right after the v1 one.
            if (r.libtorrentV2.size() == 64) {
                ++hybrids;
                EXPECT_EQ(links.fullLink.rfind(links.link + "&xt=urn:btmh:1220" + r.libtorrentV2, 0), 0u)
                    << links.fullLink;
                continue;
            }
        }
        EXPECT_EQ(links.fullLink.rfind(links.link, 0), 0u) << links.fullLink;
        // A torrent that libtorrent reads as v1 only names no v2 swarm. (Where libtorrent
        // refuses the file, it says nothing either way.)
        if (r.libtorrentV2 == "-") {
            EXPECT_EQ(links.fullLink.find("urn:btmh"), std::string::npos) << links.fullLink;
        }
    }
    // Guards against a REFERENCE.tsv or a table that no longer says what this test expects:
    // 17 v2-only files that libtorrent reads, 14 it refuses, 15 hybrids, 1 magnet stub.
    EXPECT_EQ(v2Only, 17 + 14);
    EXPECT_EQ(hybrids, 15);
    EXPECT_EQ(stubs, 1);
}

}  // namespace
