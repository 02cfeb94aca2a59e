// The find bar on a million rows, offscreen, in one run: for needles of each kind, the time from
// the last keystroke to the filtered lists painted (and the search alone), and the resident
// memory of the rows without a filter and with one that keeps every row.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_find [rows] [repeats]
//
// The rows are made here, a few hundred thousand different names (Latin words in mixed case,
// Chinese words, a few accented names), paths in 1,000 folders, a link each with its own hash
// and a full link with a tracker: what a batch over a big collection gives the lists, without
// converting a million files first.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/lists/list_view.h"
#include "app/rows/row_filter.h"
#include "app/toolkit/text_label.h"
#include "app/window/find_bar.h"
#include "app/window/main_window.h"
#include "bench/window_batch.h"

namespace {

uint64_t Mixed(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27U)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31U);
}

std::string Hex40(int row)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint64_t part = 0; hex.size() < 40; ++part) {
        uint64_t bits = Mixed(uint64_t(row) * 3 + part);
        for (int i = 0; i < 16 && hex.size() < 40; ++i, bits >>= 4U)
            hex.push_back(kDigits[bits & 15U]);
    }
    return hex;
}

const char* const kWords[] = {"Ubuntu",      "Season", "BluRay",     "Complete", "Collection", "Linux", "Debian",
                              "Album",       "Live",   "Remastered", "HDTV",     "WEB-DL",     "x264",  "FLAC",
                              "Documentary", "Anime",  "Music",      "Archive",  "Backup",     "Photos"};
const char* const kChinese[] = {"电影", "纪录片", "音乐", "合集", "高清", "动画", "中文字幕", "教程", "软件", "相册"};
const char* const kAccented[] = {"Amélie", "Café Society", "Größe", "Ελληνικά", "Русский"};

std::string NameOf(int row)
{
    const uint64_t bits = Mixed(uint64_t(row));
    std::string name;
    if (bits % 100 == 0)
        name = kAccented[(bits >> 8U) % std::size(kAccented)];
    else if (bits % 3 == 0)
        name =
            std::string(kChinese[(bits >> 8U) % std::size(kChinese)]) + kChinese[(bits >> 16U) % std::size(kChinese)];
    else
        name = std::string(kWords[(bits >> 8U) % std::size(kWords)]) + "." + kWords[(bits >> 16U) % std::size(kWords)];
    return name + "." + std::to_string(row % 300000);
}

void Fill(MainWindow& window, int rows)
{
    ListView* files = window.FileList();
    ListView* links = window.LinkList();
    for (int row = 0; row < rows; ++row) {
        const std::string name = NameOf(row);
        const std::string path = "/srv/torrents/disc" + std::to_string(row % 1000) + "/" + name + ".torrent";
        const std::string link = "magnet:?xt=urn:btih:" + Hex40(row);
        const std::string full = link + "&dn=" + std::to_string(row) + "&tr=udp%3A%2F%2Ftracker.example.org%3A6969";
        files->SetCellBytes(files->AppendRow(), 0, path);
        const int at = links->AppendRow();
        links->SetCellBytes(at, 0, path);
        links->SetCellBytes(at, 2, link);
        links->SetCellBytes(at, 1, name);
        links->SetRowDetails(at, {full, {}, 1000, false, false});
    }
    QCoreApplication::processEvents();
}

// Sets the text but its last character without timing it, then types that character: the time
// until the lists are filtered and painted.
double Keystroke(FindBar& bar, const QString& needle)
{
    bar.TextBox()->setText(needle.chopped(1));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    // A key event with the character's text, as an input method delivers a Chinese character.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, needle.right(1));
    QCoreApplication::sendEvent(bar.TextBox(), &press);
    QCoreApplication::processEvents();  // the search, posted by the keystroke
    QCoreApplication::processEvents();  // the lists' repaint
    return double(clock.nsecsElapsed()) / 1e6;
}

double CpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The search alone, in wall time; `cpu`: the processor time of all its threads.
double SearchAlone(const RowTable& rows, const QString& needle, size_t& found, double& cpu)
{
    const double cpuBefore = CpuMs();
    QElapsedTimer clock;
    clock.start();
    const TextSearch search(needle.toCaseFolded().toUtf8().toStdString(), [](std::string_view text) {
        return QString::fromUtf8(text.data(), qsizetype(text.size())).toCaseFolded().toUtf8().toStdString();
    });
    found = MatchingRows(rows, search).size();
    cpu = CpuMs() - cpuBefore;
    return double(clock.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
    QApplication application(argc, argv);
    MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "the window was not exposed\n");
    window.activateWindow();

    const long start = ResidentKilobytes();
    QElapsedTimer fillClock;
    fillClock.start();
    Fill(window, rows);
    const long filled = ResidentKilobytes();
    std::printf("%d rows filled in %.1f s; %zu texts in the store\n", rows, double(fillClock.elapsed()) / 1e3,
                window.LinkList()->Rows().TextCount());

    FindBar& bar = *window.Finder();
    window.OpenFindBar();
    QCoreApplication::processEvents();
    struct Needle {
        const char* kind;
        QString text;
    };
    const Needle needles[] = {
        {"rare: part of one hash", QString::fromStdString(Hex40(rows / 3 * 2).substr(7, 10))},
        {"rare: mixed case word", QStringLiteral("gRÖßE")},
        {"path part", QStringLiteral("disc421/")},
        {"common: a word", QStringLiteral("bluray")},
        {"Chinese", QStringLiteral("中文字幕")},
        {"one letter", QStringLiteral("e")},
        {"every row", QStringLiteral("magnet")},
        {"none", QStringLiteral("zqxj")},
    };
    std::printf("%-24s %-12s %9s %10s %10s %14s %8s\n", "needle", "text", "shown", "search ms", "(CPU ms)",
                "keystroke ms", "max ms");
    for (const Needle& needle : needles) {
        std::vector<double> keystrokes;
        std::vector<double> searches;
        std::vector<double> cpus;
        size_t found = 0;
        for (int i = 0; i < repeats; ++i) {
            keystrokes.push_back(Keystroke(bar, needle.text));
            double cpu = 0;
            searches.push_back(SearchAlone(window.LinkList()->Rows(), needle.text, found, cpu));
            cpus.push_back(cpu);
        }
        const auto shown = size_t(window.LinkList()->model()->rowCount());
        std::printf("%-24s %-12s %9zu %10.1f %10.1f %14.1f %8.1f\n", needle.kind, needle.text.toUtf8().constData(),
                    shown, Median(searches), Median(cpus), Median(keystrokes),
                    *std::max_element(keystrokes.begin(), keystrokes.end()));
        if (shown != found)
            std::printf("  the lists show %zu rows, the search alone found %zu\n", shown, found);
    }

    // Memory: the filter that keeps every row costs the most (its row numbers in both lists).
    bar.TextBox()->setText(QStringLiteral("magnet"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const long everyRow = ResidentKilobytes();
    const double rowsMb = double(filled - start) / 1024;
    std::printf("resident memory: %.1f MB at start, %.1f MB with the rows (%.1f MB for them, %.0f B/row)\n",
                double(start) / 1024, double(filled) / 1024, rowsMb, double(filled - start) * 1024 / rows);
    std::printf("  with a filter that keeps every row: %.1f MB, %+.1f MB (%+.1f%% of the rows')\n",
                double(everyRow) / 1024, double(everyRow - filled) / 1024,
                100.0 * double(everyRow - filled) / double(filled - start));
    bar.Close();
    QCoreApplication::processEvents();
    std::printf("  after the bar is closed: %.1f MB\n", double(ResidentKilobytes()) / 1024);
    return 0;
}
