// The shortcut behind most info hashes: when the decoder notes the "info" bytes of a file as
// canonical, the hash is taken over those bytes instead of a fresh encoding. Whatever the file,
// the noted bytes must be exactly the encoding of the decoded info dictionary, and lie where the
// value under "info" starts. The input goes through a memory file, so no disk is touched.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "bencode/atom.h"
#include "bencode/document.h"
#include "bencode/encoder.h"
#include "fuzz/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MemoryFile& input = InputFile(data, size);
    DecodedDocument document;
    if (!DecodeDocumentFile(input.path.c_str(), document) || document.canonicalInfo == nullptr)
        return 0;

    Check(document.root && document.root->IsDicti());
    const CAtom* info = static_cast<const CAtomDicti&>(*document.root).Lookup("info");
    Check(info != nullptr && info->IsDicti());
    Check(document.infoOffset >= 0 && document.canonicalInfo == document.bytes.data() + document.infoOffset);
    Check(document.infoOffset + document.canonicalInfoLength <= static_cast<int64_t>(document.bytes.size()));

    char* encoded = nullptr;
    int32_t encodedLength = 0;
    Check(EncodeDicti(static_cast<const CAtomDicti&>(*info), &encoded, &encodedLength));
    const std::unique_ptr<char[]> owned(encoded);
    Check(encodedLength == document.canonicalInfoLength);
    Check(std::memcmp(encoded, document.canonicalInfo, static_cast<size_t>(encodedLength)) == 0);
    return 0;
}
