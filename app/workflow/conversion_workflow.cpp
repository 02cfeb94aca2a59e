#include "app/workflow/conversion_workflow.h"

#include "app/workflow/archive_rows.h"
#include "app/workflow/load_problem.h"
#include "batch/machine.h"
#include "bencode/file_bytes.h"
#include "catalog/catalog_sink.h"
#include "torrent/links/magnet_link.h"
#include "torrent/outcome/load_failure.h"
#include "walk/name_order.h"

namespace {

// A file's rows as the batch's threads hand them over, with what they tell the cache.
struct ConvertedRows final : CatalogNote {
    ConvertedRows() = default;
    explicit ConvertedRows(ConvertedFile file) : converted(std::move(file)) {}
    ConvertedFile converted;
};

// Keeps the cache as the batch's files come, and sets it aside after the batch if it failed.
class CacheSink final : public CatalogSink {
public:
    CacheSink(BatchSink& queue, BatchCache& cache) : CatalogSink(queue, *cache.Current()), cache_(cache) {}
    void Finish(BatchEnd end) override
    {
        CatalogSink::Finish(end);
        cache_.AfterBatch();
    }

private:
    BatchCache& cache_;
};

// The rows of an archive's members, and of its damage.
struct ArchiveRows final : FileResult {
    explicit ArchiveRows(std::vector<ConvertedFile> files) : rows(std::move(files)) {}
    std::vector<ConvertedFile> rows;
};

// The rows of a file whose conversion ran out of memory before it had any.
ConvertedFile OutOfMemoryRows(std::string path)
{
    ConvertedFile converted;
    converted.path = std::move(path);
    converted.link = converted.fullLink = kBtihPrefix;
    converted.problem = LoadProblem({LoadFailure::OutOfMemory});
    converted.outOfMemory = true;
    converted.failed = true;
    return converted;
}

}  // namespace

ConversionWorkflow::ConversionWorkflow(WorkflowEnvironment& environment, FileConverter convert, int converters,
                                       std::string cacheFile)
    : environment_(environment), convert_(std::move(convert)), converters_(converters),
      cache_(cacheFile.empty() ? nullptr : std::make_unique<BatchCache>(std::move(cacheFile)))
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
    ReturnFreedMemory();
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
    StartBatch({{std::move(folder), BatchInput::Kind::Folder}});
}

void ConversionWorkflow::ConvertPaths(const std::vector<std::string>& paths)
{
    if (BatchRunning())
        return;
    std::vector<BatchInput> inputs;
    for (const std::string& path : paths)
        if (!path.empty())
            inputs.push_back({path, BatchInput::Kind::Path});
    if (inputs.empty())
        return;
    environment_.DeleteAllRows(ResultList::Files);
    environment_.DeleteAllRows(ResultList::Links);
    StartBatch(std::move(inputs));
}

void ConversionWorkflow::StartBatch(std::vector<BatchInput> inputs)
{
    BatchOptions options;
    options.threads = converters_;
    options.largestFileRead = kMaxFileSize;
    options.passOverSpecialFiles = true;  // opening a FIFO would hold the batch until a writer comes
    environment_.SetBatchRunning(true);
    BatchRelayMaker keepCache;
    if (cache_ != nullptr)  // opened on the batch's thread: the window does not wait for the disk
        keepCache = [cache = cache_.get()](BatchSink& queue) -> std::unique_ptr<BatchRelay> {
            return cache->Open() != nullptr ? std::make_unique<CacheSink>(queue, *cache) : nullptr;
        };
    batch_ = std::make_unique<BackgroundBatch>(
        InputsFrom(std::move(inputs)),
        [convert = convert_, cache = cache_.get()](const FileToConvert& file) -> std::unique_ptr<FileResult> {
            // Only a file given by its path has an archive's name: a folder's walk takes
            // "*.torrent" files alone. Its members are not kept in the cache.
            if (IsArchiveFileName(file.name))
                if (std::optional<std::vector<ConvertedFile>> members = ConvertArchive(file))
                    return std::make_unique<ArchiveRows>(std::move(*members));
            auto rows = std::make_unique<ConvertedRows>();
            Catalog* catalog = cache != nullptr ? cache->Current() : nullptr;
            rows->converted = catalog != nullptr ? ConvertThroughCache(file, *catalog, *rows) : convert(file);
            if (rows->converted.outOfMemory)
                throw std::bad_alloc();  // the batch tries it again alone, or hands back null
            return rows;
        },
        options, [this] { environment_.WakeFromWorker(); }, std::move(keepCache));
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
    if (batch_ != nullptr) {
        batch_->GiveBack(events_);
        events_.clear();
    } else {
        // The batch has ended: its last rows' conversions, freed here, go back to the system
        // too (the batch's thread handed back what it had freed before it ended).
        std::vector<BatchEvent>().swap(events_);
        ReturnFreedMemory();
    }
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
    case BatchEvent::Kind::FileBegunAndDone:
        environment_.SetStatusText(StatusLine::File, kConvertingFileLabel, event.path);
        [[fallthrough]];
    case BatchEvent::Kind::FileDone:
        if (const auto* archive = dynamic_cast<const ArchiveRows*>(event.result.get())) {
            for (const ConvertedFile& member : archive->rows)
                AppendRows(environment_, member);
            break;
        }
        if (event.result != nullptr) {
            AppendRows(environment_, static_cast<const ConvertedRows&>(*event.result).converted);
            break;
        }
        try {  // the conversion ran out of memory, even alone
            AppendRows(environment_, OutOfMemoryRows(std::move(event.path)));
        } catch (const std::bad_alloc&) {
            // not even its rows' texts can be made; the batch goes on
        }
        break;
    case BatchEvent::Kind::FolderUnreadable:
        // Told, as the command line tells it: its files are left out.
        environment_.SetStatusText(StatusLine::Folder, kUnreadableFolderLabel, event.path);
        environment_.FolderUnreadable(event.path);
        break;
    case BatchEvent::Kind::KernelFolderSkipped:
        break;  // the folder status line showed the folder; it yields nothing
    case BatchEvent::Kind::Stopped:
        environment_.SetStatusText(StatusLine::File, kStoppedLabel, {});
        [[fallthrough]];
    case BatchEvent::Kind::Ended:
        batch_.reset();  // the worker has queued its last event: it ends at once
        environment_.SetBatchRunning(false);
        break;
    }
}
