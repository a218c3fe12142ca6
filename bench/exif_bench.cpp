// ReadExif over the camera corpus: time per file, beside the time of a plain
// pass over the same bytes (a checksum of each file's first 4 KB) as anchor.
#include "import/exif.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Each round times repeats calls as one block and divides by repeats. The smallest per-call
// average over all rounds is kept. Here one call is a pass over every file, so main divides by the
// file count afterwards.
template <typename F>
double bestNanoseconds(int rounds, int repeats, F f)
{
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        for (int i = 0; i < repeats; ++i)
            f();
        const std::chrono::duration<double, std::nano> took = Clock::now() - start;
        best = std::min(best, took.count() / repeats);
    }
    return best;
}

} // namespace

int main()
{
    // Only .jpg files are read; a file that fails to open is skipped.
    const QString dir = QStringLiteral(MARVISTO_CORPUS_DIR "/");
    std::vector<QByteArray> files;
    for (const QString &name : QDir(dir).entryList({"*.jpg"}, QDir::Files)) {
        QFile f(dir + name);
        if (f.open(QIODevice::ReadOnly))
            files.push_back(f.readAll());
    }
    if (files.empty()) {
        std::fprintf(stderr, "no corpus files in %s\n", qPrintable(dir));
        return 1;
    }

    // Both passes add their results into sink, so the work has an observable result.
    std::size_t sink = 0;
    const double exif = bestNanoseconds(15, 200, [&] {
        for (const QByteArray &bytes : files) {
            QString date, summary;
            mv::ReadExif(bytes, date, summary);
            sink += std::size_t(date.size() + summary.size());
        }
    });
    const double scan = bestNanoseconds(15, 200, [&] {
        for (const QByteArray &bytes : files) {
            const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
            // At most the first 4096 bytes are summed; a shorter file is summed whole.
            const qsizetype n = std::min<qsizetype>(bytes.size(), 4096);
            unsigned sum = 0;
            for (qsizetype i = 0; i < n; ++i)
                sum += p[i];
            sink += sum;
        }
    });
    const double perFile = exif / double(files.size());
    std::printf("ReadExif: %zu files, %.2f us per file (goal <= 5 us)\n", files.size(), perFile / 1000.0);
    // Both passes cover the same files, so the ratio of pass times equals the ratio per file.
    std::printf("anchor, checksum of the first 4 KB: %.2f us per file; ReadExif / anchor = %.2f\n",
                scan / double(files.size()) / 1000.0, exif / scan);
    return sink == 42 ? 2 : 0; // keeps the work from being optimised away
}
