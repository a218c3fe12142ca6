// Crashes: a child process imports, copies or moves 200 photos and is killed
// with SIGKILL at a random moment; afterwards both files pass SQLite's
// integrity check, every photo the child said was done is there with its
// image, and no entry lacks its image.
#include "tests/operations/fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <iostream>
#include <random>

using namespace mv;

namespace {

constexpr int kPhotos = 200;
constexpr int kTrials = 30;

QString childProgram() { return QStringLiteral(MARVISTO_BUILD_DIR "/tests/operations/crash_child"); }

struct ChildRun {
    QStringList lines;   // what the child told before it ended
    bool killed = false; // it was still running at the kill
    int firstLineMs = 0; // a run left alone: when the first photo was done
};

// Runs the child; killAfterMs < 0 lets it finish.
ChildRun runChild(const QStringList &args, int killAfterMs)
{
    QProcess p;
    p.setProgram(childProgram());
    p.setArguments(args);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start();
    EXPECT_TRUE(p.waitForStarted(10000));
    ChildRun r;
    if (killAfterMs < 0) {
        QElapsedTimer t;
        t.start();
        p.waitForReadyRead(60000);
        r.firstLineMs = int(t.elapsed());
    } else if (!p.waitForFinished(killAfterMs)) {
        ::kill(pid_t(p.processId()), SIGKILL);
        r.killed = true;
    }
    p.waitForFinished(120000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // A line cut short by the kill was never told.
    r.lines = out.left(out.lastIndexOf(QLatin1Char('\n')) + 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!r.killed) {
        EXPECT_EQ(p.exitCode(), 0) << args.join(' ').toStdString();
    }
    return r;
}

// A program folder under `root` holding a copy of the catalogue in `from`
// (PhotoList.mdb and every *.mdb beside it), with Bases pointing at the copies.
QString copyCatalogue(const QString &from, const QString &root, int trial)
{
    const QString to = root + QStringLiteral("/trial%1/").arg(trial);
    QDir().mkpath(to);
    for (const QString &f : QDir(from).entryList({"*.mdb", "*.mdd"}, QDir::Files))
        QFile::copy(from + f, to + f);
    db::Connection list(db::connectionText(to + "PhotoList.mdb"));
    list.open();
    list.execute(QStringLiteral("update Bases set File=replace(File, '%1', '%2')").arg(from, to));
    return to;
}

class Crash : public test::Catalogue {
protected:
    void SetUp() override
    {
        // A killed process is a process crash, not a power loss: the
        // catalogues may live in memory and the trials cost no device syncs.
        scratch = std::make_unique<QTemporaryDir>(test::scratchFolder() + "/marvisto-crash-XXXXXX");
        ASSERT_TRUE(scratch->isValid());
        ASSERT_TRUE(QFile::exists(childProgram()));
        folder = test::ProgramFolder(test::scratchFolder());
        test::Catalogue::SetUp();
        std::cout << "[ crash    ] random seed " << seed << "\n";
    }

    // Kill moments spread over the time a whole run takes.
    template <class Check>
    void trials(const char *name, const QString &pristine, const QStringList &args, Check check)
    {
        const QString whole = copyCatalogue(pristine, scratch->path(), 0);
        QElapsedTimer t;
        t.start();
        const ChildRun full = runChild(QStringList{args[0], whole} + args.mid(1), -1);
        const int fullMs = int(t.elapsed());
        ASSERT_EQ(full.lines.size(), kPhotos) << name;
        check(whole, full.lines);
        // From a little before the first photo is done to the end.
        const int from = std::max(0, full.firstLineMs - 20);
        int killedMidway = 0;
        for (int trial = 1; trial <= kTrials; ++trial) {
            SCOPED_TRACE(testing::Message() << name << ", trial " << trial);
            const QString folder = copyCatalogue(pristine, scratch->path(), trial);
            const int at = std::uniform_int_distribution<int>(from, std::max(from, fullMs))(random);
            const ChildRun r = runChild(QStringList{args[0], folder} + args.mid(1), at);
            killedMidway += r.killed && !r.lines.isEmpty() && r.lines.size() < kPhotos;
            check(folder, r.lines);
            QDir(folder).removeRecursively();
        }
        std::cout << "[ crash    ] " << name << ": " << kTrials << " kills, " << killedMidway
                  << " after some but not all photos were done; a whole run takes " << fullMs << " ms\n";
    }

    unsigned seed = std::random_device{}();
    std::mt19937 random{seed};
    std::unique_ptr<QTemporaryDir> scratch;
};

TEST_F(Crash, AKilledImportLeavesNoEntryWithoutItsImage)
{
    QStringList files;
    std::map<QString, QByteArray> bytes;
    for (int k = 0; k < kPhotos; ++k) {
        const QString f = folder.file(QStringLiteral("p%1.jpg").arg(k));
        bytes[f] = test::photoBytes(unsigned(k));
        ASSERT_TRUE(test::writeFile(f, bytes[f]));
        files << f;
    }
    catalog.reset();
    trials("import", folder.path(), QStringList{"import"} + files, [&](const QString &at, const QStringList &told) {
        std::map<qint64, QByteArray> reported;
        for (const QString &line : told) {
            const QStringList f = line.split('\t');
            reported[f[0].toLongLong()] = bytes.at(f[1]);
        }
        EXPECT_EQ(test::catalogueFaults(at, reported), QStringList());
    });
}

class CrashBetweenFiles : public Crash {
protected:
    void SetUp() override
    {
        Crash::SetUp();
        dest = addBase("B.mdb");
        catalog->ADOConnection1.execute("begin");
        for (qint64 id = 1; id <= kPhotos; ++id)
            originals[id] = addPhoto(id, 1, 1 + int(id % 28));
        catalog->ADOConnection1.execute("commit");
        catalog.reset();
    }
    qint64 dest = 0;
    std::map<qint64, QByteArray> originals;
};

TEST_F(CrashBetweenFiles, AKilledCopyLosesNothingAndLeavesNoEntryWithoutItsImage)
{
    trials("copy", folder.path(), {"copy", QString::number(dest)}, [&](const QString &at, const QStringList &told) {
        std::map<qint64, QByteArray> reported = originals;
        for (const QString &line : told) {
            const QStringList f = line.split('\t');
            reported[f[0].toLongLong()] = originals.at(f[1].toLongLong());
        }
        EXPECT_EQ(test::catalogueFaults(at, reported), QStringList());
    });
}

TEST_F(CrashBetweenFiles, AKilledMoveLosesNothingAndLeavesNoEntryWithoutItsImage)
{
    trials("move", folder.path(), {"move", QString::number(dest)}, [&](const QString &at, const QStringList &told) {
        EXPECT_EQ(test::catalogueFaults(at, originals), QStringList());
        db::Connection list(db::connectionText(at + "PhotoList.mdb"));
        list.open();
        const auto now = test::entries(list);
        for (const QString &line : told)
            EXPECT_EQ(now.at(line.toLongLong()).base, dest) << "photo " << line.toStdString() << " was told moved";
    });
}

} // namespace
