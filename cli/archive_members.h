#pragma once
// The members of one archive converted on several threads while the thread that reads the
// archive goes on reading it, their lines handed back in the archive's order. Reading an
// archive is one pass over one stream; converting its members is the work that can be shared.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "archive/member_bytes.h"
#include "cli/command_line.h"
#include "cli/file_lines.h"

// One member read whole (or found too large), waiting for its lines.
struct MemberToConvert {
    std::string path;    // ARCHIVE!/MEMBER
    std::string member;  // the member's name in the archive
    MemberBytes content;
};

using TakeMemberLines = std::function<void(const std::string& path, OutputLines&& lines)>;

class MemberConverter final {
public:
    // `threads` convert (none: each member is converted by Add, on the calling thread).
    // `archivePath` names the archive in the JSON lines' "archive" key.
    MemberConverter(int threads, std::string archivePath, const CliOptions& options, TakeMemberLines take);
    ~MemberConverter();
    MemberConverter(const MemberConverter&) = delete;
    MemberConverter& operator=(const MemberConverter&) = delete;

    // Queues the member, and hands back the members before it that are done; waits while too
    // many members or bytes are in flight. False once a member ran out of memory: the rest of
    // the archive is not read.
    bool Add(MemberToConvert member);
    // Waits for every member queued and hands back their lines; false as Add.
    bool Finish();
    // The storage of a member handed back, for the next member to be read into
    // (ReadWholeMember): the best fit for `declaredSize`, or any when the size is not declared;
    // empty when none fits. Only on the thread that calls Add.
    [[nodiscard]] MemberBytes TakeSpare(std::optional<int64_t> declaredSize);

private:
    struct Slot {
        MemberToConvert member;
        OutputLines lines;
        bool done = false;
        bool outOfMemory = false;
    };
    using Lock = std::unique_lock<std::mutex>;

    [[nodiscard]] OutputLines Convert(const MemberToConvert& member) const;
    void Work();
    // Hands back the done members at the front (with the lock released while `take_` writes).
    bool HandBack(Lock& lock);
    // Keeps the storage of a member converted for TakeSpare, within a bound.
    void KeepSpare(MemberBytes&& content);

    const std::string archivePath_;
    const CliOptions& options_;
    TakeMemberLines take_;
    std::mutex mutex_;
    std::condition_variable workAdded_;
    std::condition_variable frontDone_;
    std::deque<Slot> slots_;  // in the archive's order; references stay valid as both ends move
    size_t nextToTake_ = 0;   // index in slots_ of the first member no thread took
    size_t bytesInFlight_ = 0;
    bool outOfMemory_ = false;
    bool closing_ = false;
    std::vector<MemberBytes> spares_;  // touched by the thread that calls Add alone
    size_t spareBytes_ = 0;
    std::vector<std::thread> workers_;
};
