#pragma once
// The main window's conversion commands: the buttons' clicks, Esc, a drop and the command line
// run the conversion workflow, which works the window's lists, labels and dialogs through
// WindowEnvironment. A batch runs on the workflow's worker; a timer shows its progress.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/workflow/conversion_workflow.h"
#include "app/workflow/workflow_environment.h"

class MainWindow;

class WindowEnvironment final : public WorkflowEnvironment {
public:
    // `showProgress` shows the batch's progress; the environment calls it on the window's
    // thread while a batch runs.
    WindowEnvironment(MainWindow& window, std::function<void()> showProgress);

    void DeleteAllRows(ResultList list) override;
    int AppendRow(ResultList list) override;
    void SetCell(ResultList list, int row, int column, std::string_view text, TextOrigin origin) override;
    void SetRowDetails(int linkRow, std::string_view fullLink, std::string_view problem) override;
    void SetLabelText(StatusLabel label, std::string_view text, std::string_view path) override;
    void ShowMessageBox(std::string_view text) override;
    std::string BrowseForFolder(std::string_view title) override;
    bool ShowOpenFileDialog(std::string_view filter, std::string& chosenPath) override;
    void SetBatchRunning(bool running) override;
    void ProgressRoundDone() override;
    void WakeFromWorker() override;

private:
    // The text of the bytes decoded last, so that text shown again is decoded once and shared.
    struct LastDecoded {
        const QString& Get(std::string_view bytes, TextOrigin origin);
        std::string bytes;
        TextOrigin origin = TextOrigin::Text;
        QString text;
    };

    MainWindow& window_;
    // Every file's path appears in both lists and in the label; the label's text before the path
    // is the same for every file.
    LastDecoded lastPath_;
    LastDecoded lastLabelText_;
    // The labels' texts as last set in this round, shown at its end: a batch sets them for
    // every file, and only the last of a round can be seen.
    struct PendingLabel {
        std::string text, path;
        bool changed = false;
    };
    PendingLabel pendingLabels_[2];
    std::function<void()> showProgress_;
    QTimer progressTimer_;  // also the context in which the worker's wake-up runs
};

class ConversionCommands final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConversionCommands)

public:
    // Connects 超级按钮1, 超级按钮2, Esc and drops of `window`, whose child it becomes.
    // `convert` turns one file into its rows on the batch's worker, with `converters` threads.
    explicit ConversionCommands(MainWindow* window, FileConverter convert = ConvertFile,
                                int converters = DefaultConverters());

    // Empties both lists, then converts `paths` as one batch, in their order: a folder is
    // walked as by 超级按钮2, anything else converted as a file. Paths are file-system bytes.
    // Nothing happens while a batch runs.
    void ConvertPaths(const std::vector<std::string>& paths);
    bool BatchRunning() const { return workflow_.BatchRunning(); }

private:
    WindowEnvironment environment_;
    ConversionWorkflow workflow_;
};
