/*
 * Turns TorrentFacts into compact bytes and back again. Writer only appends bytes. Reader reads
 * them back with a bounds check on every step. FactsToBytes writes the format byte and the
 * outcome. For a file that loaded, it then writes the version byte, a flags byte, the digests, an
 * optional creation date, the texts and lists, the numbers and the files. FactsFromBytes must read
 * the same fields in the same order. The flags byte decides which optional fields follow.
 * ReadDigests also refuses any digest layout that FactsToBytes would not write, so each facts
 * value has only one byte form.
 */
#include "torrent/load/facts_bytes.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The flags byte of a loaded file's facts.
enum Flag : uint8_t {
    kSha256 = 1,
    kStoredSha1 = 2,
    kStoredSha256 = 4,
    kStoredIsCanonical = 8,  // the stored digests are the canonical ones, not written twice
    kPrivate = 16,
    kCreationDate = 32,
};
// This is the OR of every flag (1+2+4+8+16+32). ReadLoaded refuses a flags byte with any other bit
// set, so a new flag must be added here too.
constexpr uint8_t kAllFlags = 63;

// A value outside the three cases gives 0, and VersionFromByte maps no version to 0, so such a
// byte fails to read back.
uint8_t VersionByte(TorrentVersion version)
{
    switch (version) {
    case TorrentVersion::V1:
        return 1;
    case TorrentVersion::Hybrid:
        return 2;
    case TorrentVersion::V2Only:
        return 3;
    }
    return 0;
}

// Inverts VersionByte by trying each of the three versions in turn.
std::optional<TorrentVersion> VersionFromByte(uint8_t byte)
{
    for (const TorrentVersion version : {TorrentVersion::V1, TorrentVersion::Hybrid, TorrentVersion::V2Only})
        if (VersionByte(version) == byte)
            return version;
    return std::nullopt;
}

// The failure whose stable code is `code` (None for the empty code); nothing for an unknown one.
std::optional<LoadFailure> FailureFromCode(std::string_view code)
{
    if (code.empty())
        return LoadFailure::None;
    // Tries every value from 1 to 255 as a LoadFailure and compares its code; values whose
    // FailureCode is null are skipped.
    for (unsigned value = 1; value <= std::numeric_limits<uint8_t>::max(); ++value) {
        const char* known = FailureCode(static_cast<LoadFailure>(value));
        if (known && code == known)
            return static_cast<LoadFailure>(value);
    }
    return std::nullopt;
}

std::optional<LoadWarning> WarningFromCode(std::string_view code)
{
    // Does the same scan for warnings, starting at 0; an empty WarningCode marks a value that has
    // no code.
    for (unsigned value = 0; value <= std::numeric_limits<uint8_t>::max(); ++value) {
        const std::string_view known = WarningCode(static_cast<LoadWarning>(value));
        if (!known.empty() && code == known)
            return static_cast<LoadWarning>(value);
    }
    return std::nullopt;
}

class Writer {
public:
    void Byte(uint8_t byte) { out_ += static_cast<char>(byte); }
    // LEB128 writes seven bits per byte, low bits first, with the high bit set on every byte but
    // the last. For example, 300 is written as 0xAC then 0x02.
    void Unsigned(uint64_t value)
    {
        while (value >= 0x80) {
            Byte(static_cast<uint8_t>(value | 0x80));
            value >>= 7;
        }
        Byte(static_cast<uint8_t>(value));
    }
    // Zigzag encoding maps 0, -1, 1, -2 to 0, 1, 2, 3, so small values of either sign take one
    // byte. For -3, the shift gives ...FFFA, and XOR with all ones gives 5.
    void Signed(int64_t value) { Unsigned((static_cast<uint64_t>(value) << 1) ^ (value < 0 ? ~uint64_t{0} : 0)); }
    // Writes the length, then the raw bytes with no terminator, so zero bytes survive the round
    // trip.
    void Text(std::string_view text)
    {
        Unsigned(text.size());
        out_ += text;
    }
    // Writes exactly N bytes with no length, because the reader knows N from the array type.
    template <size_t N>
    void Digest(const std::array<uint8_t, N>& digest)
    {
        out_.append(reinterpret_cast<const char*>(digest.data()), N);
    }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

// Each read is false when the bytes end first or do not hold what FactsToBytes writes.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    size_t Left() const { return bytes_.size() - at_; }
    bool Byte(uint8_t& byte)
    {
        if (Left() < 1)
            return false;
        byte = static_cast<uint8_t>(bytes_[at_++]);
        return true;
    }
    // Only the shortest form, as the writer writes it.
    bool Unsigned(uint64_t& value)
    {
        // Refuses any form that is not the shortest: a last byte of 0 after the first byte, such
        // as 0x80 0x00, is false. At shift 63 only one bit is left, so only 0 or 1 fits. After ten
        // continuation bytes the loop ends and the read is false.
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t byte = 0;
            if (!Byte(byte))
                return false;
            if (shift == 63 && byte > 1)
                return false;  // past 64 bits
            value |= uint64_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0)
                return byte != 0 || shift == 0;
        }
        return false;
    }
    bool Signed(int64_t& value)
    {
        uint64_t zigzag = 0;
        if (!Unsigned(zigzag))
            return false;
        // Undoes the zigzag: 5 gives 2 ^ -1, which is -3.
        value = static_cast<int64_t>(zigzag >> 1) ^ -static_cast<int64_t>(zigzag & 1);
        return true;
    }
    template <typename Int>
    bool SignedIn(Int& value, int64_t lowest)
    {
        int64_t wide = 0;
        // The lower bound comes from the caller and the upper bound from Int. This keeps the later
        // cast lossless, for example for the int systemError.
        if (!Signed(wide) || wide < lowest || wide > std::numeric_limits<Int>::max())
            return false;
        value = static_cast<Int>(wide);
        return true;
    }
    // A count of things that each take at least one more byte.
    bool Count(size_t& count)
    {
        uint64_t value = 0;
        // Each counted thing takes at least one byte, so a count above the bytes left can never be
        // valid. This check bounds the resize in Texts and the loops in ReadFiles before any
        // allocation.
        if (!Unsigned(value) || value > Left())
            return false;
        count = static_cast<size_t>(value);
        return true;
    }
    bool Text(std::string_view& text)
    {
        uint64_t length = 0;
        // The length is checked against the bytes left before substr, so the resulting view stays
        // inside the input.
        if (!Unsigned(length) || length > Left())
            return false;
        text = bytes_.substr(at_, static_cast<size_t>(length));
        at_ += static_cast<size_t>(length);
        return true;
    }
    bool Text(std::string& text)
    {
        std::string_view view;
        if (!Text(view))
            return false;
        text.assign(view);
        return true;
    }
    template <size_t N>
    bool Digest(std::array<uint8_t, N>& digest)
    {
        if (Left() < N)
            return false;
        std::memcpy(digest.data(), bytes_.data() + at_, N);
        at_ += N;
        return true;
    }
    bool Texts(std::vector<std::string>& texts)
    {
        size_t count = 0;
        if (!Count(count))
            return false;
        texts.resize(count);
        // all_of stops at the first text that fails to read; FactsFromBytes then returns nothing,
        // so the partly filled vector is never used.
        return std::all_of(texts.begin(), texts.end(), [this](std::string& text) { return Text(text); });
    }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

void WriteOutcome(Writer& out, const LoadOutcome& outcome)
{
    const char* failure = FailureCode(outcome.failure);
    // A failure without a code is written as the empty text, which FailureFromCode reads back as
    // LoadFailure::None.
    out.Text(failure ? failure : "");
    out.Signed(outcome.systemError);
    out.Signed(outcome.offset);
    out.Unsigned(outcome.warnings.size());
    for (const LoadWarning warning : outcome.warnings)
        out.Text(WarningCode(warning));
}

bool ReadOutcome(Reader& in, LoadOutcome& outcome)
{
    std::string_view code;
    size_t warnings = 0;
    // systemError must fit an int, and offset may be any int64.
    if (!in.Text(code) || !in.SignedIn(outcome.systemError, std::numeric_limits<int>::min()) ||
        !in.SignedIn(outcome.offset, std::numeric_limits<int64_t>::min()) || !in.Count(warnings))
        return false;
    const std::optional<LoadFailure> failure = FailureFromCode(code);
    if (!failure)
        return false;
    outcome.failure = *failure;
    for (size_t i = 0; i < warnings; ++i) {
        std::optional<LoadWarning> warning;
        // A warning code that is unknown, or that appears twice, is refused.
        if (!in.Text(code) || !(warning = WarningFromCode(code)) || outcome.warnings.Has(*warning))
            return false;
        outcome.warnings.Add(*warning);
    }
    return true;
}

void WriteFiles(Writer& out, const ContentFileTable& files)
{
    out.Unsigned(files.size());
    files.ForEachFile([&out](int64_t length, const std::vector<std::string_view>& parts) {
        // Each file is written as its signed length, then its parts as a count followed by texts.
        out.Signed(length);
        out.Unsigned(parts.size());
        for (const std::string_view part : parts)
            out.Text(part);
    });
}

bool ReadFiles(Reader& in, ContentFileTable& files)
{
    size_t count = 0;
    if (!in.Count(count))
        return false;
    for (size_t file = 0; file < count; ++file) {
        int64_t length = 0;
        size_t parts = 0;
        // A negative file length is refused.
        if (!in.SignedIn(length, 0) || !in.Count(parts))
            return false;
        files.AddFile(length);
        for (size_t part = 0; part < parts; ++part) {
            std::string_view text;
            // Refuses a part that would take files.bytes past UINT32_MAX bytes.
            if (!in.Text(text) || text.size() > std::numeric_limits<uint32_t>::max() - files.bytes.size())
                return false;
            files.AddPart(text);
        }
    }
    return true;
}

uint8_t FlagsOf(const TorrentFacts& facts, bool storedIsCanonical)
{
    return static_cast<uint8_t>((facts.sha256 ? kSha256 : 0) | (facts.storedSha1 ? kStoredSha1 : 0) |
                                (facts.storedSha256 ? kStoredSha256 : 0) |
                                (storedIsCanonical ? kStoredIsCanonical : 0) | (facts.isPrivate ? kPrivate : 0) |
                                (facts.creationSeconds ? kCreationDate : 0));
}

// The stored digests are the canonical ones (and so need not be written).
bool StoredIsCanonical(const TorrentFacts& facts)
{
    // True only when at least one stored digest exists and each present one equals its canonical
    // twin. A hybrid whose info bytes were canonical then skips writing its 52 stored bytes.
    const bool stored = facts.storedSha1 || facts.storedSha256;
    return stored && (!facts.storedSha1 || *facts.storedSha1 == facts.sha1) &&
           (!facts.storedSha256 || facts.storedSha256 == facts.sha256);
}

// The digests a loaded file's facts hold, by the flags and the version: the SHA-256 exactly for
// a torrent with a v2 part, the stored ones each exactly where their canonical twin belongs.
bool ReadDigests(Reader& in, uint8_t flags, TorrentFacts& facts)
{
    // V1 wants only the SHA-1, V2Only only the SHA-256, and a hybrid both. The flags must agree
    // with the version, and the canonical flag needs stored digests.
    const bool wantSha1 = facts.version != TorrentVersion::V2Only;
    const bool wantSha256 = facts.version != TorrentVersion::V1;
    const bool stored = (flags & (kStoredSha1 | kStoredSha256)) != 0;
    const bool canonical = (flags & kStoredIsCanonical) != 0;
    if (((flags & kSha256) != 0) != wantSha256 || (canonical && !stored) ||
        (stored && (((flags & kStoredSha1) != 0) != wantSha1 || ((flags & kStoredSha256) != 0) != wantSha256)))
        return false;
    // facts.sha1 is read for every version, because FactsToBytes always writes it.
    if (!in.Digest(facts.sha1))
        return false;
    if (wantSha256 && !in.Digest(facts.sha256.emplace()))
        return false;
    if (!stored)
        return true;
    // Stored digests that are flagged canonical are copied from the canonical ones rather than
    // read.
    if (canonical) {
        if (wantSha1)
            facts.storedSha1 = facts.sha1;
        if (wantSha256)
            facts.storedSha256 = facts.sha256;
        return true;
    }
    if ((wantSha1 && !in.Digest(facts.storedSha1.emplace())) ||
        (wantSha256 && !in.Digest(facts.storedSha256.emplace())))
        return false;
    // Stored digests equal to the canonical ones are written as such.
    return !StoredIsCanonical(facts);
}

bool ReadLoaded(Reader& in, TorrentFacts& facts, FactsReading reading)
{
    uint8_t versionByte = 0;
    uint8_t flags = 0;
    if (!in.Byte(versionByte) || !in.Byte(flags) || (flags & ~kAllFlags) != 0)
        return false;
    const std::optional<TorrentVersion> version = VersionFromByte(versionByte);
    if (!version)
        return false;
    facts.version = *version;
    if (!ReadDigests(in, flags, facts))
        return false;
    facts.isPrivate = (flags & kPrivate) != 0;
    // A creation date below 0 is refused.
    if ((flags & kCreationDate) != 0 && !in.SignedIn(facts.creationSeconds.emplace(), 0))
        return false;
    // The fields are read in the order FactsToBytes writes them. The files come last, so
    // WithoutFiles can stop before them.
    return in.Text(facts.name) && in.Text(facts.encoding) && in.Texts(facts.trackers) && in.Texts(facts.webSeeds) &&
           in.SignedIn(facts.contentLength, 0) && in.SignedIn(facts.pieceLength, std::numeric_limits<int32_t>::min()) &&
           in.SignedIn(facts.pieceCount, 0) && (reading == FactsReading::WithoutFiles || ReadFiles(in, facts.files));
}

}  // namespace

std::string FactsToBytes(const TorrentFacts& facts)
{
    Writer out;
    out.Byte(kFactsFormat);
    WriteOutcome(out, facts.outcome);
    // A file that did not load carries only its outcome.
    if (!facts.outcome.Loaded())
        return out.Take();
    // Computed once because it drives both the flags byte and which digests are written.
    const bool storedIsCanonical = StoredIsCanonical(facts);
    out.Byte(VersionByte(facts.version));
    out.Byte(FlagsOf(facts, storedIsCanonical));
    out.Digest(facts.sha1);
    if (facts.sha256)
        out.Digest(*facts.sha256);
    if (!storedIsCanonical) {
        if (facts.storedSha1)
            out.Digest(*facts.storedSha1);
        if (facts.storedSha256)
            out.Digest(*facts.storedSha256);
    }
    if (facts.creationSeconds)
        out.Signed(*facts.creationSeconds);
    out.Text(facts.name);
    out.Text(facts.encoding);
    // Trackers, then web seeds, each as a count followed by texts, as Reader::Texts expects.
    for (const std::vector<std::string>* texts : {&facts.trackers, &facts.webSeeds}) {
        out.Unsigned(texts->size());
        for (const std::string& text : *texts)
            out.Text(text);
    }
    out.Signed(facts.contentLength);
    out.Signed(facts.pieceLength);
    out.Signed(facts.pieceCount);
    WriteFiles(out, facts.files);
    return out.Take();
}

std::optional<TorrentFacts> FactsFromBytes(std::string_view bytes, FactsReading reading)
{
    Reader in(bytes);
    uint8_t format = 0;
    TorrentFacts facts;
    if (!in.Byte(format) || format != kFactsFormat || !ReadOutcome(in, facts.outcome))
        return std::nullopt;
    if (facts.outcome.Loaded() && !ReadLoaded(in, facts, reading))
        return std::nullopt;
    // Trailing bytes are refused, except when WithoutFiles reads loaded facts, whose file bytes
    // are left unread.
    if (in.Left() != 0 && !(reading == FactsReading::WithoutFiles && facts.outcome.Loaded()))
        return std::nullopt;
    // The hash the warning not-canonical names is that of the stored bytes, of the link's kind.
    if (facts.outcome.warnings.Has(LoadWarning::NotCanonical)) {
        // The other info hash of the NotCanonical warning is not stored; it is rebuilt from the
        // stored SHA-256 for a v2-only torrent and from the stored SHA-1 otherwise. If that digest
        // is missing, the bytes are refused.
        const bool v2Only = facts.version == TorrentVersion::V2Only;
        if (v2Only ? !facts.storedSha256 : !facts.storedSha1)
            return std::nullopt;
        facts.outcome.warnings.SetOtherInfoHash(v2Only ? HexOf(*facts.storedSha256) : HexOf(*facts.storedSha1));
    }
    return facts;
}
