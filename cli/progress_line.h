#pragma once
// The progress line on standard error: files done, files per second and the folder being
// searched, redrawn in place. Shown only when standard error is a terminal, and only once a
// batch has run for half a second, so short runs and redirected runs never see it.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

class ProgressLine final {
public:
    // `terminal` is false when standard error is no terminal: the line then never shows.
    explicit ProgressLine(bool terminal);

    void SetFolder(const std::string& folder) { folder_ = folder; }
    void FileDone() { ++filesDone_; }
    // Redraws the line when it is due (at most ten times a second).
    void Update();
    // Takes the line off the screen, before other text is written there.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;

    bool terminal_;
    bool shown_ = false;
    Clock::time_point start_;
    Clock::time_point lastDrawn_;
    uint64_t filesDone_ = 0;
    std::string folder_;
};

// The text of the line for a terminal `width` columns wide: never wider, control characters
// shown as "?", a long folder cut at its start.
std::string ProgressText(uint64_t filesDone, double seconds, const std::string& folder, size_t width);
