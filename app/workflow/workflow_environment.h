#pragma once
// What the conversion workflow needs from the window: the two result lists, the two status
// labels, the message box, the two dialogs, and the batch's state. The Qt window implements it;
// tests implement it with plain containers. Every call but WakeFromWorker comes on the window's
// thread.
//
// Texts are byte strings: the tool's own texts are UTF-8, paths are file-system bytes, torrent
// names are the bytes of the metainfo file (UTF-8 or a legacy Chinese code page). Each text
// says which it is, so that the implementation decodes it the right way.

#include <cstdint>
#include <string>
#include <string_view>

enum class ResultList {
    Files,  // the upper list: column 0 the path of each metainfo file
    Links,  // the lower list: the path, the torrent's name, the magnet link
};

// What the bytes of a text are.
enum class TextOrigin {
    Path,  // a file-system path
    Text,  // the tool's own text (UTF-8), or a text read from a torrent (a name, a link)
};

enum class StatusLine {
    Folder,  // the folder status line: the folder being searched
    File,    // the file status line: the file being converted
};

// What a row of the Links list keeps beside its cells; every text is UTF-8.
struct LinkRowDetails {
    std::string_view fullLink;  // for the full-link copy commands
    std::string_view problem;   // why the file did not load cleanly, one sentence; empty otherwise
    int64_t size = 0;           // bytes of content; 0 when unknown
    bool failed = false;        // counts as failed (CountsAsConverted, report/file_report.h)
    bool isPrivate = false;     // a private torrent: its own trackers only
    // A member of an archive: the bytes of the archive's path at the start of the row's path
    // ("ARCHIVE!/MEMBER"), which is no path of the file system; 0 for a file.
    uint32_t archivePathSize = 0;
};

class WorkflowEnvironment {
public:
    virtual ~WorkflowEnvironment() = default;

    // The list is empty and no row is selected.
    virtual void DeleteAllRows(ResultList list) = 0;
    // Adds a row of empty cells after the last one: its 0-based index, -1 when none was added.
    virtual int AppendRow(ResultList list) = 0;
    // Nothing happens for a row that does not exist.
    virtual void SetCell(ResultList list, int row, int column, std::string_view text, TextOrigin origin) = 0;
    // Keeps with a row of the Links list what its cells do not show. Nothing happens for a row
    // that does not exist.
    virtual void SetRowDetails(int linkRow, const LinkRowDetails& details) = 0;
    // Shows the tool's text followed by a path (which may be empty).
    virtual void SetStatusText(StatusLine line, std::string_view text, std::string_view path) = 0;
    // A folder of the batch (ending in "/") could not be opened or listed: the summary line
    // counts it. The folders told are forgotten when the Links list is emptied.
    virtual void FolderUnreadable(std::string_view path) = 0;

    // The message box (caption "信息：", OK only, modal); returns when the user closes it.
    virtual void ShowMessageBox(std::string_view text) = 0;
    // The folder browser with its title: the chosen folder's path, empty when cancelled.
    virtual std::string BrowseForFolder(std::string_view title) = 0;
    // The open-file dialog set to open a file with the filter
    // "description|pattern"; it offers the path confirmed last time as the file name. True and
    // the chosen path when the user confirmed.
    virtual bool ShowOpenFileDialog(std::string_view filter, std::string& chosenPath) = 0;

    // A batch has started (true) or ended (false). While it runs, the batch button reads "停止",
    // the single button is disabled, and the window calls the workflow's ShowBatchProgress often (about
    // 30 times a second) to show the batch's labels and rows.
    virtual void SetBatchRunning(bool running) = 0;
    // The labels and rows of one round of a batch's progress are set: the window may show them
    // now (texts set more than once in the round are seen only as last set).
    virtual void ProgressRoundDone() = 0;
    // Called on the batch's worker thread when the batch has ended: the window calls the
    // workflow's ShowBatchProgress soon, on its own thread. Must be safe on any thread.
    virtual void WakeFromWorker() = 0;
};
