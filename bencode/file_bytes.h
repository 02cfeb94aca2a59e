#pragma once
// The bytes of one file read whole into memory, and why reading failed.

#include <cstddef>
#include <cstdint>
#include <memory>

// Why a document gave no value: the file could not be read, or its bytes broke a rule.
enum class DecodeError : uint8_t {
    None,
    CannotOpen,      // systemError: errno of stat or open
    NotRegularFile,  // a folder, FIFO, device ... or a file that changed between stat and open
    TooLarge,        // more than kMaxFileSize bytes
    ReadError,       // systemError: errno of read
    NotBencode,      // offset: the byte where decoding stopped, -1 when unknown
    TooDeep,         // lists and dictionaries nested deeper than kMaxNestingDepth
    TooManyValues,   // more than kMaxValueCount values
    OverBudget,      // more work than the document's length allows
    OutOfMemory,
};

struct DecodeStatus {
    DecodeError error = DecodeError::None;
    int systemError = 0;
    int64_t offset = -1;
};

// DecodeFile refuses a larger file before reading it.
inline constexpr int64_t kMaxFileSize = 100 * 1024 * 1024;

// A buffer of file bytes. Its storage goes back to a per-thread spare when it is destroyed, and
// the next read on that thread takes it again: converting many files then reads into memory
// that is already mapped instead of fresh pages for every file.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    ~FileBytes();

    const char* data() const { return data_.get(); }
    size_t size() const { return size_; }

    // Reads the whole regular file at `path`, replacing what was held. The path must name a
    // regular file (checked before it is opened, so a FIFO or device is never opened) and the
    // file opened must be that same file. A file that shrinks while it is read leaves zero
    // bytes at the end, as a short read does. False, with the reason in `status`, otherwise.
    [[nodiscard]] bool ReadFile(const char* path, DecodeStatus& status) noexcept;

private:
    void GiveBackStorage() noexcept;

    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};
