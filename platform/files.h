#pragma once
// File-system services the catalogue relies on.

#include <QProcessEnvironment>
#include <QString>

namespace mv::files {

bool exists(const QString &path);
// Copies from over to, replacing a file already there.
bool copyOver(const QString &from, const QString &to);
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
