/*
 * Builds and draws the progress line. The batch calls Update as it goes, and Update throttles
 * itself against the start and last-draw times. When a redraw is due, it measures the terminal
 * through standard error, formats the counts with ProgressText and overwrites the current line.
 * Clear erases the line only if something was drawn.
 */
#include "cli/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr auto kFirstShown = std::chrono::milliseconds(500);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

// Asks the terminal behind standard error for its columns, and falls back to 80 when the query
// fails or reports zero columns.
size_t TerminalWidth()
{
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

bool IsUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string ProgressText(uint64_t filesDone, double seconds, const std::string& folder, size_t width)
{
    const double rate = seconds > 0 ? static_cast<double>(filesDone) / seconds : 0;
    std::string text =
        std::to_string(filesDone) + " files, " + std::to_string(static_cast<uint64_t>(rate)) + " files/s";
    if (!folder.empty())
        text += ", searching ";
    // Columns are counted as bytes: a multi-byte character then takes less than it is given.
    const size_t room = width > text.size() + 1 ? width - text.size() - 1 : 0;
    std::string shownFolder = folder;
    if (shownFolder.size() > room) {
        // Keeps the last room - 3 bytes behind "...", moved forward past continuation bytes so the
        // kept part starts on a character; with room 3 or less nothing is kept. Example: 1200
        // files in 4 s on 80 columns give a 35-byte prefix and room 44, so a 60-byte folder keeps
        // its last 41 bytes.
        size_t cut = shownFolder.size() - (room > 3 ? room - 3 : 0);
        while (cut < shownFolder.size() && IsUtf8Continuation(shownFolder[cut]))
            ++cut;
        shownFolder = (room > 3 ? "..." : "") + shownFolder.substr(cut);
    }
    for (char& c : shownFolder)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    text += shownFolder;
    if (text.size() >= width)
        text.resize(width > 0 ? width - 1 : 0);
    return text;
}

ProgressLine::ProgressLine(bool terminal) : terminal_(terminal), start_(Clock::now()), lastDrawn_(start_)
{
}

void ProgressLine::Update()
{
    if (!terminal_)
        return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < kFirstShown || now - lastDrawn_ < kRedrawEvery)
        return;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const std::string text = ProgressText(filesDone_, seconds, folder_, TerminalWidth());
    std::fprintf(stderr, "\r%s\033[K", text.c_str());
    shown_ = true;
    lastDrawn_ = now;
}

void ProgressLine::Clear()
{
    if (!shown_)
        return;
    std::fputs("\r\033[K", stderr);
    shown_ = false;
}
