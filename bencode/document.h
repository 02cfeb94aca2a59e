#pragma once
// A whole metainfo file decoded for keeps: its bytes, the value tree whose strings point into
// them, and where the "info" dictionary's own bytes lie when they are already canonical.

#include <cstdint>
#include <memory>

#include "bencode/atom.h"
#include "bencode/atom_arena.h"
#include "bencode/file_bytes.h"

struct DecodedDocument {
    FileBytes bytes;
    // Where the values of `root` live; declared before it, so it outlives them.
    AtomArena arena;
    // The decoded value, as DecodeFile gives it, except that its strings borrow from `bytes`
    // and its values come from `arena`.
    std::unique_ptr<CAtom> root;
    // The bytes of the value under "info" in the top-level dictionary when that value is a
    // dictionary that the decoder found canonical (keys sorted and unique, integers and lengths
    // minimal, every container closed, nothing read twice): exactly what the encoder would write
    // for it. Null otherwise.
    const char* canonicalInfo = nullptr;
    int64_t canonicalInfoLength = 0;
    // Where the value under the last "info" key of the top-level dictionary starts in `bytes`,
    // whatever its kind or form; -1 when there is none.
    int64_t infoOffset = -1;
    DecodeStatus status;
};

// Reads and decodes the file `name` of the open folder `dirFd` (as FileBytes::ReadFileAt takes
// them) into `document`, replacing what it held. False, with the reason in document.status and
// no tree, when the file cannot be read or does not decode. Never throws: running out of memory
// is DecodeError::OutOfMemory.
// `check` as FileBytes::ReadFileAt takes it.
[[nodiscard]] bool DecodeDocumentFileAt(int dirFd, const char* name, DecodedDocument& document,
                                        FirstBytesCheck check = nullptr) noexcept;
// DecodeDocumentFileAt(AT_FDCWD, path, document, check).
[[nodiscard]] bool DecodeDocumentFile(const char* path, DecodedDocument& document,
                                      FirstBytesCheck check = nullptr) noexcept;
// The same for the bytes of the open stream `fd`, read to its end (FileBytes::ReadStream).
[[nodiscard]] bool DecodeDocumentStream(int fd, DecodedDocument& document, FirstBytesCheck check = nullptr) noexcept;
// The same for the bytes `source` gives (FileBytes::ReadSource).
[[nodiscard]] bool DecodeDocumentSource(ByteSource source, DecodedDocument& document,
                                        FirstBytesCheck check = nullptr) noexcept;
// Decodes the bytes already read into `document.bytes` (a fresh document: no tree, no arena
// blocks), `document.status` being the status of that read, whose recently-modified flag stays.
[[nodiscard]] bool DecodeHeldDocument(DecodedDocument& document) noexcept;
