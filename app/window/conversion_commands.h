#pragma once
// The main window's conversion commands: the buttons' clicks, Esc, a drop and the command line
// run the conversion workflow, which works the window's lists, status lines and dialogs through
// WindowEnvironment. A batch runs on the workflow's worker; a timer here shows its progress.

#include <QObject>
#include <QTimer>
#include <string>
#include <vector>

#include "app/window/window_environment.h"
#include "app/workflow/conversion_workflow.h"

class MainWindow;

class ConversionCommands final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConversionCommands)

public:
    // Connects the single and batch buttons, Esc and drops of `window`, whose child it becomes.
    // `convert` turns one file into its rows on the batch's threads, `converters` of them;
    // batches keep the cache `cacheFile` when one is named (ConversionWorkflow).
    explicit ConversionCommands(MainWindow* window, FileConverter convert = ConvertFile,
                                int converters = AvailableCores(), std::string cacheFile = {});

    // Empties both lists, then converts `paths` as one batch, in their order: a folder is
    // walked as by the batch button, anything else converted as a file. Paths are file-system
    // bytes. Nothing happens while a batch runs.
    void ConvertPaths(const std::vector<std::string>& paths);
    bool BatchRunning() const { return workflow_.BatchRunning(); }

private:
    WindowEnvironment environment_;
    ConversionWorkflow workflow_;
    QTimer progressTimer_;
};
