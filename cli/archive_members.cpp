#include "cli/archive_members.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "report/file_report.h"
#include "report/report_lines.h"
#include "text/utf8.h"

namespace {

// Members in flight per converting thread, and their bytes in all: enough to keep the threads
// busy, little enough that an archive of huge members holds few of them at once.
constexpr size_t kMembersPerThread = 16;
constexpr size_t kMostBytesInFlight = 256u * 1024 * 1024;

// Adds "archive" and "member" as the last keys of a JSON line (it ends in "}\n"), each read as
// the "path" key reads a path.
void AddArchiveKeys(std::string& jsonLine, std::string_view archivePath, std::string_view member)
{
    std::string keys = ",\"archive\":";
    AppendJsonString(keys, PathAsUtf8(archivePath));
    keys += ",\"member\":";
    AppendJsonString(keys, PathAsUtf8(member));
    jsonLine.insert(jsonLine.size() - 2, keys);
}

// A ByteSource over bytes in memory.
struct MemorySource {
    const char* bytes;
    size_t size;
    size_t at = 0;

    static ssize_t Read(void* context, char* buffer, size_t size)
    {
        auto* self = static_cast<MemorySource*>(context);
        const size_t count = std::min(size, self->size - self->at);
        if (count > 0)
            std::memcpy(buffer, self->bytes + self->at, count);
        self->at += count;
        return static_cast<ssize_t>(count);
    }
};

}  // namespace

MemberConverter::MemberConverter(int threads, std::string archivePath, const CliOptions& options, TakeMemberLines take)
    : archivePath_(std::move(archivePath)), options_(options), take_(std::move(take))
{
    for (int i = 0; i < threads; ++i)
        workers_.emplace_back([this] { Work(); });
}

MemberConverter::~MemberConverter()
{
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    workAdded_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

OutputLines MemberConverter::Convert(const MemberToConvert& member) const
{
    FileReport report;
    if (member.tooLarge) {
        report = FailedReport(member.path, LoadFailure::TooLarge);
    } else {
        MemorySource source{member.bytes.get(), member.size};
        report = ReportOf(member.path, LoadFactsFromSource({MemorySource::Read, &source}, options_.report.reading),
                          options_.report);
    }
    OutputLines lines = LinesOf(std::move(report), options_);
    if (options_.format == OutputFormat::Json)
        AddArchiveKeys(lines.out, archivePath_, member.member);
    return lines;
}

bool MemberConverter::Add(MemberToConvert member)
{
    if (workers_.empty()) {  // no threads: convert here, in order
        if (outOfMemory_)
            return false;
        try {
            OutputLines lines = Convert(member);
            take_(member.path, std::move(lines));
        } catch (const std::bad_alloc&) {
            outOfMemory_ = true;
        }
        return !outOfMemory_;
    }
    Lock lock(mutex_);
    const size_t mostMembers = workers_.size() * kMembersPerThread;
    for (;;) {
        if (!HandBack(lock))
            return false;
        if (slots_.size() < mostMembers && (slots_.empty() || bytesInFlight_ < kMostBytesInFlight))
            break;
        frontDone_.wait(lock, [this] { return slots_.front().done; });
    }
    bytesInFlight_ += member.size;
    slots_.emplace_back().member = std::move(member);
    lock.unlock();
    workAdded_.notify_one();
    return true;
}

bool MemberConverter::Finish()
{
    if (workers_.empty())
        return !outOfMemory_;
    Lock lock(mutex_);
    while (!slots_.empty()) {
        frontDone_.wait(lock, [this] { return slots_.front().done; });
        if (!HandBack(lock))
            return false;
    }
    return true;
}

bool MemberConverter::HandBack(Lock& lock)
{
    while (!slots_.empty() && slots_.front().done) {
        Slot slot = std::move(slots_.front());
        slots_.pop_front();
        --nextToTake_;
        bytesInFlight_ -= slot.member.size;
        if (slot.outOfMemory)
            outOfMemory_ = true;
        if (outOfMemory_)
            continue;  // what follows a member that could not be converted is not written
        lock.unlock();
        take_(slot.member.path, std::move(slot.lines));
        lock.lock();
    }
    return !outOfMemory_;
}

void MemberConverter::Work()
{
    Lock lock(mutex_);
    for (;;) {
        workAdded_.wait(lock, [this] { return closing_ || nextToTake_ < slots_.size(); });
        if (nextToTake_ >= slots_.size())
            return;  // closing, with nothing left to take
        Slot& slot = slots_[nextToTake_++];
        lock.unlock();
        OutputLines lines;
        bool outOfMemory = false;
        try {
            lines = Convert(slot.member);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
        lock.lock();
        slot.lines = std::move(lines);
        slot.outOfMemory = outOfMemory;
        slot.done = true;
        if (&slot == &slots_.front())
            frontDone_.notify_one();
    }
}
