/*
 * Checks `files::writeWhole` and `files::foldersFor` against a scratch folder. `writeWhole` must
 * replace a file's bytes while keeping its mode, write through a symbolic link to its target, and
 * leave no temporary beside it. On failure it must throw `files::Error`, naming the path and the
 * system's reason, and leave the previous file as it was. `failureText` turns that exception into
 * a string, and `FileSizeLimit` forces a write to stop part way. `foldersFor` is run on a made-up
 * install tree and environment to see where the catalogue and shipped data are placed.
 */
#include "platform/files.h"
#include "tests/support/test_support.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace mv;
using ::testing::HasSubstr;

namespace {

// Everything in a folder, hidden files included: a temporary file left
// behind is a fault.
QStringList listing(const QString &dir)
{
    // Hidden and system entries are included, and only `.` and `..` are left out, so a dot-named
    // temporary left behind makes the equality checks below fail.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Returns an empty string when the write succeeds, so a caller's `HasSubstr` check on the path
// fails rather than passing silently.
QString failureText(const QString &path, const QByteArray &bytes)
{
    try {
        files::writeWhole(path, bytes);
    } catch (const files::Error &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Lowers the largest file this process may write, so a write fails with
// EFBIG part-way, as on a full disc; restored when the object goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The old limits are kept for the destructor. `SIGXFSZ` would end the process by default
        // when the limit is passed; ignored, the write returns `EFBIG` instead.
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        // Starting from the old values keeps the hard limit and lowers only the soft one.
        rlimit l = old_;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

} // namespace

// The mode is changed to owner read-write plus group read between the two writes, so keeping it
// shows that `writeWhole` carries the current mode over rather than a default one.
TEST(WriteWhole, ReplacesTheFileKeepingItsModeAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.jpg");
    files::writeWhole(path, "first");
    EXPECT_EQ(test::readFile(path), "first");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    files::writeWhole(path, "second, longer");
    EXPECT_EQ(test::readFile(path), "second, longer");
    // Qt's User bits describe the running user's access, which equals the Owner bits for a file we
    // own, so they are masked out before comparing.
    const auto userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser; // the same as Owner's for us
    EXPECT_EQ(QFile::permissions(path) & ~userBits, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(listing(dir.path()), QStringList{"out.jpg"});
}

TEST(WriteWhole, WritesThroughALinkAndKeepsTheLink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath("real.jpg"), link = dir.filePath("link.jpg");
    ASSERT_TRUE(test::writeFile(real, "old"));
    // After writing, the link must still be a link and the bytes must land in its target.
    ASSERT_TRUE(QFile::link(real, link));
    files::writeWhole(link, "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(test::readFile(real), "new");
}

TEST(WriteWhole, AFailedWriteLeavesThePreviousFileAndNoTemporary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.jpg");
    ASSERT_TRUE(test::writeFile(path, "the previous photo"));
    QString message;
    {
        // A 4096-byte cap against 64 KiB of data. The inner scope ends before the checks so the
        // normal limit is back for `readFile` and the listing.
        FileSizeLimit limit(4096);
        message = failureText(path, QByteArray(64 * 1024, 'x'));
    }
    EXPECT_THAT(message.toStdString(), HasSubstr(path.toStdString()));
    // `EFBIG`'s text names the file as too large.
    EXPECT_THAT(message.toStdString(), HasSubstr("too large"));
    EXPECT_EQ(test::readFile(path), "the previous photo");
    EXPECT_EQ(listing(dir.path()), QStringList{"out.jpg"});
}

TEST(WriteWhole, RefusalsNameThePathAndTheReason)
{
    QTemporaryDir dir;
    // Covers three refusals: a missing parent folder, a path that is a folder, and `/dev/full`,
    // which opens but fails each write with `ENOSPC`.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    struct Case {
        QString path;
        const char *reason;
    } cases[] = {
        {dir.filePath("missing/out.jpg"), "No such file or directory"},
        {dir.filePath("folder"), "Is a directory"},
        {"/dev/full", "No space left on device"},
    };
    for (const Case &c : cases) {
        const std::string message = failureText(c.path, "bytes").toStdString();
        EXPECT_THAT(message, HasSubstr(c.path.toStdString())) << c.reason;
        EXPECT_THAT(message, HasSubstr(c.reason)) << message;
    }
    // No temporary is left in the scratch folder by any refusal.
    EXPECT_EQ(listing(dir.path()), QStringList{"folder"});
    // `/dev/full` is still a device and not a regular file, so the failed write did not put a file
    // in its place.
    EXPECT_TRUE(QFileInfo("/dev/full").exists() && !QFileInfo("/dev/full").isFile());
}

// Where the program keeps its catalogue and reads its shipped files, for a
// portable program folder and for an installed program, as the program and
// the batch tool both decide it at start.
TEST(Folders, PortableFolderKeepsEverythingElseTheDataFolderTakesTheCatalogue)
{
    // A relative `XDG_DATA_HOME` is expected to be treated like an unset one, falling back to
    // `HOME/.local/share`.
    enum class Xdg { Absolute, Unset, Relative };
    struct Case {
        const char *name;
        bool templatesBesideExecutable;
        bool executableFolderReadOnly;
        Xdg xdg;
        bool portable;
        const char *catalogueUnder; // relative to the scratch folder when not portable
    };
    const Case cases[] = {
        {"portable program folder", true, false, Xdg::Absolute, true, ""},
        {"installed, XDG_DATA_HOME set", false, false, Xdg::Absolute, false, "data/Marvisto/"},
        {"installed, XDG_DATA_HOME unset", false, false, Xdg::Unset, false, "home/.local/share/Marvisto/"},
        {"installed, XDG_DATA_HOME relative", false, false, Xdg::Relative, false, "home/.local/share/Marvisto/"},
        {"templates in a folder that cannot be written", true, true, Xdg::Absolute, false, "data/Marvisto/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir scratch;
        // Layout is `root/prefix/bin` for the executable and `root/prefix/share/marvisto` for the
        // shipped files; the expected data folder for an install is that share folder.
        const QString root = scratch.path() + '/';
        const QString bin = root + "prefix/bin/";
        QDir().mkpath(bin);
        QDir().mkpath(root + "prefix/share/marvisto");
        // `FL.mdd` beside the executable is what marks the folder portable, unless the folder
        // cannot be written.
        if (c.templatesBesideExecutable) {
            ASSERT_TRUE(test::writeFile(bin + "FL.mdd", "template"));
        }

        QProcessEnvironment env;
        env.insert("HOME", root + "home");
        if (c.xdg == Xdg::Absolute)
            env.insert("XDG_DATA_HOME", root + "data");
        if (c.xdg == Xdg::Relative)
            env.insert("XDG_DATA_HOME", "data");

        files::Folders got;
        if (c.executableFolderReadOnly) {
            // The unprivileged user must reach the folders to probe them.
            for (const QString &d : {scratch.path(), root + "prefix", bin})
                QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
            // The folders above are opened to others so the unprivileged user can reach them, then
            // `bin` is left without write permission for anyone; `foldersFor` is called only while
            // the guard exists.
            QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
            test::AsUnprivileged guard;
            got = files::foldersFor(bin, env);
        } else {
            got = files::foldersFor(bin, env);
        }

        if (c.portable) {
            EXPECT_EQ(got.catalogue.toStdString(), bin.toStdString());
            EXPECT_EQ(got.data.toStdString(), bin.toStdString());
            // A portable start must not create the per-user data folder.
            EXPECT_FALSE(QFileInfo::exists(root + "data/Marvisto"));
        } else {
            EXPECT_EQ(got.catalogue.toStdString(), (root + c.catalogueUnder).toStdString());
            EXPECT_EQ(got.data.toStdString(), (root + "prefix/share/marvisto/").toStdString());
            EXPECT_TRUE(QFileInfo(got.catalogue).isDir()) << "made at the first start";
        }
        // Write permission is given back to `bin` so `QTemporaryDir` can delete its entries when
        // `scratch` goes at the end of the iteration.
        QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}
