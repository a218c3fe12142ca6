// Viewer figures on a 24-megapixel photo (6000 x 4000), each beside its
// anchor measured in the same run:
//   open to the first paint, and the step to the next photo  vs  one full libjpeg decode
//   the step after a look of 0.3 s (the neighbours still decoding) and
//   after a dwell of one second (the neighbours decoded meanwhile)
//   open of a photo with restart markers                     vs  one decode of that file
//   a repaint of the surface at fit level                      vs  16 ms
//   the save (encode, thumbnail, both posts)                   vs  one libjpeg encode
// and, for the open of a photo with restart markers, what no decode on this
// machine goes below: entropy decoding alone of that file, a copy of the
// picture's bytes into fresh and into touched memory.
//
//   bench_viewer [ROUNDS=3]
// Figures are medians over the rounds; beside the ratios, the same ratio of
// each side's best round.

#include "catalog/catalog.h"
#include "platform/files.h"
#include "platform/jpeg.h"
#include "platform/ui.h"
#include "viewer/formimage.h"
#include "bench/pictures.h"
#include "bench/viewer_stand_ins.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <time.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace mv;
using bench::Grid;
using bench::Yes;

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Processor time of the calling thread: on a shared machine the wall time of
// a step also holds the time other programs had the cores.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Processor time of all threads: with the decoding threads' share.
double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The least disturbed round: on a shared machine others take the cores at
// random moments, and a figure and its anchor each at their best compare
// what the work itself costs.
double best(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }


// A camera-like picture: smooth shading with fine texture, so the JPEG is
// about as large and as slow to code as a real photo.
Bitmap photo(int w, int h, unsigned seed)
{
    Bitmap b(w, h);
    unsigned s = seed;
    for (int y = 0; y < h; ++y) {
        uint8_t *row = b.row(y);
        for (int x = 0; x < w; ++x) {
            s = s * 1103515245u + 12345u;
            const int n = int((s >> 16) & 15);
            row[3 * x] = uint8_t((x * 200 / w + n) & 255);
            row[3 * x + 1] = uint8_t((y * 200 / h + n) & 255);
            row[3 * x + 2] = uint8_t(((x + y) * 120 / (w + h) + 60 + n) & 255);
        }
    }
    return b;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    Yes yes;
    ui::setDelegate(&yes);

    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    for (const char *t : {"FL.mdd", "FB.mdd"})
        files::copyOver(QStringLiteral(MARVISTO_DIST_DIR "/") + t, folder + t);
    Catalog cat(folder);
    cat.openAtStartup();

    const int W = 6000, H = 4000;
    std::vector<QByteArray> jpegs;
    auto store = [&](qint64 id, const QByteArray &bytes) {
        db::Query l(&cat.ADOConnection1, db::CursorType::Dynamic);
        l.setSql(sql::kEmptyRecordForInsert);
        l.open();
        l.append();
        l.setValue("id", id);
        l.setValue("Base", cat.currentBaseId());
        l.setValue("Date", "2024:01:01 12:00:00");
        l.setValue("Rank", 0);
        l.post();
        db::Query p(&cat.ADOConnection2, db::CursorType::Dynamic);
        p.setSql(sql::kEmptyPhoto);
        p.open();
        p.append();
        p.setValue("Id", id);
        p.setValue("Photo", bytes);
        p.post();
    };
    for (int id = 1; id <= 8; ++id) {
        jpegs.push_back(jpeg::encode(photo(W, H, unsigned(id)), 90));
        store(id, jpegs.back());
    }
    // A camera-style file with a restart marker after every MCU row, outside
    // the grid of eight.
    const qint64 restartId = 9;
    const QByteArray restartJpeg = jpeg::encode(photo(W, H, 9u), 90, 1);
    store(restartId, restartJpeg);
    std::printf("photo %d x %d, JPEG %.1f MB\n", W, H, jpegs[0].size() / 1e6);

    std::vector<double> decodeCpu, dwellStepCpu, restartDecodeCpu, restartOpenCpu, restartOpenAllCpu;
    std::vector<double> build; // the window, before the open is timed
    std::vector<double> decode, open, step, shortStep, dwellStep, paint, encode, save, post, restartDecode, restartOpen;
    std::vector<double> entropy, freshCopy, warmCopy, bareFresh, bareTouched, sideBySide;
    const std::size_t pictureBytes = std::size_t(Bitmap::strideFor(W)) * H;
    const std::vector<uint8_t> copySource(pictureBytes, 7);
    std::vector<uint8_t> warm(pictureBytes, 0), warm2(pictureBytes, 0);
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        double c0 = threadCpuMs();
        t.start();
        Bitmap decoded = jpeg::decode(jpegs[0]);
        decode.push_back(ms(t));
        decodeCpu.push_back(threadCpuMs() - c0);
        decoded = Bitmap();

        Grid grid;
        t.restart();
        TFormImage v(cat, grid);
        build.push_back(ms(t));
        v.mouseState = PointerState::Opening;
        v.photoId = 1;
        v.resize(1920, 1080);
        t.restart();
        v.show(); // loads before it returns
        QCoreApplication::processEvents(); // the window is exposed and painted
        open.push_back(ms(t));

        t.restart();
        v.ActNextExecute();
        QCoreApplication::processEvents();
        step.push_back(ms(t));

        // The user looks at the photo for a moment, then steps on. The event
        // loop sleeps meanwhile, as the program's does: a loop that polls for
        // events would hold a core the neighbours' decodes need.
        auto dwellFor = [](int ms) {
            QEventLoop dwell;
            QTimer::singleShot(ms, &dwell, &QEventLoop::quit);
            dwell.exec();
        };
        // A quick look: the neighbours' decodes began 0.1 s after the photo
        // showed and are still running.
        dwellFor(300);
        t.restart();
        v.ActNextExecute();
        QCoreApplication::processEvents();
        shortStep.push_back(ms(t));

        dwellFor(1000);
        c0 = threadCpuMs();
        t.restart();
        v.ActNextExecute();
        QCoreApplication::processEvents();
        dwellStep.push_back(ms(t));
        dwellStepCpu.push_back(threadCpuMs() - c0);

        std::vector<double> p;
        for (int i = 0; i < 15; ++i) {
            t.restart();
            v.Image1->repaint();
            p.push_back(ms(t));
        }
        paint.push_back(median(p));

        t.restart();
        const QByteArray e = jpeg::encode(v.working, 90);
        encode.push_back(ms(t));

        v.imageModifiedFlag = true;
        t.restart();
        v.SaveIfChanged();
        save.push_back(ms(t));
        v.close();
        QCoreApplication::processEvents();
        // The neighbours' decodes the viewer started run on to their end;
        // the figures below are taken on idle cores.
        QThread::msleep(400);

        c0 = threadCpuMs();
        t.restart();
        decoded = jpeg::decode(restartJpeg);
        restartDecode.push_back(ms(t));
        restartDecodeCpu.push_back(threadCpuMs() - c0);
        decoded = Bitmap();
        bareFresh.push_back(bench::plainDecodeMs(restartJpeg));
        bareTouched.push_back(bench::plainDecodeMs(restartJpeg, warm.data()));
        {
            // The same decode on both cores at once, each into its own
            // touched memory: what two cores of this machine give together.
            double other = 0;
            std::thread second([&] { other = bench::plainDecodeMs(restartJpeg, warm2.data()); });
            const double mine = bench::plainDecodeMs(restartJpeg, warm.data());
            second.join();
            sideBySide.push_back(std::max(mine, other));
        }
        {
            TFormImage r(cat, grid);
            r.mouseState = PointerState::Opening;
            r.photoId = restartId;
            r.resize(1920, 1080);
            c0 = threadCpuMs();
            const double all0 = processCpuMs();
            t.restart();
            r.show();
            QCoreApplication::processEvents();
            restartOpen.push_back(ms(t));
            restartOpenCpu.push_back(threadCpuMs() - c0);
            restartOpenAllCpu.push_back(processCpuMs() - all0);
            r.close();
            QCoreApplication::processEvents();
        }

        entropy.push_back(bench::entropyDecodeMs(restartJpeg));
        t.restart();
        {
            const auto fresh = std::make_unique_for_overwrite<uint8_t[]>(pictureBytes);
            std::memcpy(fresh.get(), copySource.data(), pictureBytes);
            freshCopy.push_back(ms(t));
        }
        t.restart();
        std::memcpy(warm.data(), copySource.data(), pictureBytes);
        warmCopy.push_back(ms(t));

        // What the database alone costs for the same bytes.
        t.restart();
        db::Query q(&cat.ADOConnection2, db::CursorType::Dynamic);
        q.setSql(sql::photo(8));
        q.open();
        q.edit();
        q.setValue("Photo", e);
        q.post();
        post.push_back(ms(t));
    }
    const double d = median(decode), o = median(open), s = median(step), pa = median(paint), en = median(encode),
                 sv = median(save);
    std::printf("libjpeg decode          %8.1f ms\n", d);
    std::printf("open to first paint     %8.1f ms   %.2f x decode (limit 1.20; best rounds %.2f)\n", o, o / d,
                best(open) / best(decode));
    std::printf("  before it, building the viewer's window %.1f ms (the first in the process %.1f ms)\n", median(build),
                build.front());
    std::printf("step to next photo      %8.1f ms   %.2f x decode (limit 1.20; best rounds %.2f)\n", s, s / d,
                best(step) / best(decode));
    const double ds = median(dwellStep), rd = median(restartDecode), ro = median(restartOpen);
    std::printf("step after 0.3 s dwell  %8.1f ms   %.2f x decode (best rounds %.2f)\n", median(shortStep),
                median(shortStep) / d, best(shortStep) / best(decode));
    std::printf("step after 1 s dwell    %8.1f ms   %.2f x decode (goal 0.15)\n", ds, ds / d);
    std::printf("  processor time of the viewer's thread: step after dwell %.1f ms, decode %.1f ms, %.2f x\n",
                median(dwellStepCpu), median(decodeCpu), median(dwellStepCpu) / median(decodeCpu));
    std::printf("libjpeg decode, restart markers %8.1f ms\n", rd);
    std::printf("open, restart markers   %8.1f ms   %.2f x its decode (goal 0.60; best rounds %.2f)\n", ro, ro / rd,
                best(restartOpen) / best(restartDecode));
    // On an idle machine the open lasts about as long as the viewer's thread
    // works (the other band ends no later); this holds when others load it.
    std::printf("  processor time: open, restart markers: viewer's thread %.1f ms, all threads %.1f ms; its decode "
                "%.1f ms; viewer's thread %.2f x decode\n",
                median(restartOpenCpu), median(restartOpenAllCpu), median(restartDecodeCpu),
                median(restartOpenCpu) / median(restartDecodeCpu));
    std::printf("  libjpeg alone on one core, into memory fresh from malloc %.1f ms, into touched memory %.1f ms\n",
                median(bareFresh), median(bareTouched));
    // Two halves of one decode cannot end sooner than half of what two whole
    // decodes side by side take.
    const double pair = median(sideBySide) / median(bareTouched);
    std::printf("  floor of two bands: two decodes side by side take %.2f x one alone, so two halves end at %.2f x "
                "one decode at best\n",
                pair, pair / 2);
    std::printf("  floor: entropy decoding alone %.1f ms (%.2f x its decode); copy of %.0f MB into fresh memory "
                "%.1f ms, into touched memory %.1f ms\n",
                median(entropy), median(entropy) / rd, pictureBytes / 1e6, median(freshCopy), median(warmCopy));
    std::printf("repaint at fit level    %8.2f ms   (limit 16 ms)\n", pa);
    std::printf("libjpeg encode q90      %8.1f ms\n", en);
    std::printf("save                    %8.1f ms   %.2f x encode (limit 1.50)\n", sv, sv / en);
    std::printf("  of which the database post of the photo alone: %.1f ms\n", median(post));
    return 0;
}
