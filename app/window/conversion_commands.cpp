#include "app/window/conversion_commands.h"

#include <QAbstractButton>

#include "app/toolkit/caption_button.h"
#include "app/window/main_window.h"

namespace {

// How often the window shows a running batch's rows and status lines: about 30 times a second.
constexpr int kProgressIntervalMs = 30;

}  // namespace

ConversionCommands::ConversionCommands(MainWindow* window, FileConverter convert, int converters, std::string cacheFile)
    : QObject(window), environment_(*window),
      workflow_(environment_, std::move(convert), converters, std::move(cacheFile))
{
    progressTimer_.setInterval(kProgressIntervalMs);
    connect(&progressTimer_, &QTimer::timeout, this, [this] { workflow_.ShowBatchProgress(); });
    connect(&environment_, &WindowEnvironment::BatchRunningChanged, this, [this](bool running) {
        if (running)
            progressTimer_.start();
        else
            progressTimer_.stop();
    });
    connect(&environment_, &WindowEnvironment::WorkerEnded, this, [this] { workflow_.ShowBatchProgress(); });

    connect(window->SingleButton(), &QAbstractButton::clicked, this, [this] { workflow_.OnSingleConversionClick(); });
    connect(window->BatchButton(), &QAbstractButton::clicked, this,
            [this] { workflow_.OnBatchConversionClick(); });  // 停止 while a batch runs
    connect(window, &MainWindow::StopRequested, this, [this] { workflow_.StopBatch(); });
    connect(window, &MainWindow::PathsDropped, this, [this](const QList<QByteArray>& paths) {
        std::vector<std::string> bytes;
        for (const QByteArray& path : paths)
            bytes.push_back(path.toStdString());
        ConvertPaths(bytes);
    });
    // The window is gone: the batch stops after the file in hand (the tool itself ends at once).
    connect(window, &MainWindow::EndRequested, this, [this] { workflow_.StopBatch(); });
}

void ConversionCommands::ConvertPaths(const std::vector<std::string>& paths)
{
    workflow_.ConvertPaths(paths);
}
