// CTorrent: loading a metainfo file and its info hash.
#include "torrent/torrent.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <utility>

#include "bencode/document.h"
#include "bencode/encoder.h"
#include "sha1/sha1.h"

namespace {

// Maps each decoder error to the load failure of the same name; a value outside the listed cases
// falls through to NotBencode below.
LoadFailure FailureOf(DecodeError error)
{
    switch (error) {
    case DecodeError::None:
        return LoadFailure::None;
    case DecodeError::CannotOpen:
        return LoadFailure::CannotOpen;
    case DecodeError::NotRegularFile:
        return LoadFailure::NotRegularFile;
    case DecodeError::TooLarge:
        return LoadFailure::TooLarge;
    case DecodeError::ReadError:
        return LoadFailure::ReadError;
    case DecodeError::ChangedWhileRead:
        return LoadFailure::ChangedWhileRead;
    case DecodeError::NotBencode:
        return LoadFailure::NotBencode;
    case DecodeError::TooDeep:
        return LoadFailure::TooDeep;
    case DecodeError::TooManyValues:
        return LoadFailure::TooManyValues;
    case DecodeError::OverBudget:
        return LoadFailure::OverBudget;
    case DecodeError::OutOfMemory:
        return LoadFailure::OutOfMemory;
    }
    return LoadFailure::NotBencode;
}

LoadOutcome OutcomeOf(const DecodeStatus& status)
{
    // Along with the mapped failure, the outcome carries the decoder's system error and the offset
    // where decoding stopped.
    return {FailureOf(status.error), status.systemError, status.offset};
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
    // With AT_FDCWD, openat resolves a relative path against the working folder.
    return LoadFileAt(AT_FDCWD, path);
}

bool CTorrent::LoadFileAt(int dirFd, const ByteString& name)
{
    // Load only returns its outcome; publishing it here is what lets callers read this file's
    // result through LastLoadOutcome().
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
    // Failing here or at the root check below returns before any swap, so the torrent keeps what
    // it held before.
    if (!DecodeDocumentFileAt(dirFd, name.c_str(), document))
        return OutcomeOf(document.status);
    if (!document.root->IsDicti())
        return {LoadFailure::NotDictionary};
    // root takes over the decoded entries instead of copying them, and infoDict the entries of
    // the "info" dictionary: every value is held once. What the torrent held before goes with
    // the document. Nothing here allocates.
    root.entries.swap(static_cast<CAtomDicti&>(*document.root).entries);
    // A file with no "info" dictionary skips the swap below, so without this clear, infoDict would
    // keep entries from the old arena, which leaves with the document.
    infoDict.Clear();
    std::swap(bytes_, document.bytes);
    // The document now holds the old values, and with them the arena they live in.
    arena_.Swap(document.arena);
    // Looked up after the swap, so this finds the new file's "info"; after the next swap, that
    // entry in root is an empty dictionary and its contents live in infoDict.
    CAtom* info = root.Lookup("info");
    const bool hasInfo = info && info->IsDicti();
    if (hasInfo)
        infoDict.entries.swap(static_cast<CAtomDicti*>(info)->entries);
    // Null when there is no info dictionary, and then InfoEncoding encodes infoDict instead.
    canonicalInfo_ = hasInfo ? document.canonicalInfo : nullptr;
    canonicalInfoLength_ = hasInfo ? document.canonicalInfoLength : 0;
    return {hasInfo ? LoadFailure::None : LoadFailure::NoInfoDictionary};
}

std::string_view CTorrent::InfoEncoding(std::unique_ptr<char[]>& storage) const
{
    if (canonicalInfo_)
        return {canonicalInfo_, static_cast<size_t>(canonicalInfoLength_)};
    char* encoded = nullptr;
    int32_t encodedLen = 0;
    if (!EncodeDictiOrThrow(infoDict, &encoded, &encodedLen))
        return {};
    // `storage` owns the encoded buffer that the returned view points into, so the caller must
    // keep it alive while using the view.
    storage.reset(encoded);
    return {encoded, static_cast<size_t>(encodedLen)};
}

bool CTorrent::InfoDigest(uint8_t digest[20]) const
{
    std::unique_ptr<char[]> storage;
    const std::string_view encoding = InfoEncoding(storage);
    // An encoding that fails gives an empty view, and the caller then gets false.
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
    // A std::bad_alloc from encoding or building the text becomes an empty result;
    // FillTorrentFileInfo treats an empty hash as running out of memory.
    try {
        uint8_t digest[20];
        if (!InfoDigest(digest))
            return {};
        // The raw 20 digest bytes, escaped by EscapeBytes with uppercase hex.
        if (!asHex)
            return EscapeBytes(digest, sizeof digest);
        static constexpr char kHexDigits[] = "0123456789abcdef";
        ByteString text(40, '0');
        for (size_t i = 0; i < sizeof digest; ++i) {
            // Two lowercase digits per byte, high nibble first: byte 0x3A gives "3a", 40 digits in
            // all.
            text[2 * i] = kHexDigits[digest[i] >> 4];
            text[2 * i + 1] = kHexDigits[digest[i] & 0x0F];
        }
        return text;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

ByteString CTorrent::EscapeBytes(const uint8_t* bytes, int32_t count)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    ByteString result;
    // A count of zero or less gives an empty string.
    if (count <= 0)
        return result;
    // At most three characters per byte, so one reservation covers the whole result.
    result.reserve(static_cast<size_t>(count) * 3);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t byte = bytes[i];
        // Letters, digits, '-', '_', '.' and '/' pass through; any other byte becomes '%' and two
        // uppercase digits, so 0x20 gives "%20".
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' || byte == '/';
        if (plain) {
            result += static_cast<char>(byte);
        } else {
            result += '%';
            result += kHexDigits[byte >> 4];
            result += kHexDigits[byte & 0x0F];
        }
    }
    return result;
}
