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
// Storage kept from members handed back for those read next: the members in flight at most, and
// a bound on their bytes, so that one huge member's buffer is not kept for the rest of the run.
constexpr size_t kSparesPerThread = kMembersPerThread;
constexpr size_t kMostSpareBytes = 32u * 1024 * 1024;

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
    if (member.content.tooLarge)
        report = FailedReport(member.path, LoadFailure::TooLarge);
    else
        report = ReportOf(member.path, FactsOfMember(member.content), options_.report);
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
            KeepSpare(std::move(member.content));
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
    bytesInFlight_ += member.content.size;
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
        bytesInFlight_ -= slot.member.content.size;
        if (slot.outOfMemory)
            outOfMemory_ = true;
        if (outOfMemory_)
            continue;  // what follows a member that could not be converted is not written
        lock.unlock();
        take_(slot.member.path, std::move(slot.lines));
        KeepSpare(std::move(slot.member.content));
        lock.lock();
    }
    return !outOfMemory_;
}

void MemberConverter::KeepSpare(MemberBytes&& content)
{
    if (content.bytes == nullptr || content.capacity > kMostSpareBytes)
        return;
    const size_t mostSpares = std::max<size_t>(1, workers_.size() * kSparesPerThread);
    // When full, the smallest kept gives way to a larger one, so that the spares come to hold
    // every member that follows.
    while (spares_.size() >= mostSpares || spareBytes_ + content.capacity > kMostSpareBytes) {
        const auto smallest =
            std::min_element(spares_.begin(), spares_.end(),
                             [](const MemberBytes& a, const MemberBytes& b) { return a.capacity < b.capacity; });
        if (smallest->capacity >= content.capacity)
            return;
        spareBytes_ -= smallest->capacity;
        std::iter_swap(smallest, spares_.end() - 1);
        spares_.pop_back();
    }
    spareBytes_ += content.capacity;
    content.size = 0;
    spares_.push_back(std::move(content));
}

MemberBytes MemberConverter::TakeSpare(std::optional<int64_t> declaredSize)
{
    const size_t wanted = declaredSize.has_value() && *declaredSize >= 0 ? static_cast<size_t>(*declaredSize) + 1 : 0;
    // The smallest that holds the declared size; the largest when none is declared.
    auto best = spares_.end();
    for (auto spare = spares_.begin(); spare != spares_.end(); ++spare) {
        if (wanted > 0 && spare->capacity < wanted)
            continue;
        if (best == spares_.end() || (wanted > 0) == (spare->capacity < best->capacity))
            best = spare;
    }
    if (best == spares_.end())
        return {};
    std::iter_swap(best, spares_.end() - 1);
    MemberBytes taken = std::move(spares_.back());
    spares_.pop_back();
    spareBytes_ -= taken.capacity;
    return taken;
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
