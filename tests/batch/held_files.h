#pragma once
// A converter for the batch engine's tests: it opens each file relative to its folder and reads
// it, logs when each conversion begins and ends, and holds chosen files until the test lets
// them go, so that a test knows what is in hand without timing anything.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "batch/batch.h"

// What the test converter makes of a file: its bytes as read through its folder.
struct ReadFile final : FileResult {
    std::string bytes;
    bool opened = false;
};

class HeldFiles final {
public:
    struct Entry {
        bool begins;  // true for a conversion beginning, false for its end
        std::string name;
    };

    // The file named `name` (its last path component) is held once it begins.
    void Hold(const std::string& name)
    {
        std::lock_guard lock(mutex_);
        held_.insert(name);
    }
    void Release(const std::string& name)
    {
        std::lock_guard lock(mutex_);
        held_.erase(name);
        changed_.notify_all();
    }
    void ReleaseAll()
    {
        std::lock_guard lock(mutex_);
        held_.clear();
        changed_.notify_all();
    }
    // Waits until the conversion of `name` has begun, or ended with `ended`.
    void WaitFor(const std::string& name, bool ended = false)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
            for (const Entry& entry : log_)
                if (entry.name == name && entry.begins == !ended)
                    return true;
            return false;
        });
    }
    // Waits until the conversion of one of `names` has begun.
    void WaitForAny(const std::vector<std::string>& names)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
            for (const Entry& entry : log_)
                if (entry.begins && std::find(names.begin(), names.end(), entry.name) != names.end())
                    return true;
            return false;
        });
    }
    std::vector<Entry> Log()
    {
        std::lock_guard lock(mutex_);
        return log_;
    }

    BatchConverter Converter()
    {
        return [this](const FileToConvert& file) {
            const std::string path(file.path);
            const std::string name = path.substr(path.rfind('/') + 1);
            {
                std::unique_lock lock(mutex_);
                log_.push_back({true, name});
                changed_.notify_all();
                changed_.wait(lock, [&] { return held_.count(name) == 0; });
            }
            auto result = std::make_unique<ReadFile>();
            const int fd = openat(file.folderFd, file.name, O_RDONLY | O_CLOEXEC);
            result->opened = fd >= 0;
            char buffer[4096];
            for (ssize_t got; fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0;)
                result->bytes.append(buffer, static_cast<size_t>(got));
            if (fd >= 0)
                close(fd);
            std::lock_guard lock(mutex_);
            log_.push_back({false, name});
            changed_.notify_all();
            return std::unique_ptr<FileResult>(std::move(result));
        };
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> held_;
    std::vector<Entry> log_;
};

// Lets every held file go when it leaves scope: declared after the batch's thread, so that a test
// that fails early does not leave that thread waiting.
struct ReleaseAllOnExit {
    HeldFiles& held;
    ~ReleaseAllOnExit() { held.ReleaseAll(); }
};
