// GetTorrentFileInfo plus the magnet link over a generated corpus of metainfo files, beside
// the floor: reading the same files and taking the SHA-1 (OpenSSL) of the bytes of their info
// dictionary alone, which any converter has to do. Prints both and the ratio.
//
// The corpus (kCorpusSize files, fixed seed) is written once to a temporary folder:
// most info dictionaries 5-50 KB, some with hundreds of files, some 100 KB-2 MB.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bencode/decoder.h"
#include "bencode/encoder.h"
#include "sha1/sha1.h"
#include "torrent/document/torrent.h"
#include "torrent/record/host_heap.h"
#include "torrent/record/record_with_links.h"
#include "torrent/record/torrent_file_info.h"

namespace {

// Every benchmark makes one pass over all files per iteration, so this sets the work in each timed
// pass; the override goes through atoi, so text that is not a number gives zero files.
constexpr int kCorpusSize = 3000;  // BTMAGNET_BENCH_FILES overrides it, e.g. for a profiler run
// Each link in BM_Conversion is this prefix with the info hash text appended after it.
constexpr char kMagnetPrefix[] = "magnet:?xt=urn:btih:";

// Where one generated file lies on disk and which byte slice of it is the info dictionary;
// BM_Floor and BM_StageSha1Info hash exactly that slice.
struct CorpusFile {
    std::string path;
    size_t infoOffset = 0;  // where the info dictionary's bytes lie in the file
    size_t infoLength = 0;
    // The whole file's length, so BM_StageSha1Info can size its buffer without seeking to the end.
    size_t fileSize = 0;
};

// A bencode byte string: the length in bytes, a colon, then the bytes; Str("中文") gives "6:中文"
// because size() counts UTF-8 bytes, not characters.
std::string Str(const std::string& s)
{
    return std::to_string(s.size()) + ":" + s;
}

// A bencode integer, e.g. Int(-5) gives "i-5e".
std::string Int(int64_t v)
{
    return "i" + std::to_string(v) + "e";
}

// All documents come from one fixed-seed generator, so a run writes the same corpus as long as the
// calls come in the same order and number.
class CorpusGenerator {
public:
    // Uses only the low eight bits of each 64-bit draw.
    std::string RandomBytes(size_t count)
    {
        std::string bytes(count, '\0');
        for (char& c : bytes)
            c = static_cast<char>(rng_() & 0xFF);
        return bytes;
    }

    // One of the 14 stems followed by 0-999, e.g. "disc42"; some stems are not ASCII, so names and
    // paths also hold multi-byte UTF-8.
    std::string Word()
    {
        static const char* const kWords[] = {"season", "disc", "track", "chapter", "extras", "sample", "cover",
                                             "subs",   "part", "中文",  "第一集",  "音乐",   "readme", "video"};
        return kWords[rng_() % (sizeof kWords / sizeof *kWords)] + std::to_string(rng_() % 1000);
    }

    // Both ends are included, as std::uniform_int_distribution takes them.
    int64_t Uniform(int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(rng_); }

    // One metainfo document and where its info dictionary lies; keys in sorted order.
    std::string Document(size_t& infoOffset, size_t& infoLength)
    {
        // Chooses the shape from one draw of 0-99: 0-9 (10%) many files, 10-14 (5%) very many
        // pieces, 15-39 (25%) a few files, 40-99 (60%) a single file with the default piece count.
        const int kind = static_cast<int>(Uniform(0, 99));
        int64_t pieceCount = Uniform(250, 2500);  // 5-50 KB of piece hashes
        int fileCount = 1;
        if (kind < 10) {
            fileCount = static_cast<int>(Uniform(100, 800));  // hundreds of files
        } else if (kind < 15) {
            pieceCount = Uniform(5000, 100000);  // 100 KB-2 MB
            fileCount = static_cast<int>(Uniform(1, 40));
        } else if (kind < 40) {
            fileCount = static_cast<int>(Uniform(2, 30));
        }
        // A power of two from 64 KiB up to 16 MiB.
        const int64_t pieceLength = int64_t{1} << Uniform(16, 24);

        // The info dictionary is built on its own first, so its exact length and place in the
        // document are known.
        std::string info = "d";
        int64_t total = 0;
        if (fileCount > 1) {
            info += "5:filesl";
            for (int i = 0; i < fileCount; ++i) {
                // Each file's length is drawn up to twice an even share of the piece bytes, so the
                // total varies around pieceLength * pieceCount.
                const int64_t length = Uniform(0, pieceLength * pieceCount / fileCount * 2);
                total += length;
                info += "d6:length" + Int(length) + "4:pathl";
                for (int depth = static_cast<int>(Uniform(1, 3)); depth > 0; --depth)
                    info += Str(Word());
                info += Str(Word() + ".mkv") + "ee";
            }
            info += "e";
        } else {
            // Stays within the last piece, so the length needs exactly pieceCount pieces: with
            // 65536 and 250 it falls between 16,318,465 and 16,384,000, and rounding up by 65536
            // gives 250 each time.
            info += "6:length" + Int(pieceLength * pieceCount - Uniform(0, pieceLength - 1));
        }
        // Keys go in byte order ("piece length" sorts before "pieces" because a space is below
        // 's'), as bencode's canonical form requires; each piece hash is 20 random bytes.
        info += "4:name" + Str(Word() + " " + Word()) + "12:piece length" + Int(pieceLength) + "6:pieces" +
                Str(RandomBytes(static_cast<size_t>(pieceCount) * 20)) + "e";

        // The outer keys are in byte order too: "created by" before "creation date", and "info"
        // between "creation date" and "url-list".
        std::string doc =
            "d8:announce" + Str("http://tracker" + std::to_string(Uniform(1, 9)) + ".example.org:6969/announce");
        doc += "13:announce-listl";
        for (int tier = static_cast<int>(Uniform(1, 6)); tier > 0; --tier)
            doc += "l" + Str("udp://tracker" + std::to_string(tier) + ".example.net:1337/announce") + "e";
        doc += "e7:comment" + Str("generated " + Word()) + "10:created by" + Str("bench 1.0") + "13:creation date" +
               Int(Uniform(1000000000, 1800000000)) + "4:info";
        // Taken right after the "4:info" key, so the offset points at the dictionary's opening 'd'
        // and the slice ends at its closing 'e'.
        infoOffset = doc.size();
        infoLength = info.size();
        doc += info;
        doc += "8:url-listl" + Str("http://seed.example.org/" + Word()) + "ee";
        return doc;
    }

private:
    std::mt19937_64 rng_{20261211};
};

class Corpus {
public:
    Corpus()
    {
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a writable
        // std::string; a failure aborts, since no benchmark can run without the folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "btmagnet-bench.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern;
        CorpusGenerator generator;
        const char* sizeOverride = std::getenv("BTMAGNET_BENCH_FILES");
        const int size = sizeOverride ? std::atoi(sizeOverride) : kCorpusSize;
        // Files are named 0.torrent upward in the order generated, and files_ keeps that order for
        // every pass.
        for (int i = 0; i < size; ++i) {
            CorpusFile file;
            const std::string doc = generator.Document(file.infoOffset, file.infoLength);
            file.path = folder_ + "/" + std::to_string(i) + ".torrent";
            file.fileSize = doc.size();
            std::FILE* out = std::fopen(file.path.c_str(), "wb");
            // A failure to open, to write every byte or to close aborts, so a partial corpus is
            // never measured.
            if (!out || std::fwrite(doc.data(), 1, doc.size(), out) != doc.size() || std::fclose(out) != 0)
                std::abort();
            totalBytes_ += doc.size();
            infoBytes_ += file.infoLength;
            files_.push_back(std::move(file));
        }
    }
    // Removes the folder with all its files, so nothing is left once main returns.
    ~Corpus() { std::filesystem::remove_all(folder_); }

    const std::vector<CorpusFile>& files() const { return files_; }
    size_t totalBytes() const { return totalBytes_; }
    size_t infoBytes() const { return infoBytes_; }

private:
    std::string folder_;
    std::vector<CorpusFile> files_;
    size_t totalBytes_ = 0;
    size_t infoBytes_ = 0;
};

// Set by main before any benchmark runs, and pointing at a Corpus that outlives them all; every
// benchmark below reads it.
const Corpus* corpus = nullptr;

// Rates are per pass: items are files, bytes are whole file sizes rather than info bytes, and
// files/s is a count that kIsIterationInvariantRate multiplies by iterations and divides by
// elapsed time.
void SetRates(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(corpus->files().size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(corpus->totalBytes()));
    state.counters["files/s"] =
        benchmark::Counter(static_cast<double>(corpus->files().size()), benchmark::Counter::kIsIterationInvariantRate);
}

// Reads each whole file and digests the bytes of its info dictionary.
void BM_Floor(benchmark::State& state)
{
    // Reused across files, so it only grows and allocation stays out of the floor.
    std::vector<char> buffer;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    for (auto _ : state) {
        for (const CorpusFile& file : corpus->files()) {
            std::FILE* in = std::fopen(file.path.c_str(), "rb");
            // The size comes from seeking to the end; the read then starts again from the
            // beginning.
            std::fseek(in, 0, SEEK_END);
            buffer.resize(static_cast<size_t>(std::ftell(in)));
            std::fseek(in, 0, SEEK_SET);
            if (std::fread(buffer.data(), 1, buffer.size(), in) != buffer.size())
                state.SkipWithError("short read");
            std::fclose(in);
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int digestLength = 0;
            // Initialising again for each file resets the one context instead of creating a new
            // one.
            EVP_DigestInit_ex(context, EVP_sha1(), nullptr);
            EVP_DigestUpdate(context, buffer.data() + file.infoOffset, file.infoLength);
            EVP_DigestFinal_ex(context, digest, &digestLength);
            benchmark::DoNotOptimize(digest);
        }
    }
    EVP_MD_CTX_free(context);
    SetRates(state);
}

// The whole conversion of each file: record, magnet link, release.
void BM_Conversion(benchmark::State& state)
{
    // Registered inside the benchmark, so the records GetTorrentFileInfo hands out and the release
    // below go through the same process heap.
    RegisterHostHeap(ProcessHostHeap());
    for (auto _ : state) {
        for (const CorpusFile& file : corpus->files()) {
            TorrentFileInfo* info = GetTorrentFileInfo(file.path.c_str());
            std::string link = kMagnetPrefix;
            if (info->infoHash)
                link += info->infoHash;
            else
                state.SkipWithError("a corpus file did not load");
            benchmark::DoNotOptimize(link);
            // The record's contents are freed first, and only then does the record itself go back
            // through the registered heap; the other order would read a released record.
            FreeTorrentFileInfo(*info);
            RegisteredHostHeap().release(info);
        }
    }
    SetRates(state);
}

// The same with the full link too, as the window and the command line read a file: what the
// full link adds is the difference to BM_Conversion.
void BM_ConversionWithLinks(benchmark::State& state)
{
    RegisterHostHeap(ProcessHostHeap());
    for (auto _ : state) {
        for (const CorpusFile& file : corpus->files()) {
            TorrentLinks links;
            TorrentFileInfo* info = GetTorrentFileInfoWithLinks(file.path.c_str(), links);
            if (!info->infoHash)
                state.SkipWithError("a corpus file did not load");
            benchmark::DoNotOptimize(links);
            FreeTorrentFileInfo(*info);
            RegisteredHostHeap().release(info);
        }
    }
    SetRates(state);
}

// The stages of the conversion one by one, to show where its time goes.
void BM_StageDecodeFile(benchmark::State& state)
{
    // Only the decoding of each file into a tree, deleted at once so memory does not grow across
    // passes.
    for (auto _ : state) {
        for (const CorpusFile& file : corpus->files())
            delete DecodeFile(file.path.c_str());
    }
    SetRates(state);
}

void BM_StageLoadFile(benchmark::State& state)
{
    for (auto _ : state) {
        for (const CorpusFile& file : corpus->files()) {
            CTorrent torrent;
            // DoNotOptimize on the result keeps the load from being dropped.
            benchmark::DoNotOptimize(torrent.LoadFile(file.path));
        }
    }
    SetRates(state);
}

void BM_StageEncodeInfo(benchmark::State& state)
{
    // Loading happens before the timed loop, so only the encoding of each info dictionary is
    // measured.
    std::vector<std::unique_ptr<CTorrent>> torrents;
    for (const CorpusFile& file : corpus->files()) {
        torrents.push_back(std::make_unique<CTorrent>());
        if (!torrents.back()->LoadFile(file.path))
            state.SkipWithError("a corpus file did not load");
    }
    for (auto _ : state) {
        for (const auto& torrent : torrents) {
            char* encoded = nullptr;
            int32_t length = 0;
            // encoded is released only when EncodeDicti reports success, and with delete[] since
            // it is an array.
            if (EncodeDicti(torrent->infoDict, &encoded, &length))
                delete[] encoded;
        }
    }
    SetRates(state);
}

void BM_StageSha1Info(benchmark::State& state)
{
    // The info slices are read into memory up front, so the loop times our SHA-1 alone, to set
    // beside BM_Floor's file reading plus OpenSSL digest.
    std::vector<std::string> infos;
    std::vector<char> buffer;
    for (const CorpusFile& file : corpus->files()) {
        std::FILE* in = std::fopen(file.path.c_str(), "rb");
        buffer.resize(file.fileSize);
        if (std::fread(buffer.data(), 1, buffer.size(), in) != buffer.size())
            state.SkipWithError("short read");
        std::fclose(in);
        infos.emplace_back(buffer.data() + file.infoOffset, file.infoLength);
    }
    for (auto _ : state) {
        for (const std::string& info : infos) {
            CSHA1 sha;
            sha.AddData(reinterpret_cast<const uint8_t*>(info.data()), static_cast<uint32_t>(info.size()));
            sha.Finish();
            benchmark::DoNotOptimize(sha.digest);
        }
    }
    SetRates(state);
}

// The three whole-pass figures run at least 3 seconds each; every benchmark here uses
// milliseconds, which RatioReporter relies on when it turns times into seconds.
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Conversion)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ConversionWithLinks)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_StageDecodeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageLoadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageEncodeInfo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageSha1Info)->Unit(benchmark::kMillisecond);

// One pass over the corpus, in seconds, as wall clock and as CPU time.
struct PassTime {
    double realSeconds = 0;
    double cpuSeconds = 0;
};

// Keeps the time per pass of every benchmark, for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Plain tabular output without colour, even on a terminal.
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Only plain runs are kept, not aggregates; with repetitions each later run replaces
            // the one before under the same name.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                // Times are per iteration in the unit set by ->Unit, milliseconds for every
                // benchmark here.
                const std::string name = run.run_name.function_name;
                times[name] = {run.GetAdjustedRealTime() / 1e3, run.GetAdjustedCPUTime() / 1e3};  // ms to s
            }
        }
        // Recording comes first; the rows are then printed as ConsoleReporter shows them.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, PassTime> times;
};

// Rates come from one pass: with 3000 files and 0.5 s of CPU time, files/s is 6000.
void PrintLine(const char* label, const PassTime& time, double files, double megabytes)
{
    std::printf("%-11s %8.0f files/s %8.1f MB/s  (CPU time; wall clock: %8.0f files/s %8.1f MB/s)\n", label,
                files / time.cpuSeconds, megabytes / time.cpuSeconds, files / time.realSeconds,
                megabytes / time.realSeconds);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Built after Initialize has read the flags and before any benchmark, since they all read it
    // through corpus.
    const Corpus generated;
    corpus = &generated;
    std::printf("corpus: %zu files, %.1f MB, info dictionaries %.1f MB\n", generated.files().size(),
                generated.totalBytes() / 1e6, generated.infoBytes() / 1e6);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Either may be missing when a filter leaves it out; then no ratio is printed.
    const auto floor = reporter.times.find("BM_Floor");
    const auto conversion = reporter.times.find("BM_Conversion");
    if (floor != reporter.times.end() && conversion != reporter.times.end()) {
        const double files = static_cast<double>(generated.files().size());
        const double megabytes = generated.totalBytes() / 1e6;
        PrintLine("floor:", floor->second, files, megabytes);
        PrintLine("conversion:", conversion->second, files, megabytes);
        // The ratio is of pass times: 1.5x means the conversion takes half again as long as
        // reading and hashing alone.
        std::printf("ratio conversion/floor: %.2fx CPU time, %.2fx wall clock (goal: at most 1.5x)\n",
                    conversion->second.cpuSeconds / floor->second.cpuSeconds,
                    conversion->second.realSeconds / floor->second.realSeconds);
    }
    // The corpus folder is removed only after this, when generated goes out of scope at return.
    benchmark::Shutdown();
    return 0;
}
