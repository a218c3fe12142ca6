// Memory over long sessions: 500 viewer open/close cycles (with a step to the
// next photo each time) on 8-megapixel photos, and 500 Go! runs on a
// catalogue of 20,000 photos. Prints the resident set size and the heap in
// use after a warm-up and at the end; both stay flat when nothing leaks.
//
//   bench_memory [CYCLES=500] [PHOTOS=20000]

#include "app/mainform.h"
#include "bench/catalogue_gen.h"
#include "catalog/catalog.h"
#include "platform/jpeg.h"
#include "platform/ui.h"
#include "viewer/formimage.h"
#include "bench/viewer_stand_ins.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

using namespace mv;
using bench::Grid;
using bench::Yes;

namespace {


struct Memory {
    double rssMb = 0, heapMb = 0;
};

// Freed heap is handed back first, so what remains is what is still held.
Memory now()
{
    QCoreApplication::processEvents();
    malloc_trim(0);
    Memory m;
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    m.rssMb = double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
    m.heapMb = double(mallinfo2().uordblks) / 1e6;
    return m;
}

// Runs `cycle` `cycles` times; prints memory after the first tenth (caches
// and pools warmed up) and at the end.
template <class F>
void measure(const char *name, int cycles, F cycle)
{
    const int warm = std::max(1, cycles / 10);
    for (int i = 0; i < warm; ++i)
        cycle();
    const Memory a = now();
    for (int i = warm; i < cycles; ++i)
        cycle();
    const Memory b = now();
    std::printf("%-30s after %3d: RSS %7.1f MB heap %7.1f MB   after %3d: RSS %7.1f MB heap %7.1f MB   "
                "growth per cycle %6.1f KB RSS, %6.1f KB heap\n",
                name, warm, a.rssMb, a.heapMb, cycles, b.rssMb, b.heapMb, (b.rssMb - a.rssMb) * 1000 / (cycles - warm),
                (b.heapMb - a.heapMb) * 1000 / (cycles - warm));
}

Bitmap picture(int w, int h, unsigned seed)
{
    Bitmap b(w, h);
    unsigned s = seed;
    for (int y = 0; y < h; ++y) {
        uint8_t *row = b.row(y);
        for (int x = 0; x < w * 3; ++x) {
            s = s * 1103515245u + 12345u;
            row[x] = uint8_t((x / 3 * 200 / w + y * 50 / h + ((s >> 16) & 15)) & 255);
        }
    }
    return b;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int cycles = argc > 1 ? std::max(20, std::atoi(argv[1])) : 500;
    const int photos = argc > 2 ? std::max(8, std::atoi(argv[2])) : 20000;
    Yes yes;
    ui::setDelegate(&yes);

    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    if (!bench::generateCatalogue(folder, QStringLiteral(MARVISTO_DIST_DIR), photos))
        return 1;
    {
        // Full images for the first 8 entries, which the viewer steps through.
        db::Connection base(db::connectionText(folder + "PhotoBase1.mdb"));
        base.open();
        for (int id = 1; id <= 8; ++id) {
            db::Query p(&base, db::CursorType::Dynamic);
            p.setSql(sql::kEmptyPhoto);
            p.open();
            p.append();
            p.setValue("Id", id);
            p.setValue("Photo", jpeg::encode(picture(3456, 2304, unsigned(id)), 90));
            p.post();
        }
    }
    std::printf("%d cycles; catalogue of %d photos, viewer on 3456 x 2304 photos\n", cycles, photos);

    {
        Catalog cat(folder);
        cat.openAtStartup();
        Grid grid;
        int k = 0;
        measure("viewer open, step, close", cycles, [&] {
            grid.col = k % 7;
            TFormImage v(cat, grid);
            v.mouseState = PointerState::Opening;
            v.photoId = k % 7 + 1;
            v.resize(1280, 800);
            v.show();
            QCoreApplication::processEvents();
            v.ActNextExecute();
            QCoreApplication::processEvents();
            v.close();
            ++k;
        });
    }
    {
        TmainForm form(folder);
        form.resize(1280, 800);
        form.show();
        form.openCatalogue();
        QCoreApplication::processEvents();
        measure("Go! (no filter)", cycles, [&] {
            form.ActSelectListExecute();
            QCoreApplication::processEvents();
        });
    }
    return 0;
}
