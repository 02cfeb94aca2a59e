/*
 * Stands in for the workflow's environment so that a test can run the workflow and then read what
 * it did. Both result lists are vectors of three-cell rows, picked by Rows, and the links list
 * keeps its details in linkDetails, row for row. Status lines end up in two labels and a history,
 * and the dialogs return answers set before the call. Deletions, cell writes, detail writes,
 * message boxes and dialog calls go to log in call order; appends, status text and batch state are
 * kept elsewhere. A row's cells and details are stored only once AppendRow has made that row.
 */
#pragma once
// The workflow's environment without widgets: lists and labels are plain containers, the
// dialogs answer what the test put in, and every call is logged in order.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/workflow/workflow_environment.h"

class FakeEnvironment final : public WorkflowEnvironment {
public:
    using Row = std::array<std::string, 3>;

    // Answers: the folder browser returns `folderAnswer`; the open-file dialog confirms
    // `fileAnswer`, or is cancelled when it holds no value.
    std::string folderAnswer;
    // When left without a value, the open-file dialog reports a cancel and leaves the caller's
    // path untouched.
    std::optional<std::string> fileAnswer;

    std::vector<Row> files, links;
    struct RowDetails {
        std::string fullLink, problem;
        int64_t size = 0;
        bool failed = false;
        uint32_t archivePathSize = 0;
    };
    std::vector<RowDetails> linkDetails;  // beside `links`, row for row
    std::vector<std::string> unreadableFolders;
    std::string folderLabel, fileLabel;
    std::vector<std::string> labelHistory;  // "folder:" or "file:" (the status line) and the text
    std::vector<std::string> log;           // the calls, in order
    bool listsEmptyAtMessageBox = false;
    std::vector<bool> batchRunningHistory;  // each SetBatchRunning
    bool batchRunning = false;

    void DeleteAllRows(ResultList list) override
    {
        // In the log, 1 names the files list and 2 the links list, so a test can compare the whole
        // call sequence as strings.
        log.emplace_back(list == ResultList::Files ? "DeleteAllRows 1" : "DeleteAllRows 2");
        Rows(list).clear();
        // Clearing the links also drops their details and the unreadable folders, so nothing from
        // an earlier batch outlives its rows.
        if (list == ResultList::Links) {
            linkDetails.clear();
            unreadableFolders.clear();
        }
    }
    int AppendRow(ResultList list) override
    {
        Rows(list).emplace_back();
        // Returns the new row's index: appending to a list of 2 rows gives 2.
        return static_cast<int>(Rows(list).size()) - 1;
    }
    void SetCell(ResultList list, int row, int column, std::string_view text, TextOrigin origin) override
    {
        log.push_back("SetCell " + std::string(list == ResultList::Files ? "1" : "2") + " column " +
                      std::to_string(column) + (origin == TextOrigin::Path ? " path" : " text"));
        // A row out of range is still logged but not written; a column outside 0 to 2 throws from
        // at.
        if (row >= 0 && row < static_cast<int>(Rows(list).size()))
            Rows(list)[row].at(column) = text;
    }
    void SetRowDetails(int linkRow, const LinkRowDetails& details) override
    {
        log.emplace_back("SetRowDetails 2");
        if (linkRow < 0 || linkRow >= static_cast<int>(links.size()))
            return;
        // Grows to the links' length on each call, so details written for row 5 of 6 leave rows 0
        // to 4 default until they are set.
        linkDetails.resize(links.size());
        linkDetails[linkRow] = {std::string(details.fullLink), std::string(details.problem), details.size,
                                details.failed, details.archivePathSize};
    }
    void SetStatusText(StatusLine line, std::string_view text, std::string_view path) override
    {
        // The label shows the text with the path joined straight after it, and the history keeps
        // each value prefixed with its line.
        const std::string shown = std::string(text) + std::string(path);
        (line == StatusLine::Folder ? folderLabel : fileLabel) = shown;
        labelHistory.push_back((line == StatusLine::Folder ? "folder:" : "file:") + shown);
    }
    void FolderUnreadable(std::string_view path) override { unreadableFolders.emplace_back(path); }
    void ShowMessageBox(std::string_view text) override
    {
        log.push_back("MessageBox " + std::string(text));
        // Records whether both lists were already empty when the box appeared, so a test can check
        // that clearing came first.
        listsEmptyAtMessageBox = files.empty() && links.empty();
    }
    std::string BrowseForFolder(std::string_view title) override
    {
        log.push_back("BrowseForFolder " + std::string(title));
        return folderAnswer;
    }
    bool ShowOpenFileDialog(std::string_view filter, std::string& chosenPath) override
    {
        log.push_back("OpenFileDialog " + std::string(filter));
        if (!fileAnswer)
            return false;
        chosenPath = *fileAnswer;
        return true;
    }
    void SetBatchRunning(bool running) override
    {
        batchRunning = running;
        batchRunningHistory.push_back(running);
    }
    void ProgressRoundDone() override {}
    void WakeFromWorker() override {}  // the tests wait with FinishBatch

private:
    std::vector<Row>& Rows(ResultList list) { return list == ResultList::Files ? files : links; }
};
