#include "app/workflow/conversion_workflow.h"

#include "app/workflow/converted_file.h"

ConversionWorkflow::ConversionWorkflow(WorkflowEnvironment& environment, FileConverter convert, int converters)
    : environment_(environment), convert_(std::move(convert)), converters_(converters)
{
}

ConversionWorkflow::~ConversionWorkflow() = default;

void ConversionWorkflow::OnSingleConversionClick()
{
    if (BatchRunning())
        return;
    environment_.DeleteAllRows(ResultList::Files);
    environment_.DeleteAllRows(ResultList::Links);
    std::string path;
    if (!environment_.ShowOpenFileDialog(kTorrentFileFilter, path) || path.empty())
        return;
    AppendRows(environment_, convert_(path));
    HandFreedMemoryBack();
}

void ConversionWorkflow::OnBatchConversionClick()
{
    if (BatchRunning()) {
        StopBatch();
        return;
    }
    environment_.DeleteAllRows(ResultList::Links);
    environment_.DeleteAllRows(ResultList::Files);
    environment_.ShowMessageBox(kBatchWarning);
    std::string folder = environment_.BrowseForFolder(kFolderBrowserTitle);
    if (folder.empty())
        return;
    StartBatch({{std::move(folder), BatchItem::Kind::Folder}});
}

void ConversionWorkflow::ConvertPaths(const std::vector<std::string>& paths)
{
    if (BatchRunning())
        return;
    std::vector<BatchItem> items;
    for (const std::string& path : paths)
        if (!path.empty())
            items.push_back({path, BatchItem::Kind::Any});
    if (items.empty())
        return;
    environment_.DeleteAllRows(ResultList::Files);
    environment_.DeleteAllRows(ResultList::Links);
    StartBatch(std::move(items));
}

void ConversionWorkflow::StartBatch(std::vector<BatchItem> items)
{
    environment_.SetBatchRunning(true);
    batch_ = std::make_unique<BatchRun>(
        std::move(items), convert_, [this] { environment_.WakeFromWorker(); }, converters_);
}

void ConversionWorkflow::StopBatch()
{
    if (batch_ != nullptr)
        batch_->RequestStop();
}

void ConversionWorkflow::ShowBatchProgress()
{
    if (batch_ == nullptr)
        return;
    events_.clear();
    batch_->TakeEvents(events_);
    for (BatchEvent& event : events_)
        Show(event);
    if (batch_ != nullptr)
        batch_->GiveBack(events_);
    events_.clear();
    environment_.ProgressRoundDone();
}

void ConversionWorkflow::FinishBatch()
{
    while (batch_ != nullptr) {
        batch_->WaitForEvents();
        ShowBatchProgress();
    }
}

void ConversionWorkflow::Show(BatchEvent& event)
{
    switch (event.kind) {
    case BatchEvent::Kind::FolderEntered:
        environment_.SetStatusText(StatusLine::Folder, kSearchingFolderLabel, event.path);
        break;
    case BatchEvent::Kind::FolderFilesDone:
        environment_.SetStatusText(StatusLine::Folder, kFinishedLabel, {});
        environment_.SetStatusText(StatusLine::File, kFinishedLabel, {});
        break;
    case BatchEvent::Kind::FileBegun:
        environment_.SetStatusText(StatusLine::File, kConvertingFileLabel, event.path);
        break;
    case BatchEvent::Kind::FileConverted:
        AppendRows(environment_, event.converted);
        break;
    case BatchEvent::Kind::Stopped:
        environment_.SetStatusText(StatusLine::File, kStoppedLabel, {});
        [[fallthrough]];
    case BatchEvent::Kind::Ended:
        batch_.reset();  // the worker has queued its last event: it ends at once
        environment_.SetBatchRunning(false);
        break;
    }
}
