#include "app/workflow/conversion_workflow.h"

#include "app/workflow/converted_file.h"
#include "walk/file_search.h"

namespace {

std::string Joined(std::string_view head, std::string_view tail)
{
    std::string text;
    text.reserve(head.size() + tail.size());
    text.append(head).append(tail);
    return text;
}

const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

}  // namespace

std::string MagnetLink(const char* infoHash)
{
    return Joined(kMagnetLinkPrefix, TextOrEmpty(infoHash));
}

void ConversionWorkflow::OnSingleConversionClick()
{
    environment_.DeleteAllRows(ResultList::Files);
    environment_.DeleteAllRows(ResultList::Links);
    std::string path;
    if (!environment_.ShowOpenFileDialog(kTorrentFileFilter, path) || path.empty())
        return;
    AppendRows(environment_, ConvertFile(path));
}

void ConversionWorkflow::OnBatchConversionClick()
{
    environment_.DeleteAllRows(ResultList::Links);
    environment_.DeleteAllRows(ResultList::Files);
    environment_.ShowMessageBox(kBatchWarning);
    std::string folder = environment_.BrowseForFolder(kFolderBrowserTitle);
    if (folder.empty())
        return;
    FolderWalk walk;
    (void)ScanFolder(folder, walk);  // a walk ended by closing the window leaves nothing to do
}

bool ConversionWorkflow::ScanFolder(std::string& folder, FolderWalk& walk)
{
    if (folder.empty())
        return true;
    if (folder.back() != '/')
        folder.push_back('/');  // the root, "/", keeps its one separator

    SearchHandle search(walk);
    std::string fileName = search.FindFirst(Joined(folder, "*.torrent"), SearchKind::Files);
    environment_.SetLabelText(StatusLabel::Folder, kSearchingFolderLabel, folder);
    if (!environment_.KeepWindowAlive())
        return false;
    while (!fileName.empty()) {
        const std::string path = Joined(folder, fileName);
        environment_.SetLabelText(StatusLabel::File, kConvertingFileLabel, path);
        ConvertTorrentFile(path);
        if (!environment_.KeepWindowAlive())
            return false;
        fileName = search.FindNext();
    }

    // The folder search of a readable folder begins with ".": the files here are done.
    std::string folderName = search.FindFirst(Joined(folder, "*.*"), SearchKind::Folders);
    if (folderName == ".") {
        environment_.SetLabelText(StatusLabel::Folder, kFinishedLabel, {});
        environment_.SetLabelText(StatusLabel::File, kFinishedLabel, {});
    }
    while (!folderName.empty()) {
        if (folderName.front() != '.') {  // ".", ".." and hidden folders are not entered
            std::string subfolder = Joined(folder, folderName);
            if (!ScanFolder(subfolder, walk))
                return false;
        }
        folderName = search.FindNext();
    }
    search.Close();
    return true;
}

void ConversionWorkflow::ConvertTorrentFile(const std::string& path)
{
    if (path.empty())
        return;
    AppendRows(environment_, ConvertFile(path));
}
