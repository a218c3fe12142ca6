// Catalogue browser figures: Go! on a large catalogue (time and memory held by
// the query), start-up to the shown main window, and full repaints of a
// 1920 x 1080 grid at each picture size.
//
//   bench_catalogue [PHOTOS=100000] [FOLDER=/tmp/marvisto-bench-N] [first]
// The catalogue is generated once per folder and reused by later runs.
// "first" repeats only the first paint at 40 px, for a profiler.

#include "app/mainform.h"
#include "app/thumbgrid.h"
#include "bench/catalogue_gen.h"
#include "platform/jpeg.h"
#include "platform/ui.h"

#include <QApplication>
#include <QTimer>
#include <QEventLoop>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <thread>
#include <time.h>
#include <vector>

namespace {

double ms(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

double cpuMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The best wall time of several tries, and the processor time that try took;
// on a busy machine the least processor time of any try says more, and the
// GUI thread's own share of it is the path no other core can shorten.
struct Timing {
    double wall = 1e9, cpu = 0, leastCpu = 1e9, leastGuiCpu = 1e9;
    template <class F> void measure(F &&f)
    {
        const double c0 = cpuMs(), g0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        QElapsedTimer t;
        t.start();
        f();
        const double w = ms(t);
        const double c = cpuMs() - c0;
        leastCpu = std::min(leastCpu, c);
        leastGuiCpu = std::min(leastGuiCpu, cpuMs(CLOCK_THREAD_CPUTIME_ID) - g0);
        if (w < wall) {
            wall = w;
            cpu = c;
        }
    }
};

// The thumbnails of the grid's first screen, as stored.
std::vector<QByteArray> screenThumbnails(mv::TmainForm &form, int cells)
{
    mv::db::Query &q = form.catalog().QVListF;
    std::vector<int> rows;
    for (int k = 0; k < cells && k < int(form.catalog().thumbs().size()); ++k)
        if (q.locate(QStringLiteral("id"), form.catalog().thumbs()[std::size_t(k)].id))
            rows.push_back(q.recNo());
    std::vector<QByteArray> out(rows.size());
    q.bytesOfRows(q.fieldIndex(QStringLiteral("SmallPhoto")), rows,
                  [&](std::size_t i, const char *data, int size) { out[i] = QByteArray(data, size); });
    return out;
}

// libjpeg alone on those thumbnails, the floor under the first paint: one
// decoder per thread decoding half of them each, or all on one thread.
Timing decodeAll(const std::vector<QByteArray> &thumbs, unsigned threads)
{
    auto part = [&](std::size_t from, std::size_t to) {
        mv::jpeg::Decoder decoder;
        for (std::size_t i = from; i < to; ++i)
            decoder.decode(thumbs[i]);
    };
    Timing t;
    for (int i = 0; i < 10; ++i)
        t.measure([&] {
            std::vector<std::thread> pool;
            const std::size_t n = thumbs.size();
            for (unsigned k = 1; k < threads; ++k)
                pool.emplace_back(part, n * k / threads, n * (k + 1) / threads);
            part(0, n / threads);
            for (auto &th : pool)
                th.join();
        });
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int photos = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/tmp/marvisto-bench-%1/").arg(photos);
    if (!QFile::exists(folder + "/PhotoList.mdb")) {
        std::printf("generating %d photos in %s ...\n", photos, qPrintable(folder));
        QElapsedTimer g;
        g.start();
        if (!mv::bench::generateCatalogue(folder, QStringLiteral(MARVISTO_DIST_DIR), photos))
            return 1;
        std::printf("  generated in %.1f s\n", ms(g) / 1000);
    }
    const QString dir = QDir(folder).absolutePath() + '/';
    const bool firstOnly = argc > 3 && QByteArray(argv[3]) == "first";

    // Start-up: construct, show, open the catalogue, first paint.
    double startup = 1e9;
    for (int i = 0; i < (firstOnly ? 0 : 3); ++i) {
        QElapsedTimer t;
        t.start();
        mv::TmainForm form(dir);
        form.resize(1920, 1200);
        form.show();
        form.openCatalogue();
        QApplication::processEvents();
        form.repaint();
        startup = std::min(startup, ms(t));
    }

    mv::TmainForm form(dir);
    form.resize(1920, 1200);
    form.show();
    form.openCatalogue();
    QApplication::processEvents();

    // Go! with no filter.
    double go = 1e9;
    std::size_t held = 0;
    for (int i = 0; i < 5; ++i) {
        form.catalog().QVListF.close();
        form.catalog().thumbs().clear();
        form.catalog().thumbs().shrink_to_fit();
        malloc_trim(0);
        const std::size_t before = mallinfo2().uordblks;
        QElapsedTimer t;
        t.start();
        form.ActSelectListExecute();
        go = std::min(go, ms(t));
        held = mallinfo2().uordblks - before;
    }
    std::printf("photos %d\n", form.catalog().QVListF.recordCount());
    std::printf("%-44s %10.1f ms   goal %s\n", "Go! (no filter)", go, photos >= 1000000 ? "<= 1000" : "<= 100 (100,000 photos)");
    std::printf("%-44s %10.1f MB   goal <= 16 (100,000 photos)\n", "query result held in memory", double(held) / 1e6);
    std::printf("%-44s %10.1f ms   goal <= 500 (100,000 photos)\n", "start-up to the shown main window", startup);

    // Full repaints of a 1920 x 1080 grid.
    mv::ThumbGrid *grid = form.DrawGrid1;
    grid->setFixedSize(1920 + grid->verticalScrollBar()->sizeHint().width(), 1080);
    QApplication::processEvents();
    if (firstOnly) {
        form.setPictureSize(40);
        form.ActRefreshListExecute();
        Timing first;
        for (int i = 0; i < 200; ++i) {
            grid->clearCache();
            first.measure([&] { grid->viewport()->repaint(); });
        }
        std::printf("first paint at 40 px: best %.1f ms (cpu %.1f); least cpu %.1f, of it the GUI thread %.1f\n",
                    first.wall, first.cpu, first.leastCpu, first.leastGuiCpu);
        return 0;
    }
    // The machine is shared: each figure is the best of several tries, with
    // the processor time of all threads beside the wall time of the best.
    for (int size : {40, 60, 100}) {
        form.setPictureSize(size);
        form.ActRefreshListExecute();
        Timing first;
        for (int i = 0; i < 3; ++i) {
            grid->verticalScrollBar()->setValue(0);
            grid->clearCache();
            first.measure([&] { grid->viewport()->repaint(); });
        }
        Timing warm;
        for (int i = 0; i < 10; ++i)
            warm.measure([&] { grid->viewport()->repaint(); });
        // Idle time warms the next screen up; then a page down paints from the cache.
        Timing pageDown;
        for (int i = 0; i < 5; ++i) {
            QEventLoop idle; // sleeps between events, as the program's loop does
            QTimer::singleShot(1500, &idle, &QEventLoop::quit);
            idle.exec();
            grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() + grid->viewport()->height());
            pageDown.measure([&] { grid->viewport()->repaint(); });
        }
        grid->verticalScrollBar()->setValue(0);
        const int cells = grid->columnCount() * (grid->viewport()->height() / (size + 1) + 1);
        std::printf("repaint 1920x1080 at %3d px (%4d cells)  first %6.1f ms (cpu %6.1f), cached %5.1f ms, "
                    "page down after idle %5.1f ms (cpu %5.1f)   goal <= 16%s\n",
                    size, cells, first.wall, first.cpu, warm.wall, pageDown.wall, pageDown.cpu,
                    size == 40 ? ", first <= 35" : "");
        std::printf("%44s least cpu: first %.1f ms (GUI thread %.1f), page down %.1f ms\n", "", first.leastCpu,
                    first.leastGuiCpu, pageDown.leastCpu);
    }

    // The floor under the first paint at 40 px: libjpeg alone on its thumbnails.
    form.setPictureSize(40);
    form.ActRefreshListExecute();
    const int cells40 = grid->columnCount() * (grid->viewport()->height() / 41 + 1);
    const std::vector<QByteArray> thumbs = screenThumbnails(form, cells40);
    const Timing one = decodeAll(thumbs, 1), two = decodeAll(thumbs, 2);
    Timing fresh;
    for (int i = 0; i < 10; ++i)
        fresh.measure([&] {
            for (const QByteArray &b : thumbs)
                mv::jpeg::decode(b);
        });
    std::printf("floor: libjpeg alone on the %zu thumbnails of the first screen at 40 px: one core %.1f ms "
                "(cpu %.1f, %.1f us each), two cores %.1f ms (cpu %.1f); a fresh decoder and picture each, "
                "one core %.1f ms (cpu %.1f)\n",
                thumbs.size(), one.wall, one.leastCpu,
                1000 * one.leastCpu / double(std::max<std::size_t>(1, thumbs.size())), two.wall, two.leastCpu,
                fresh.wall, fresh.leastCpu);
    return 0;
}
