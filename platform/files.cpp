#include "platform/files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace mv::files {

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

QString programFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString modificationTimeText(const QString &path)
{
    return QFileInfo(path).lastModified().toLocalTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

} // namespace mv::files
