#pragma once
// What the window's benchmarks share: a batch through the window's commands, run to its last
// painted row, and the process's resident memory.

#include <QCoreApplication>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/window/conversion_commands.h"

// The resident memory of this process in kilobytes (VmRSS), or -1 where /proc does not say.
inline long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// Starts a batch over `paths` as a drop does and handles the window's events until the batch is
// over and its last rows are painted.
inline void RunBatchToLastRow(ConversionCommands& commands, const std::vector<std::string>& paths)
{
    commands.ConvertPaths(paths);
    while (commands.BatchRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();  // the last rows' paint
}
