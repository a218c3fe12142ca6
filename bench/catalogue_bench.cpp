// Catalogue browser figures: Go! on a large catalogue (time and memory held by
// the query), start-up to the shown main window, and full repaints of a
// 1920 x 1080 grid at each picture size.
//
//   bench_catalogue [PHOTOS=100000] [FOLDER=/tmp/marvisto-bench-N]
// The catalogue is generated once per folder and reused by later runs.

#include "app/mainform.h"
#include "app/thumbgrid.h"
#include "bench/catalogue_gen.h"
#include "platform/ui.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <time.h>

namespace {

double ms(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The best wall time of several tries, and the processor time that try took.
struct Timing {
    double wall = 1e9, cpu = 0;
    template <class F> void measure(F &&f)
    {
        const double c0 = cpuMs();
        QElapsedTimer t;
        t.start();
        f();
        const double w = ms(t);
        if (w < wall) {
            wall = w;
            cpu = cpuMs() - c0;
        }
    }
};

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

    // Start-up: construct, show, open the catalogue, first paint.
    double startup = 1e9;
    for (int i = 0; i < 3; ++i) {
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
            QElapsedTimer idle;
            idle.start();
            while (idle.elapsed() < 1500)
                QApplication::processEvents();
            grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() + grid->viewport()->height());
            pageDown.measure([&] { grid->viewport()->repaint(); });
        }
        grid->verticalScrollBar()->setValue(0);
        const int cells = grid->columnCount() * (grid->viewport()->height() / (size + 1) + 1);
        std::printf("repaint 1920x1080 at %3d px (%4d cells)  first %6.1f ms (cpu %6.1f), cached %5.1f ms, "
                    "page down after idle %5.1f ms (cpu %5.1f)   goal <= 16%s\n",
                    size, cells, first.wall, first.cpu, warm.wall, pageDown.wall, pageDown.cpu,
                    size == 40 ? ", first <= 35" : "");
    }
    return 0;
}
