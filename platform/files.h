#pragma once
// File-system services the catalogue relies on.

#include <QByteArray>
#include <QProcessEnvironment>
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

// writeWhole in two steps, so a batch copies the next file's bytes while
// this one goes to the device: the constructor writes the bytes to the
// temporary file and starts them on their way, finish() waits until they are
// on the device and renames them over path. Either step throws files::Error;
// a file never finished leaves path as it was and no temporary behind.
class WholeFile {
public:
    WholeFile(const QString &path, const QByteArray &bytes);
    ~WholeFile();
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;
    void finish();

private:
    [[noreturn]] void fail(int error);
    QString path_;
    QByteArray name_, folder_;
    QByteArray temp_; // empty once renamed, or when written in place
    int fd_ = -1;
};

bool exists(const QString &path);
// Copies from over to, replacing a file already there. On failure `error`
// (when given) receives the file system's own text and the file concerned.
bool copyOver(const QString &from, const QString &to, QString *error = nullptr);
// Makes a file writable for its owner (copies of read-only templates).
bool clearReadOnly(const QString &path);
// The executable's folder with a trailing separator.
QString programFolder();

// Where the catalogue lives (PhotoList.mdb and the PhotoBase files made at the
// first start) and where the files shipped with the program are read (the
// templates FL.mdd and FB.mdd, About.jpg). Both end in a separator.
struct Folders {
    QString catalogue;
    QString data;
};

// A writable executable folder that holds the templates is a portable program
// folder: everything stays beside the executable. Otherwise the program runs
// installed: its folder cannot be trusted to take a catalogue, so the
// catalogue goes to $XDG_DATA_HOME/Marvisto/ (~/.local/share/Marvisto/ when
// that is unset or relative), created here, and the shipped files are read
// from the install's data folder beside the executable's (../share/marvisto/).
Folders foldersFor(const QString &executableFolder, const QProcessEnvironment &env);
// The rule for this executable and this process's environment.
Folders programFolders();
// A file's last modification time in local time as "yyyy:mm:dd hh:nn:ss".
QString modificationTimeText(const QString &path);

} // namespace mv::files
