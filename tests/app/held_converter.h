#pragma once
// A file converter for a batch's worker that holds the worker in one file until the test lets
// it go, so that a stop, a click or a close arrives while that file is in hand.

#include <atomic>
#include <future>
#include <string>

#include "app/workflow/converted_file.h"

class HeldConverter final {
public:
    // `heldFile` counts from 1; 0 holds none.
    explicit HeldConverter(int heldFile) : heldFile_(heldFile) {}
    FileConverter Converter()
    {
        return [this](const FileToConvert& file) {
            if (++converted_ == heldFile_) {
                inHand_.set_value();
                released_.wait();
            }
            return ConvertFile(file);
        };
    }
    void WaitUntilInHand() { inHand_.get_future().wait(); }
    // Lets the worker go on; once is enough, more do nothing.
    void Release()
    {
        if (!releasedOnce_.exchange(true))
            release_.set_value();
    }

private:
    const int heldFile_;
    std::atomic<int> converted_{0};
    std::promise<void> inHand_, release_;
    std::shared_future<void> released_ = release_.get_future().share();
    std::atomic<bool> releasedOnce_{false};
};

// Lets a held worker go when it leaves scope. Declared after the workflow that owns the worker,
// so that a test that fails early does not leave the workflow's end waiting for it.
struct ReleaseOnExit {
    HeldConverter& held;
    ~ReleaseOnExit() { held.Release(); }
};
