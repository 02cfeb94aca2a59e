#pragma once
// The steps of a whole batch, one at a time: each input's walk, or the input itself as one file.

#include <memory>
#include <optional>

#include "batch/batch_input.h"
#include "walk/torrent_walk.h"

class BatchSteps final {
public:
    // With `passOverSpecialFiles`, a FIFO, socket or device given as a Path input gives no step
    // (the walk passes them over too; opening a FIFO would wait for a writer). Without it, it
    // is a file step like any other, and the converter says why it is no torrent.
    // `takesFile` picks the files of the walks by name.
    BatchSteps(InputSource inputs, bool passOverSpecialFiles, FileNameRule takesFile = IsTorrentFileName);

    // The next step; false when every input is done. A file given as an input is a File step
    // without a folder: its name is its whole path, relative to the working directory.
    // `given` is the kind of the input whose File step this is, Folder for a step of a walk.
    // When it throws std::bad_alloc, the next call makes the same step again.
    bool Next(WalkStep& step, BatchInput::Kind& given);

private:
    // Turns a Path or Listed input into a walk (walk_ set) or a file step; false when it gives nothing.
    bool Start(const BatchInput& input, WalkStep& step);
    // Makes `step` the File step of an input that is no folder.
    static void FileStep(const BatchInput& input, WalkStep& step);

    InputSource inputs_;
    const bool passOverSpecialFiles_;
    const FileNameRule takesFile_;
    std::optional<BatchInput> pending_;  // taken from the source, not yet started
    std::optional<TorrentWalk> walk_;
    // Every walk of the batch shares these: a folder given twice, or inside another one given,
    // is walked once.
    EnteredFolders entered_;
};
