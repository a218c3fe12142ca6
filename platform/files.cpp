#include "platform/files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv::files {

namespace {

QString withSeparator(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

} // namespace

bool exists(const QString &path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

bool copyOver(const QString &from, const QString &to, QString *error)
{
    auto fail = [error](const QString &file, const QString &text) {
        if (error)
            *error = file + QStringLiteral(": ") + text;
        return false;
    };
    if (!exists(from))
        return fail(from, QStringLiteral("No such file"));
    // Copy beside the target first so a failed copy never leaves half a file.
    const QString temp = to + QStringLiteral(".part");
    QFile::remove(temp);
    // Copied by hand: the file system's own text of a failed write (a full
    // disk) is lost by QFile::copy.
    {
        QFile source(from), target(temp);
        if (!source.open(QIODevice::ReadOnly))
            return fail(from, source.errorString());
        if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return fail(temp, target.errorString());
        QByteArray block;
        while (!(block = source.read(1 << 16)).isEmpty()) {
            errno = 0;
            if (target.write(block) != block.size()) {
                const int code = errno;
                const QString why = code != 0 ? QString::fromLocal8Bit(std::strerror(code)) : target.errorString();
                target.close();
                QFile::remove(temp);
                return fail(temp, why);
            }
        }
        if (source.error() != QFileDevice::NoError) {
            target.close();
            QFile::remove(temp);
            return fail(from, source.errorString());
        }
        target.close();
        if (target.error() != QFileDevice::NoError) {
            QFile::remove(temp);
            return fail(temp, target.errorString());
        }
        QFile::setPermissions(temp, source.permissions());
    }
    if (QFileInfo::exists(to)) {
        QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner);
        QFile old(to);
        if (!old.remove()) {
            QFile::remove(temp);
            return fail(to, old.errorString());
        }
    }
    QFile copied(temp);
    if (!copied.rename(to)) {
        QFile::remove(temp);
        return fail(to, copied.errorString());
    }
    return true;
}

bool clearReadOnly(const QString &path)
{
    return QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::ReadOwner);
}

QString programFolder() { return withSeparator(QCoreApplication::applicationDirPath()); }

Folders foldersFor(const QString &executableFolder, const QProcessEnvironment &env)
{
    const QString exe = withSeparator(executableFolder);
    // Asked for the effective user, which is the one that writes.
    const bool writable = faccessat(AT_FDCWD, QFile::encodeName(exe).constData(), W_OK, AT_EACCESS) == 0;
    if (exists(exe + QStringLiteral("FL.mdd")) && writable)
        return {exe, exe};

    // The XDG base directory rules: a relative value is ignored.
    QString dataHome = env.value(QStringLiteral("XDG_DATA_HOME"));
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        dataHome = env.value(QStringLiteral("HOME"), QDir::homePath()) + QStringLiteral("/.local/share");
    const QString catalogue = withSeparator(QDir::cleanPath(dataHome + QStringLiteral("/Marvisto")));
    // A folder that cannot be made shows up as the catalogue's own error when
    // the photo list is copied there.
    QDir().mkpath(catalogue);
    const QString data = withSeparator(QDir::cleanPath(exe + QStringLiteral(MARVISTO_DATA_FROM_BIN)));
    return {catalogue, data};
}

Folders programFolders() { return foldersFor(programFolder(), QProcessEnvironment::systemEnvironment()); }

namespace {

[[noreturn]] void writeFailed(const QString &path, int error)
{
    throw Error(QStringLiteral("Cannot write file \"%1\". %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

// write() may take fewer bytes than offered, or be interrupted.
bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, std::size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

void writeInPlace(const QString &path, const QByteArray &name, const QByteArray &bytes)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        writeFailed(path, errno);
    if (!writeAll(fd, bytes)) {
        const int e = errno;
        ::close(fd);
        writeFailed(path, e);
    }
    if (::close(fd) != 0)
        writeFailed(path, errno);
}

} // namespace

WholeFile::WholeFile(const QString &path, const QByteArray &bytes) : path_(path)
{
    if (path.isEmpty())
        writeFailed(path, ENOENT);
    // A link is followed, so the file it names is replaced and the link kept.
    const QFileInfo info(path);
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    name_ = QFile::encodeName(target);
    folder_ = QFile::encodeName(QFileInfo(target).absolutePath());
    struct stat st {};
    const bool existing = ::stat(name_.constData(), &st) == 0;
    // Renaming over a device or a pipe would replace the node itself.
    if (existing && !S_ISREG(st.st_mode)) {
        writeInPlace(path, name_, bytes);
        return;
    }
    QByteArray temp = folder_ + "/." + QFile::encodeName(QFileInfo(target).fileName()) + ".XXXXXX";
    fd_ = ::mkstemp(temp.data());
    if (fd_ < 0)
        writeFailed(path, errno);
    temp_ = temp;
    mode_t mode = 0;
    if (existing) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0 || !writeAll(fd_, bytes))
        fail(errno);
    // The device starts on the bytes now, while the caller goes on to the
    // next file; finish() then waits for what is left. Only a hint: a
    // failure shows again, and is reported, at the flush.
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

WholeFile::~WholeFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!temp_.isEmpty())
        ::unlink(temp_.constData());
}

void WholeFile::fail(int error)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.constData());
    temp_.clear();
    writeFailed(path_, error);
}

void WholeFile::finish()
{
    if (temp_.isEmpty())
        return;
    if (::fsync(fd_) != 0)
        fail(errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0)
        fail(errno);
    if (::rename(temp_.constData(), name_.constData()) != 0)
        fail(errno);
    temp_.clear();
    // The rename itself lives in the folder; without this a power loss may
    // still show the old file. Failing here loses nothing already written.
    const int dir = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void writeWhole(const QString &path, const QByteArray &bytes) { WholeFile(path, bytes).finish(); }

QString modificationTimeText(const QString &path)
{
    return QFileInfo(path).lastModified().toLocalTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

} // namespace mv::files
