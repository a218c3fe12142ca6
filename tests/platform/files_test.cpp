#include "platform/files.h"
#include "tests/support/test_support.h"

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
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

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
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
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

TEST(WriteWhole, ReplacesTheFileKeepingItsModeAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.jpg");
    files::writeWhole(path, "first");
    EXPECT_EQ(test::readFile(path), "first");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    files::writeWhole(path, "second, longer");
    EXPECT_EQ(test::readFile(path), "second, longer");
    const auto userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser; // the same as Owner's for us
    EXPECT_EQ(QFile::permissions(path) & ~userBits, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(listing(dir.path()), QStringList{"out.jpg"});
}

TEST(WriteWhole, WritesThroughALinkAndKeepsTheLink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath("real.jpg"), link = dir.filePath("link.jpg");
    ASSERT_TRUE(test::writeFile(real, "old"));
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
        FileSizeLimit limit(4096);
        message = failureText(path, QByteArray(64 * 1024, 'x'));
    }
    EXPECT_THAT(message.toStdString(), HasSubstr(path.toStdString()));
    EXPECT_THAT(message.toStdString(), HasSubstr("too large"));
    EXPECT_EQ(test::readFile(path), "the previous photo");
    EXPECT_EQ(listing(dir.path()), QStringList{"out.jpg"});
}

TEST(WriteWhole, RefusalsNameThePathAndTheReason)
{
    QTemporaryDir dir;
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
    EXPECT_EQ(listing(dir.path()), QStringList{"folder"});
    EXPECT_TRUE(QFileInfo("/dev/full").exists() && !QFileInfo("/dev/full").isFile());
}
