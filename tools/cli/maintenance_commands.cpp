// compact and backup: keeping the catalogue's files small and safe.
#include "tools/cli/cli.h"

#include "catalog/catalog.h"
#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mv::cli {

namespace {

// Takes no arguments; vacuums the photo list through the catalogue's connection, then each
// present, writable, distinct PhotoBase file through a connection of its own, printing sizes
// before and after.
int runCompact(Context &c, QStringList args)
{
    rejectOptions(args);
    expectCount(args, 0, "no arguments");
    Catalog &cat = c.catalog();
    // The list of files is taken before the two connections are closed.
    const std::vector<BaseFile> bases = registeredBases(cat);
    // The program's own connection on the first file stays idle meanwhile;
    // it is closed so that nothing of this process holds the file.
    cat.QEPhotos.close();
    cat.ADOConnection2.close();

    // Prints file, size before and size after in bytes, tab-separated; a failing vacuum throws out
    // of the command, and main reports it, so the files after it stay as they were.
    auto compact = [](db::Connection &connection, const QString &file) {
        const qint64 before = fileSize(file);
        connection.execute(QStringLiteral("vacuum"));
        out(QStringLiteral("%1\t%2\t%3").arg(file).arg(before).arg(fileSize(file)));
    };
    // The photo list goes first, through ADOConnection1, which stays open.
    compact(cat.ADOConnection1, cat.photoListPath());
    QStringList done;
    for (const BaseFile &b : bases) {
        if (!b.present) {
            out(QStringLiteral("skipped, offline: %1").arg(b.describe()));
            continue;
        }
        if (b.readOnly) {
            out(QStringLiteral("skipped, read-only: %1").arg(b.describe()));
            continue;
        }
        // Two registrations of one file compact it once.
        const QString canonical = QFileInfo(b.file).canonicalFilePath();
        if (done.contains(canonical))
            continue;
        done << canonical;
        // Each file gets a fresh connection that lasts one iteration.
        db::Connection connection(db::connectionText(b.file));
        connection.open();
        compact(connection, b.file);
    }
    return 0;
}

// A name in the backup folder for each PhotoBase file: its own file name,
// led by its id when another file of that name came first.
QString backupName(const BaseFile &b, QStringList &taken)
{
    QString name = QFileInfo(b.file).fileName();
    // The comparison ignores case, and PhotoList.mdb is reserved for the photo list: of two files
    // both named Photos.mdb, the first keeps its name and the second, with id 7, becomes
    // 7-Photos.mdb, while a file named PhotoList.mdb with id 5 becomes 5-PhotoList.mdb.
    if (taken.contains(name, Qt::CaseInsensitive) || name.compare(QLatin1String("PhotoList.mdb"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("%1-%2").arg(b.id).arg(name);
    taken << name;
    return name;
}

// Takes one argument, DIR, made absolute; the folder must be new or empty.
int runBackup(Context &c, QStringList args)
{
    rejectOptions(args);
    expectCount(args, 1, "DIR");
    const QDir dir{QFileInfo(args[0]).absoluteFilePath()};
    // A backup never overwrites another one.
    if (dir.exists() && !dir.isEmpty())
        throw Failure(QStringLiteral("%1: the folder is not empty").arg(dir.path()));
    // mkpath also succeeds for a folder that already exists, which here can only be an empty one.
    if (!QDir().mkpath(dir.path()))
        throw Failure(QStringLiteral("%1: the folder cannot be made").arg(dir.path()));
    Catalog &cat = c.catalog();
    const std::vector<BaseFile> bases = registeredBases(cat);

    // One tab-separated line per file, under this header.
    QStringList manifest{QStringLiteral("# file\tsize\trows\tsource")};
    // Writes one copy under its name in DIR and records it in the manifest and on stdout.
    auto copy = [&](db::Connection &connection, const QString &source, const QString &name, const QString &table) {
        const QString target = dir.filePath(name);
        // Copied aside and renamed: a file in the folder is always a whole one.
        const QString part = target + QStringLiteral(".part");
        // Any old part file goes first, so backupInto starts from nothing.
        QFile::remove(part);
        connection.backupInto(part);
        db::Connection copied(db::connectionText(part));
        copied.open();
        // Rows are counted on the copy itself, so the manifest states what the backup holds.
        const qint64 rows = rowCount(copied, table);
        copied.close();
        // QFile::rename does not overwrite; the folder started empty and backupName keeps names
        // apart.
        if (!QFile::rename(part, target))
            throw Failure(QStringLiteral("%1: cannot be written").arg(target));
        const QString line = QStringLiteral("%1\t%2\t%3\t%4").arg(name).arg(fileSize(target)).arg(rows).arg(source);
        manifest << line;
        out(line);
    };
    // Seeded so that no PhotoBase file can take the photo list's name.
    QStringList taken{QStringLiteral("PhotoList.mdb")};
    copy(cat.ADOConnection1, cat.photoListPath(), QStringLiteral("PhotoList.mdb"), QStringLiteral("ListPhoto"));
    for (const BaseFile &b : bases) {
        if (!b.present) {
            // Offline files keep their source path, with the size and rows columns left empty.
            const QString line = QStringLiteral("offline\t\t\t%1").arg(b.file);
            manifest << line;
            out(line);
            continue;
        }
        db::Connection connection(db::connectionText(b.file));
        connection.open();
        // Unlike compact, read-only files are copied too; only offline ones are skipped.
        copy(connection, b.file, backupName(b, taken), QStringLiteral("Photos"));
    }
    // Written last, once every copy is in place; each line ends with a newline.
    files::writeWhole(dir.filePath(QStringLiteral("manifest.txt")), (manifest.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return 0;
}

} // namespace

// Each entry gives the command's name, its argument synopsis, its help text and the function that
// runs it.
std::vector<Command> maintenanceCommands()
{
    return {
        {"compact", "",
         "Gives the free space of the photo list and of every present, writable PhotoBase file back to the file\n"
         "system (deleted and moved photos leave their pages behind). One line per file: file, size before and\n"
         "after in bytes, tab-separated. Offline and read-only files are skipped and listed.",
         runCompact},
        {"backup", "DIR",
         "Copies the photo list and every present PhotoBase file into the new or empty folder DIR, each one a\n"
         "consistent copy even while the program runs, and writes DIR/manifest.txt: one line per file with its\n"
         "name in DIR, size in bytes, number of photos (rows of ListPhoto or Photos) and the file it was copied\n"
         "from; offline files are listed as offline. Restore: see the README.",
         runBackup},
    };
}

} // namespace mv::cli
