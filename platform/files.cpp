#include "platform/files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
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

bool copyOver(const QString &from, const QString &to)
{
    if (!exists(from))
        return false;
    // Copy beside the target first so a failed copy never leaves half a file.
    const QString temp = to + QStringLiteral(".part");
    QFile::remove(temp);
    if (!QFile::copy(from, temp))
        return false;
    if (QFileInfo::exists(to)) {
        QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner);
        if (!QFile::remove(to)) {
            QFile::remove(temp);
            return false;
        }
    }
    if (!QFile::rename(temp, to)) {
        QFile::remove(temp);
        return false;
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

    // The base directory specification says a relative value is to be ignored.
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

QString modificationTimeText(const QString &path)
{
    return QFileInfo(path).lastModified().toLocalTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

} // namespace mv::files
