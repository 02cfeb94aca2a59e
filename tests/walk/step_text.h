#pragma once
// One step of the walk as a line of text, so that tests compare whole walks as lists of lines.

#include <string>

#include "walk/torrent_walk.h"

// "+folder/" entered, "file", "=folder/" its files done, "!folder/ errno" unreadable,
// "~folder/" a kernel folder passed over.
inline std::string StepText(const WalkStep& step)
{
    switch (step.kind) {
    case WalkStep::Kind::FolderEntered:
        return "+" + step.path;
    case WalkStep::Kind::FolderFilesDone:
        return "=" + step.path;
    case WalkStep::Kind::FolderUnreadable:
        return "!" + step.path + " " + std::to_string(step.error);
    case WalkStep::Kind::KernelFolderSkipped:
        return "~" + step.path;
    case WalkStep::Kind::File:
        break;
    }
    return step.path;
}
