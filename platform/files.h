#pragma once
// File-system services the catalogue relies on.

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace mv::files {

// A file the program could not write; the text carries the path and the
// system's own reason.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Writes bytes as the whole content of path, or throws files::Error and
// leaves path as it was: the bytes go to a temporary file in the same folder,
// which is flushed to the device and then renamed over path. A path that
// names a device or pipe (not a regular file) is written in place, checked.
void writeWhole(const QString &path, const QByteArray &bytes);

bool exists(const QString &path);
// Copies from over to, replacing a file already there.
bool copyOver(const QString &from, const QString &to);
// Makes a file writable for its owner (copies of read-only templates).
bool clearReadOnly(const QString &path);
// The executable's folder with a trailing separator.
QString programFolder();
// A file's last modification time in local time as "yyyy:mm:dd hh:nn:ss".
QString modificationTimeText(const QString &path);

} // namespace mv::files
