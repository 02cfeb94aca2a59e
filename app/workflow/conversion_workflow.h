#pragma once
// What the two buttons do: the single button converts one metainfo file picked in the open-file
// dialog, the batch button every "*.torrent" file in a picked folder and all its subfolders, and
// ConvertPaths a list of files and folders handed to the tool. Each file adds a row to both
// result lists.
//
// A batch runs on the batch engine's own thread (BackgroundBatch); the window's thread shows what
// it did with ShowBatchProgress, called often while the batch runs (the environment is told when
// it starts and ends) and once more when the batch's thread wakes it at the end. Everything else,
// and every call into the environment, happens on the window's thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/workflow/batch_cache.h"
#include "app/workflow/converted_file.h"
#include "app/workflow/workflow_environment.h"
#include "batch/background_batch.h"

inline constexpr std::string_view kTorrentFileFilter = "种子文件(*.torrent)|*.torrent";
inline constexpr std::string_view kBatchWarning =
    "如果种子较多，或文件夹文件较多，搜索时间可能会减慢。请耐心等待一小会！";
inline constexpr std::string_view kFolderBrowserTitle =
    "请选择BT文件搜在的磁盘或文件夹。软件会自动搜索并转换所有BT文件！";
inline constexpr std::string_view kSearchingFolderLabel = "正在搜索目录： ";
inline constexpr std::string_view kConvertingFileLabel = "正在转换BT： ";
inline constexpr std::string_view kFinishedLabel = "正在转换BT： 结束";
inline constexpr std::string_view kStoppedLabel = "正在转换BT： 已停止";
inline constexpr std::string_view kUnreadableFolderLabel = "无法读取文件夹： ";

class ConversionWorkflow final {
public:
    // The torrent library's host heap must be registered before the first click. `convert`
    // turns one file into its rows on the batch's threads (ConvertFile unless a test says else),
    // `converters` of them. With a `cacheFile` (BatchCacheFile), batches keep their files' facts
    // there and read through it (ConvertThroughCache); `convert` then serves only when no cache
    // can be had, and for the single button.
    explicit ConversionWorkflow(WorkflowEnvironment& environment, FileConverter convert = ConvertFile,
                                int converters = AvailableCores(), std::string cacheFile = {});
    // Waits for a batch's files in hand.
    ~ConversionWorkflow();
    ConversionWorkflow(const ConversionWorkflow&) = delete;
    ConversionWorkflow& operator=(const ConversionWorkflow&) = delete;

    // The single button: empties both lists, then converts the file picked in the open-file dialog.
    // Does nothing while a batch runs.
    void OnSingleConversionClick();
    // The batch button: empties both lists, warns, then starts a batch over the picked folder. While a
    // batch runs, the button reads "停止" and the click stops it.
    void OnBatchConversionClick();
    // Empties both lists, then starts one batch over `paths` in their order: a folder is walked
    // as by the batch button, a file named as an archive that reads as one gives a row per
    // "*.torrent" member (ConvertArchive), anything else is converted as a file, whatever its
    // name. Does nothing while a batch runs, or without a path.
    void ConvertPaths(const std::vector<std::string>& paths);

    // The batch stops after the file in hand; the rows so far stay and the file status line says
    // "正在转换BT： 已停止" once the worker has stopped. Nothing happens without a batch.
    void StopBatch();
    [[nodiscard]] bool BatchRunning() const { return batch_ != nullptr; }
    // Shows what the worker did since the last call: labels and rows, in the order of the walk.
    // At the batch's end, also the last label texts, and the environment hears the batch ended.
    void ShowBatchProgress();
    // Shows the batch's progress as it comes until it has ended: for callers without an event
    // loop.
    void FinishBatch();

private:
    void StartBatch(std::vector<BatchInput> inputs);
    void Show(BatchEvent& event);

    WorkflowEnvironment& environment_;
    FileConverter convert_;
    const int converters_;
    std::unique_ptr<BatchCache> cache_;  // before batch_: a batch uses it until it is gone
    std::unique_ptr<BackgroundBatch> batch_;
    std::vector<BatchEvent> events_;  // kept between calls: its buffer is reused
};
