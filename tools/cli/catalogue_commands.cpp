// init, list and check: the catalogue itself.
#include "tools/cli/cli.h"

#include "catalog/catalog.h"
#include "platform/files.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace mv::cli {

namespace {

// Everything init causes happens inside Context::catalog(), which opens the catalogue as the
// program's first start does. This function only reports the result: one tab-separated line
// holding the photo list path and the File column of the current QVListB row. The second field is
// empty when QVListB has no rows.
int runInit(Context &c, QStringList args)
{
    rejectOptions(args);
    expectCount(args, 0, "no arguments");
    Catalog &cat = c.catalog();
    out(QStringLiteral("%1\t%2").arg(cat.photoListPath(), cat.QVListB.isEmpty() ? QString() : cat.QVListB.text(QStringLiteral("File"))));
    return 0;
}

// Each option is taken out of args before rejectOptions runs, so any word still starting with "--"
// is unknown and becomes a usage error (exit 2). toIntIn bounds --rank to 0..3, so a value such as
// 4 is refused before the catalogue is opened.
int runList(Context &c, QStringList args)
{
    sql::CatalogueFilter f;
    if (auto v = takeOption(args, QStringLiteral("--album")))
        f.album = toInt(*v, "--album");
    if (auto v = takeOption(args, QStringLiteral("--theme")))
        f.theme = toInt(*v, "--theme");
    if (auto v = takeOption(args, QStringLiteral("--base")))
        f.base = toInt(*v, "--base");
    if (auto v = takeOption(args, QStringLiteral("--rank")))
        f.rankItem = toIntIn(*v, "--rank", 0, 3);
    if (auto v = takeOption(args, QStringLiteral("--text")))
        f.text = *v;
    rejectOptions(args);
    expectCount(args, 0, "only options");
    Catalog &cat = c.catalog();
    cat.runCatalogueQuery(f);

    // The grid's query carries only ids; the other columns come in one pass.
    db::Query rows(&cat.ADOConnection1, db::CursorType::Static);
    rows.setSql(QStringLiteral("select id, Date, Albums, Themes, Base, Rank, Video, Text from ListPhoto"));
    rows.open();
    // at maps a ListPhoto id to its row, so each thumb's columns are found by one hash lookup
    // instead of a search. With duplicate ids, insert keeps the last row.
    QHash<qint64, int> at;
    for (int r = 0; r < rows.recordCount(); ++r)
        at.insert(rows.intAt(r, 0), r);
    // The output order is the order of cat.thumbs(); the ListPhoto query only supplies the column
    // values.
    for (const ThumbEntry &t : cat.thumbs()) {
        // A thumb whose id has no ListPhoto row gets -1 and prints no line.
        const int r = at.value(t.id, -1);
        if (r < 0)
            continue;
        QStringList cols;
        for (int i = 0; i < 8; ++i) {
            QVariant v = rows.valueAt(r, i);
            // Column 6 is Video. Any nonzero value prints as 1, so 5 and 1 both print 1, and zero
            // or null prints 0.
            if (i == 6)
                v = v.toLongLong() != 0 ? 1 : 0;
            // Tabs and newlines inside a value become spaces, so each entry stays one line of
            // exactly eight tab-separated fields.
            cols << v.toString().replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
        out(cols.join(QLatin1Char('\t')));
    }
    return 0;
}

// SQLite's integrity_check answers with a single "ok" row when it finds nothing wrong, and with
// message rows otherwise. Every row that is not "ok" is collected and joined with "; ", so an
// empty result means no damage was found.
QString integrity(db::Connection &connection)
{
    db::Query q(&connection);
    q.setSql(QStringLiteral("pragma integrity_check"));
    q.open();
    QStringList problems;
    for (q.first(); !q.eof(); q.next())
        if (q.value(0).toString() != QLatin1String("ok"))
            problems << q.value(0).toString();
    return problems.join(QLatin1String("; "));
}

int runCheck(Context &c, QStringList args)
{
    rejectOptions(args);
    expectCount(args, 0, "no arguments");
    Catalog &cat = c.catalog();
    int problems = 0;
    // problem both prints the line and counts it. The offline notices below go through out
    // directly, so they never make check fail.
    auto problem = [&](const QString &text) {
        out(text);
        ++problems;
    };
    if (const QString p = integrity(cat.ADOConnection1); !p.isEmpty())
        problem(QStringLiteral("%1: damaged: %2").arg(cat.photoListPath(), p));

    // Every present PhotoBase file: its integrity and the ids it stores.
    QHash<qint64, QSet<qint64>> stored;
    // offline holds every base whose file is absent or could not be read, and their photos are
    // skipped instead of being reported as missing. fileOf holds every registered base, present or
    // not, and is used for the registration test.
    QSet<qint64> offline;
    QHash<qint64, QString> fileOf;
    db::Query bases(&cat.ADOConnection1);
    bases.setSql(sql::kBases);
    bases.open();
    for (bases.first(); !bases.eof(); bases.next()) {
        const qint64 id = bases.intValue(QStringLiteral("Id"));
        const QString file = bases.text(QStringLiteral("File"));
        fileOf.insert(id, file);
        if (!files::exists(file)) {
            offline.insert(id);
            out(QStringLiteral("offline: PhotoBase %1 (%2): %3 is not present")
                    .arg(id)
                    .arg(bases.text(QStringLiteral("Label")), file));
            continue;
        }
        // Any db::Error while opening or reading a base also marks it offline. Because the offline
        // test comes before the stored lookup, a partly filled id set is never consulted.
        try {
            db::Connection pb(db::connectionText(file));
            pb.open();
            if (const QString p = integrity(pb); !p.isEmpty())
                problem(QStringLiteral("%1: damaged: %2").arg(file, p));
            db::Query ids(&pb);
            ids.setSql(sql::kAllPhotoIds);
            ids.open();
            QSet<qint64> &set = stored[id];
            for (int r = 0; r < ids.recordCount(); ++r)
                set.insert(ids.intAt(r, 0));
        } catch (const db::Error &e) {
            problem(QStringLiteral("%1: cannot be read: %2").arg(file, e.message()));
            offline.insert(id);
        }
    }

    // Each entry is checked by kind. A video is checked by the file path held in its Exif column.
    // A photo is checked in turn for a registered Base, then an offline Base (skipped), then its
    // id stored in that file.
    db::Query entries(&cat.ADOConnection1);
    entries.setSql(QStringLiteral("select id, Base, Video, Exif from ListPhoto order by id"));
    entries.open();
    for (int r = 0; r < entries.recordCount(); ++r) {
        const qint64 id = entries.intAt(r, 0);
        const qint64 base = entries.intAt(r, 1);
        const bool video = entries.intAt(r, 2) != 0;
        if (video) {
            const QString path = entries.valueAt(r, 3).toString();
            if (!files::exists(path))
                problem(QStringLiteral("photo %1: video file %2 not found").arg(id).arg(path));
            continue;
        }
        if (!fileOf.contains(base)) {
            problem(QStringLiteral("photo %1: PhotoBase %2 is not registered").arg(id).arg(base));
            continue;
        }
        if (offline.contains(base))
            continue;
        if (!stored.value(base).contains(id))
            problem(QStringLiteral("photo %1: no image in %2").arg(id).arg(fileOf.value(base)));
    }
    // The exit code is 1 when any problem was reported and 0 otherwise; offline bases alone still
    // give 0.
    return problems == 0 ? 0 : 1;
}

// relocatePhotoBase returns an empty string on success. Otherwise its refusal text becomes a
// Failure with exit code 1. The printed path is PATH made absolute against the current directory.
int runRelocate(Context &c, QStringList args)
{
    rejectOptions(args);
    expectCount(args, 2, "BASE PATH");
    const int base = toInt(args[0], "BASE");
    if (const QString refusal = c.catalog().relocatePhotoBase(base, args[1]); !refusal.isEmpty())
        throw Failure(refusal);
    out(QStringLiteral("PhotoBase %1: %2").arg(base).arg(QFileInfo(args[1]).absoluteFilePath()));
    return 0;
}

} // namespace

// The order of this table is the order these commands take in commands(), and so in --help.
std::vector<Command> catalogueCommands()
{
    return {
        {"init", "",
         "Creates the photo list and the first PhotoBase file in the program folder as the program's first start\n"
         "does (nothing is created when they exist). Prints the photo list and the first PhotoBase file.",
         runInit},
        {"list", "[--album ID] [--theme ID] [--base ID] [--rank 0..3] [--text T]",
         "The catalogue query of Go!: one line per entry in grid order, tab-separated:\n"
         "id, date, album, theme, base, rank, video (0 or 1), text.\n"
         "--rank is the main window's rank list: 0 Fine, 1 Fine and Good, 2 Good, 3 Normal.",
         runList},
        {"check", "",
         "Verifies the catalogue: database integrity of the photo list and of every present PhotoBase file,\n"
         "an image for every photo in the file its Base names, every Base registered, video files present.\n"
         "Files that are not present are reported as offline. One line per problem; exit 1 if any.",
         runCheck},
        {"relocate", "BASE PATH",
         "Registers PATH as the file of PhotoBase BASE (its Bases id), for a disc that now mounts elsewhere.\n"
         "PATH must be a PhotoBase file holding at least one of the photos the catalogue keeps in BASE\n"
         "(any PhotoBase file when it keeps none there). Prints the PhotoBase id and the new path.",
         runRelocate},
    };
}

} // namespace mv::cli
