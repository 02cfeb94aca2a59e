// CTorrent: loading a metainfo file and its info hash.
#include "torrent/document/torrent.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <utility>

#include "bencode/document.h"
#include "bencode/encoder.h"
#include "bencode/raw_span.h"
#include "sha1/sha1.h"
#include "text/hex.h"
#include "text/percent_encoding.h"
#include "torrent/document/first_bytes.h"

namespace {

LoadOutcome OutcomeOf(const DecodeStatus& status)
{
    LoadOutcome outcome{LoadFailureOf(status), status.systemError, status.offset};
    if (status.error == DecodeError::None && status.recentlyModified)
        outcome.warnings.Add(LoadWarning::RecentlyModified);
    if (status.error == DecodeError::None && status.truncated)
        outcome.warnings.Add(LoadWarning::Truncated);
    return outcome;
}

}  // namespace

// The values live in arena_, which as a member would go before them.
CTorrent::~CTorrent()
{
    infoDict.Clear();
    root.Clear();
}

bool CTorrent::LoadFile(const ByteString& path)
{
    return LoadFileAt(AT_FDCWD, path);
}

bool CTorrent::LoadFileAt(int dirFd, const ByteString& name)
{
    const LoadOutcome outcome = Load(dirFd, name);
    SetLastLoadOutcome(outcome);
    return outcome.Loaded();
}

LoadOutcome CTorrent::Load(int dirFd, const ByteString& name) noexcept
{
    // A zero byte would end the name early and open some other file.
    if (name.empty())
        return {LoadFailure::CannotOpen, ENOENT};
    if (name.find('\0') != ByteString::npos)
        return {LoadFailure::CannotOpen, EINVAL};
    DecodedDocument document;
    if (!DecodeDocumentFileAt(dirFd, name.c_str(), document, AcceptTorrentFirstBytes))
        return OutcomeOf(document.status);
    return Take(document);
}

bool CTorrent::LoadStream(int fd)
{
    DecodedDocument document;
    const bool decoded = DecodeDocumentStream(fd, document, AcceptTorrentFirstBytes);
    return TakeDecoded(decoded, document);
}

bool CTorrent::LoadSource(ByteSource source)
{
    DecodedDocument document;
    const bool decoded = DecodeDocumentSource(source, document, AcceptTorrentFirstBytes);
    return TakeDecoded(decoded, document);
}

bool CTorrent::TakeDecoded(bool decoded, DecodedDocument& document) noexcept
{
    const LoadOutcome outcome = decoded ? Take(document) : OutcomeOf(document.status);
    SetLastLoadOutcome(outcome);
    return outcome.Loaded();
}

LoadOutcome CTorrent::Take(DecodedDocument& document) noexcept
{
    if (!document.root->IsDicti())
        return {LoadFailure::NotDictionary};
    LoadOutcome outcome = OutcomeOf(document.status);
    // root takes over the decoded entries instead of copying them, and infoDict the entries of
    // the "info" dictionary: every value is held once. What the torrent held before goes with
    // the document. Nothing here allocates.
    root.entries.swap(static_cast<CAtomDicti&>(*document.root).entries);
    infoDict.Clear();
    std::swap(bytes_, document.bytes);
    // The document now holds the old values, and with them the arena they live in.
    arena_.Swap(document.arena);
    CAtom* info = root.Lookup("info");
    const bool hasInfo = info && info->IsDicti();
    if (hasInfo)
        infoDict.entries.swap(static_cast<CAtomDicti*>(info)->entries);
    canonicalInfo_ = hasInfo ? document.canonicalInfo : nullptr;
    canonicalInfoLength_ = hasInfo ? document.canonicalInfoLength : 0;
    infoOffset_ = hasInfo ? document.infoOffset : -1;
    outcome.failure = hasInfo ? LoadFailure::None : LoadFailure::NoInfoDictionary;
    return outcome;
}

std::string_view CTorrent::InfoEncoding(std::unique_ptr<char[]>& storage) const
{
    if (canonicalInfo_)
        return {canonicalInfo_, static_cast<size_t>(canonicalInfoLength_)};
    char* encoded = nullptr;
    int32_t encodedLen = 0;
    if (!EncodeDictiOrThrow(infoDict, &encoded, &encodedLen))
        return {};
    storage.reset(encoded);
    return {encoded, static_cast<size_t>(encodedLen)};
}

std::string_view CTorrent::StoredInfoBytes() const
{
    if (canonicalInfo_)
        return {canonicalInfo_, static_cast<size_t>(canonicalInfoLength_)};
    if (infoOffset_ < 0)
        return {};
    const auto start = static_cast<uint64_t>(infoOffset_);
    const std::optional<uint64_t> end = RawValueEnd(bytes_.data(), bytes_.size(), start);
    if (!end)
        return {};
    return {bytes_.data() + start, static_cast<size_t>(*end - start)};
}

bool CTorrent::InfoDigest(uint8_t digest[20]) const
{
    std::unique_ptr<char[]> storage;
    const std::string_view encoding = InfoEncoding(storage);
    if (encoding.empty())
        return false;
    CSHA1 sha;
    sha.AddData(reinterpret_cast<const uint8_t*>(encoding.data()), static_cast<uint32_t>(encoding.size()));
    sha.Finish();
    sha.CopyDigest(digest);
    return true;
}

ByteString CTorrent::GetInfoHash(bool asHex) const
{
    try {
        uint8_t digest[20];
        if (!InfoDigest(digest))
            return {};
        if (!asHex)
            return EscapeBytes(digest, sizeof digest);
        return LowerHex({reinterpret_cast<const char*>(digest), sizeof digest});
    } catch (const std::bad_alloc&) {
        return {};
    }
}

ByteString CTorrent::EscapeBytes(const uint8_t* bytes, int32_t count)
{
    // Unlike a link's values, a slash stays and a tilde does not.
    static constexpr KeptBytes kKept = AlphanumericsAnd("-_./");
    if (count <= 0)
        return {};
    return PercentEncode({reinterpret_cast<const char*>(bytes), static_cast<size_t>(count)}, kKept);
}
