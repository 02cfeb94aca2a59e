/*
 * Turns a stream of batch inputs into a stream of walk steps, holding at most one input at a time.
 * Next takes an input from the source into pending_ only when no walk has steps left. It then
 * walks a Folder input, makes a standard-input entry one File step, and hands a Path or Listed
 * input to Start. Start either sets walk_, so the loop drains it on its next pass, or fills a File
 * step. Every walk shares entered_, so no folder is walked twice in a batch.
 */
#include "batch/batch_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <utility>

InputSource InputsFrom(std::vector<BatchInput> inputs)
{
    // The lambda owns the moved list and its index and is mutable so `next` advances; each input
    // is moved out once, and every call after the last returns false.
    return [inputs = std::move(inputs), next = size_t{0}](BatchInput& input) mutable {
        if (next == inputs.size())
            return false;
        input = std::move(inputs[next++]);
        return true;
    };
}

BatchSteps::BatchSteps(InputSource inputs, bool passOverSpecialFiles, FileNameRule takesFile)
    : inputs_(std::move(inputs)), passOverSpecialFiles_(passOverSpecialFiles), takesFile_(takesFile)
{
}

bool BatchSteps::Next(WalkStep& step, BatchInput::Kind& given)
{
    // Folder is what a walk's steps report; only a step made from the input itself overwrites it.
    given = BatchInput::Kind::Folder;
    for (;;) {
        if (walk_.has_value() && walk_->Next(step))
            return true;
        walk_.reset();
        if (!pending_.has_value()) {
            BatchInput input;
            if (!inputs_ || !inputs_(input))
                return false;
            // The input stays in pending_ until it has been started, so a bad_alloc while building
            // its walk leaves it to be started again by the next call.
            pending_ = std::move(input);
        }
        bool gives = false;
        if (pending_->kind == BatchInput::Kind::Folder) {
            walk_.emplace(pending_->path, takesFile_);
            walk_->ShareEnteredFolders(entered_);
        } else if (pending_->kind == BatchInput::Kind::StandardInput) {
            FileStep(*pending_, step);
            gives = true;
            given = pending_->kind;
        } else if (Start(*pending_, step)) {
            gives = true;
            given = pending_->kind;
        }
        // Cleared only after the input has become a walk or a step, which keeps the retry rule.
        pending_.reset();
        if (gives)
            return true;
    }
}

bool BatchSteps::Start(const BatchInput& input, WalkStep& step)
{
    // One open tells a folder from anything else; O_DIRECTORY never opens a FIFO, so this
    // cannot wait for a writer.
    const int fd = open(input.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On success the walk takes the descriptor; if building it throws, the walk never took it, so
    // it is closed here before rethrowing.
    if (fd >= 0) {
        try {
            walk_.emplace(input.path, fd, 0, takesFile_);
            walk_->ShareEnteredFolders(entered_);
        } catch (const std::bad_alloc&) {
            close(fd);
            throw;
        }
        // False because the steps come from walk_ on the loop's next pass.
        return false;
    }
    // Saved before stat can overwrite errno; the walk is given this error.
    const int openError = errno;
    struct stat status {};
    // ENOTDIR without passing over special files needs no stat, since anything that is no folder
    // becomes a file step. Any other error, such as EACCES, may still be a folder that could not
    // be opened.
    const bool found = (openError != ENOTDIR || passOverSpecialFiles_) && stat(input.path.c_str(), &status) == 0;
    if (found && S_ISDIR(status.st_mode)) {
        walk_.emplace(input.path, -1, openError, takesFile_);  // a folder that cannot be opened
        walk_->ShareEnteredFolders(entered_);
        return false;
    }
    if (passOverSpecialFiles_ && found && !S_ISREG(status.st_mode))
        return false;
    // A file, or nothing there: the converter says why it does not load.
    FileStep(input, step);
    return true;
}

void BatchSteps::FileStep(const BatchInput& input, WalkStep& step)
{
    // No folder and a name offset of 0 make the whole path the name, relative to the working
    // directory.
    step.path = input.path;
    step.kind = WalkStep::Kind::File;
    step.folder.reset();
    step.nameOffset = 0;
    step.error = 0;
}
