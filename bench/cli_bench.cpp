// The batch tool's commands on large photos, each beside its anchor measured
// in the same run on the same bytes:
//   copy and move of N photos between two PhotoBase files  vs  SQLite
//     inserting the same blobs into a fresh PhotoBase file, one commit each
//     (the commands commit every photo on its own, as the program does);
//   export of N photos  vs  writing the same bytes to files;
//   print of one A4 page with four 24 MP photos  vs  four full libjpeg decodes.
// Every figure is the best of the rounds.
//
//   bench_cli [photos=100] [rounds=2] [only=copy|export|print]
#include "bench/pictures.h"
#include "catalog/catalog.h"
#include "operations/photo_operations.h"
#include "platform/files.h"
#include "platform/jpeg.h"
#include "tools/cli/cli.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace mv;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The same photo made distinct by a comment segment behind SOI.
QByteArray variant(const QByteArray &jpegBytes, int n)
{
    const QByteArray text = "photo " + QByteArray::number(n);
    const int len = int(text.size()) + 2;
    return jpegBytes.left(2) + QByteArray("\xFF\xFE", 2) + char(len >> 8) + char(len & 0xFF) + text + jpegBytes.mid(2);
}

// Runs a command of the batch tool in this process; its stdout is dropped.
double runCommand(const QString &folder, const QStringList &argv)
{
    const auto &all = cli::commands();
    const auto c = std::find_if(all.begin(), all.end(), [&](const cli::Command &k) { return argv.first() == QLatin1String(k.name); });
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    cli::Context context;
    context.folder = folder;
    const auto start = Clock::now();
    int rc = 1;
    try {
        rc = c->run(context, argv.mid(1));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(argv.first()), e.what());
    }
    const double ms = msSince(start);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    if (rc != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(argv.join(QLatin1Char(' '))));
        std::exit(1);
    }
    return ms;
}

// SQLite alone: the blobs into a fresh PhotoBase file, one commit each,
// through a connection with the catalogue's own settings.
double insertBlobs(const QString &folder, const std::vector<QByteArray> &blobs)
{
    const QString file = folder + QStringLiteral("anchor.mdb");
    QFile::remove(file);
    QFile::copy(folder + QStringLiteral("FB.mdd"), file);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    db::Connection c(db::connectionText(file));
    c.open();
    sqlite3_stmt *st = c.prepare(QStringLiteral("insert into Photos (Id, Photo) values (?, ?)"));
    const auto start = Clock::now();
    for (std::size_t i = 0; i < blobs.size(); ++i) {
        sqlite3_bind_int64(st, 1, qint64(i + 1));
        sqlite3_bind_blob(st, 2, blobs[i].constData(), int(blobs[i].size()), SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE)
            std::exit(1);
        sqlite3_reset(st);
    }
    const double ms = msSince(start);
    sqlite3_finalize(st);
    return ms;
}

// Plain writes, or (whole) each file through a flushed temporary renamed
// into place, as the program writes every file that matters.
double writeFiles(const QString &dir, const std::vector<QByteArray> &blobs, bool whole)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const auto start = Clock::now();
    for (std::size_t i = 0; i < blobs.size(); ++i) {
        const QString name = dir + QStringLiteral("/A%1.jpg").arg(i);
        if (whole) {
            files::writeWhole(name, blobs[i]);
            continue;
        }
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly) || f.write(blobs[i]) != blobs[i].size())
            std::exit(1);
    }
    return msSince(start);
}

void resetFile(const QString &folder, const QString &file)
{
    QFile::remove(file);
    QFile::copy(folder + QStringLiteral("FB.mdd"), file);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

void line(const char *what, double ours, const char *anchorName, double anchor, double goal)
{
    std::printf("%-34s %9.0f ms   %-30s %9.0f ms   ratio %.2f (goal <= %.1f)\n", what, ours, anchorName, anchor, ours / anchor, goal);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int photos = argc > 1 ? std::atoi(argv[1]) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 2;
    const QString only = argc > 3 ? QString::fromLatin1(argv[3]) : QString();
    auto part = [&](const char *name) { return only.isEmpty() || only == QLatin1String(name); };
    cli::installBatchUi();
    cli::keepFreedMemory();

    QTemporaryDir work;
    const QString folder = work.path() + QLatin1Char('/');
    for (const char *t : {"FL.mdd", "FB.mdd"})
        QFile::copy(QStringLiteral(MARVISTO_DIST_DIR "/") + QLatin1String(t), folder + QLatin1String(t));
    const QString pb1 = folder + QStringLiteral("PhotoBase1.mdb"), b = folder + QStringLiteral("B.mdb"),
                  c = folder + QStringLiteral("C.mdb");

    std::fprintf(stderr, "making the photos...\n");
    // 24 MP camera-like photos; the first, as about 6 MB, is the one copied.
    std::vector<QByteArray> big;
    for (unsigned s = 1; s <= 4; ++s)
        big.push_back(jpeg::encode(bench::cameraLike(6000, 4000, s), 92));
    std::vector<QByteArray> blobs;
    for (int i = 0; i < photos; ++i)
        blobs.push_back(variant(big[0], i));
    {
        Catalog cat(folder);
        cat.openAtStartup();
        cat.createPhotoBaseFile(b);
        cat.createPhotoBaseFile(c);
        for (int i = 0; i < photos; ++i) {
            cat.ADOConnection1.execute(QStringLiteral("insert into ListPhoto (id, Base, Video) values (%1, 1, 0)").arg(i + 1));
            StoreImage(pb1, i + 1, blobs[std::size_t(i)]);
        }
        for (int k = 0; k < 4; ++k) {
            cat.ADOConnection1.execute(QStringLiteral("insert into ListPhoto (id, Base, Video) values (%1, 1, 0)").arg(1001 + k));
            StoreImage(pb1, 1001 + k, big[std::size_t(k)]);
        }
    }
    QStringList ids;
    for (int i = 0; i < photos; ++i)
        ids << QString::number(i + 1);
    std::printf("%d photos of %.1f MB; print: four 6000 x 4000 photos of %.1f to %.1f MB\n", photos, double(big[0].size()) / 1e6,
                double(std::min_element(big.begin(), big.end(), [](auto &x, auto &y) { return x.size() < y.size(); })->size()) / 1e6,
                double(std::max_element(big.begin(), big.end(), [](auto &x, auto &y) { return x.size() < y.size(); })->size()) / 1e6);

    double insert = 1e300, copy = 1e300, move = 1e300, write = 1e300, writeWhole = 1e300, exportMs = 1e300, decode = 1e300, print = 1e300;
    for (int r = 0; r < rounds; ++r) {
        std::fprintf(stderr, "round %d of %d\n", r + 1, rounds);
        if (part("copy")) {
        insert = std::min(insert, insertBlobs(folder, blobs));
        resetFile(folder, b);
        copy = std::min(copy, runCommand(folder, QStringList{QStringLiteral("copy"), QStringLiteral("--to"), QStringLiteral("2")} + ids));
        // There and back: both directions are moves of the same photos.
        move = std::min(move, runCommand(folder, QStringList{QStringLiteral("move"), QStringLiteral("--base"), QStringLiteral("3")} + ids));
        move = std::min(move, runCommand(folder, QStringList{QStringLiteral("move"), QStringLiteral("--base"), QStringLiteral("1")} + ids));
        {
            // Copy added entries; they go so the next round copies the same photos.
            db::Connection list(db::connectionText(folder + QStringLiteral("PhotoList.mdb")));
            list.open();
            list.execute(QStringLiteral("delete from ListPhoto where Base=2"));
        }
        }
        if (part("export")) {
        write = std::min(write, writeFiles(folder + QStringLiteral("anchor-files"), blobs, false));
        writeWhole = std::min(writeWhole, writeFiles(folder + QStringLiteral("anchor-files"), blobs, true));
        QDir(folder + QStringLiteral("export")).removeRecursively();
        QDir().mkpath(folder + QStringLiteral("export"));
        exportMs = std::min(exportMs, runCommand(folder, QStringList{QStringLiteral("export"), QStringLiteral("--stem"),
                                                                    folder + QStringLiteral("export/P")} + ids));
        }
        if (part("print")) {
        const auto start = Clock::now();
        for (const QByteArray &p : big)
            jpeg::decode(p);
        decode = std::min(decode, msSince(start));
        print = std::min(print, runCommand(folder, {QStringLiteral("print"), QStringLiteral("--per-page"), QStringLiteral("4"),
                                                    QStringLiteral("--pdf"), folder + QStringLiteral("page.pdf"), QStringLiteral("1001"),
                                                    QStringLiteral("1002"), QStringLiteral("1003"), QStringLiteral("1004")}));
        }
    }
    if (part("copy")) {
        line("copy (marvisto-cli copy)", copy, "SQLite inserts", insert, 1.5);
        line("move (marvisto-cli move)", move, "SQLite inserts", insert, 1.5);
    }
    if (part("export"))
    {
        line("export (marvisto-cli export)", exportMs, "writing the bytes to files", write, 1.3);
        line("export (marvisto-cli export)", exportMs, "the same, each file flushed", writeWhole, 1.3);
    }
    if (part("print"))
        line("print, one A4 page of four", print, "four full decodes", decode, 1.3);
    return 0;
}
