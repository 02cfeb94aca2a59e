#pragma once
// The workflow's environment on the main window: its lists, status lines, message box and
// dialogs. It knows nothing of the workflow: what the workflow asks of the window comes in
// through WorkflowEnvironment, and what the window's owner must do for a running batch (show its
// progress on a timer, wake up at its end) goes out as signals.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <string>
#include <string_view>

#include "app/workflow/workflow_environment.h"

class MainWindow;

class WindowEnvironment final : public QObject, public WorkflowEnvironment {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowEnvironment)

public:
    explicit WindowEnvironment(MainWindow& window, QObject* parent = nullptr);

    void DeleteAllRows(ResultList list) override;
    int AppendRow(ResultList list) override;
    void SetCell(ResultList list, int row, int column, std::string_view text, TextOrigin origin) override;
    void SetRowDetails(int linkRow, const LinkRowDetails& details) override;
    void SetStatusText(StatusLine line, std::string_view text, std::string_view path) override;
    void FolderUnreadable(std::string_view path) override;
    void ShowMessageBox(std::string_view text) override;
    std::string BrowseForFolder(std::string_view title) override;
    bool ShowOpenFileDialog(std::string_view filter, std::string& chosenPath) override;
    void SetBatchRunning(bool running) override;
    void ProgressRoundDone() override;
    void WakeFromWorker() override;

signals:
    // A batch has started (true) or ended (false): while it runs, its progress is to be shown
    // often.
    void BatchRunningChanged(bool running);
    // The batch's worker has ended: its last progress is to be shown. Arrives on the window's
    // thread.
    void WorkerEnded();

private:
    // The text of the bytes decoded last, so that text shown again is decoded once and shared.
    struct LastDecoded {
        const QString& Get(std::string_view bytes, TextOrigin origin);
        std::string bytes;
        TextOrigin origin = TextOrigin::Text;
        QString text;
    };

    MainWindow& window_;
    // Every file's path appears in both lists and in the status line; the status line's text
    // before the path is the same for every file.
    LastDecoded lastPath_;
    LastDecoded lastStatusText_;
    // The status lines' texts as last set in this round, shown at its end: a batch sets them
    // for every file, and only the last of a round can be seen.
    struct PendingStatus {
        std::string text, path;
        bool changed = false;
    };
    PendingStatus pendingStatus_[2];
    // When a running batch's new rows last reached the lists, which show them less often than
    // the status lines change: each time costs a layout and a repaint of scroll bars and summary.
    QElapsedTimer rowsShown_;
};
