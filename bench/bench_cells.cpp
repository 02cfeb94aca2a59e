// What a row costs to show: the result list painting a row with a normal name, and with a name
// of a megabyte of lines, beside a plain QTreeView showing that same name uncapped (what the
// list cost before cells were capped).
//   bench_cells   (QT_QPA_PLATFORM=offscreen is set when no platform is given)
#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "app/lists/list_view.h"

namespace {

QString NormalName()
{
    return QStringLiteral("[字幕组] Some.Show.S01E01.1080p.WEB-DL.AAC2.0.H.264-GROUP.mkv");
}

QString MegabyteOfLines()
{
    QString name;
    while (name.size() < 1'000'000)
        name += QStringLiteral("第一行\n");
    return name;
}

ListView* LinkList(const QString& name)
{
    auto* list = new ListView(
        {{QStringLiteral("种子位置"), 100}, {QStringLiteral("名称"), 100}, {QStringLiteral("磁力链接地址"), 570}},
        ListView::Selection::WholeRow, nullptr);
    list->resize(672, 132);
    const int row = list->AppendRow();
    list->SetCell(row, 0, QStringLiteral("/home/user/下载/a.torrent"));
    list->SetCell(row, 1, name);
    list->SetCell(row, 2, QStringLiteral("magnet:?xt=urn:btih:cb8556ff088c9ac4130448ec9c9dcf017e864b04"));
    list->ShowNewRows();
    return list;
}

// One full repaint of the list's rows, as after a scroll or an exposure.
void Paint(QAbstractItemView& view, benchmark::State& state)
{
    for (auto _ : state) {
        const QPixmap shown = view.viewport()->grab();
        benchmark::DoNotOptimize(shown.cacheKey());
    }
}

void BM_ListRowNormalName(benchmark::State& state)
{
    ListView* list = LinkList(NormalName());
    Paint(*list, state);
    delete list;
}

// A single-line name of 1,024 characters: the most that any cell shows.
void BM_ListRowNameAtTheCap(benchmark::State& state)
{
    ListView* list = LinkList(QString(1024 / 4, QChar(0x7B2C)).repeated(4));
    Paint(*list, state);
    delete list;
}

void BM_ListRowMegabyteOfLines(benchmark::State& state)
{
    ListView* list = LinkList(MegabyteOfLines());
    Paint(*list, state);
    delete list;
}

void BM_UncappedTreeViewMegabyteOfLines(benchmark::State& state)
{
    QStandardItemModel model(1, 3);
    model.setItem(0, 1, new QStandardItem(MegabyteOfLines()));
    QTreeView view;
    view.setModel(&model);
    view.setUniformRowHeights(true);
    view.resize(672, 132);
    Paint(view, state);
}

}  // namespace

BENCHMARK(BM_ListRowNormalName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListRowNameAtTheCap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListRowMegabyteOfLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UncappedTreeViewMegabyteOfLines)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
