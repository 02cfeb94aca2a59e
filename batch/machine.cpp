/*
 * Estimates what the process may use from Linux /proc and /sys files and from resource limits, and
 * tunes the glibc heap and the x86 vector state. Each memory source that cannot be read, or has no
 * limit, gives kUnknown. AvailableMemory takes the least of them, so an unknown source never
 * lowers the result. The heap and register calls do nothing on other C libraries or processors.
 */
#include "batch/machine.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The largest value, so std::min passes over unknown sources; when every source is unknown the
// result stays UINT64_MAX.
constexpr uint64_t kUnknown = UINT64_MAX;

// The "MemAvailable:" line of /proc/meminfo, in bytes.
uint64_t SystemAvailable()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t kib = 0;
    std::string unit;
    // Reads key, number, unit triples; "MemAvailable: 2048 kB" gives 2048 × 1024 = 2,097,152
    // bytes.
    while (meminfo >> key >> kib >> unit)
        if (key == "MemAvailable:")
            return kib * 1024;
    return kUnknown;
}

// Pages of the process's address space and of its data (heap, private mappings, stacks), from
// /proc/self/statm; zeros when it cannot be read.
void ProcessSize(uint64_t& addressSpace, uint64_t& data)
{
    addressSpace = data = 0;
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0, resident = 0, shared = 0, text = 0, library = 0, dataPages = 0;
    // statm lists size, resident, shared, text, library and data pages in that order; only the
    // first and sixth are used.
    if (!(statm >> size >> resident >> shared >> text >> library >> dataPages))
        return;
    // With 4096-byte pages, 1000 data pages give 4,096,000 bytes.
    const auto page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    addressSpace = size * page;
    data = dataPages * page;
}

// What a resource limit leaves beyond `used`.
uint64_t LimitLeft(int resource, uint64_t used)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kUnknown;
    // Clamped at 0 when the process already uses more than the limit; a 1 GiB limit with 300 MiB
    // used leaves 724 MiB.
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

uint64_t ReadNumber(const std::string& path)
{
    std::ifstream file(path);
    uint64_t value = 0;
    // A missing file also fails the read and gives kUnknown.
    return file >> value ? value : kUnknown;  // "max" reads as no number: no limit
}

// memory.max less memory.current of the process's cgroup (version 2).
uint64_t ControlGroupLeft()
{
    std::ifstream membership("/proc/self/cgroup");
    std::string line;
    while (std::getline(membership, line)) {
        // Only the cgroup version 2 line, "0::" then the group's path, counts; "0::/user.slice"
        // reads /sys/fs/cgroup/user.slice. Without such a line the group gives kUnknown.
        if (line.rfind("0::", 0) != 0)
            continue;
        const std::string folder = "/sys/fs/cgroup" + line.substr(3);
        const uint64_t max = ReadNumber(folder + "/memory.max");
        const uint64_t current = ReadNumber(folder + "/memory.current");
        if (max == kUnknown || current == kUnknown)
            return kUnknown;
        return max > current ? max - current : 0;
    }
    return kUnknown;
}

}  // namespace

int AvailableCores()
{
    cpu_set_t cores;
    // The affinity mask comes first; hardware_concurrency is the fallback, and 1 when that reports
    // 0.
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return CPU_COUNT(&cores);
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? static_cast<int>(count) : 1;
}

uint64_t AvailableMemory()
{
    uint64_t addressSpace = 0, data = 0;
    ProcessSize(addressSpace, data);
    // With 8 GB available on the system, no ulimits and a group leaving 2 GB, the result is 2 GB.
    return std::min(
        {SystemAvailable(), LimitLeft(RLIMIT_AS, addressSpace), LimitLeft(RLIMIT_DATA, data), ControlGroupLeft()});
}

void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    // glibc only; elsewhere freed memory stays wherever that allocator keeps it.
    malloc_trim(0);
#endif
}

void ShareOneHeapUnderAddressLimit()
{
#if defined(__GLIBC__)
    rlimit limit{};
    // A single arena only when RLIMIT_AS is finite; without such a limit glibc keeps its
    // per-thread arenas.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        mallopt(M_ARENA_MAX, 1);
#endif
}

void ClearUpperVectorState()
{
#if defined(__x86_64__) || defined(__i386__)
    // The CPU check runs once per process; vzeroupper is an AVX instruction, so it is executed
    // only where AVX is present.
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        __asm__ volatile("vzeroupper");
#endif
}
