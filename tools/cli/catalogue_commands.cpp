// init, list and check: the catalogue itself.
#include "tools/cli/cli.h"

#include "catalog/catalog.h"
#include "platform/files.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace mv::cli {

namespace {

int runInit(Context &c, QStringList args)
{
    rejectOptions(args);
    expectCount(args, 0, "no arguments");
    Catalog &cat = c.catalog();
    out(QStringLiteral("%1\t%2").arg(cat.photoListPath(), cat.QVListB.isEmpty() ? QString() : cat.QVListB.text(QStringLiteral("File"))));
    return 0;
}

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
    QHash<qint64, int> at;
    for (int r = 0; r < rows.recordCount(); ++r)
        at.insert(rows.intAt(r, 0), r);
    for (const ThumbEntry &t : cat.thumbs()) {
        const int r = at.value(t.id, -1);
        if (r < 0)
            continue;
        QStringList cols;
        for (int i = 0; i < 8; ++i) {
            QVariant v = rows.valueAt(r, i);
            if (i == 6)
                v = v.toLongLong() != 0 ? 1 : 0;
            cols << v.toString().replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
        out(cols.join(QLatin1Char('\t')));
    }
    return 0;
}

// The space that vacuum would hand back: the file's free pages.
qint64 freeBytes(db::Connection &connection)
{
    db::Query q(&connection);
    q.setSql(QStringLiteral("select (select freelist_count from pragma_freelist_count) * "
                            "(select page_size from pragma_page_size)"));
    q.open();
    return q.value(0).toLongLong();
}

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

// An image row may be the only copy of a photo: it counts as unnamed only
// when no entry has its id, or the entry's own file is present and holds the
// image.
struct Stored {
    QSet<qint64> ids;
    QHash<qint64, qint64> bytes; // id -> image size
};

int runCheck(Context &c, QStringList args)
{
    const bool repair = takeFlag(args, QStringLiteral("--repair"));
    rejectOptions(args);
    expectCount(args, 0, "no arguments");
    Catalog &cat = c.catalog();
    int problems = 0;
    auto problem = [&](const QString &text) {
        out(text);
        ++problems;
    };
    if (const QString p = integrity(cat.ADOConnection1); !p.isEmpty())
        problem(QStringLiteral("%1: damaged: %2").arg(cat.photoListPath(), p));

    // Every present PhotoBase file: its integrity and the ids it stores.
    const std::vector<BaseFile> bases = registeredBases(cat);
    QHash<QString, Stored> stored; // by canonical path: two rows may name one file
    QHash<qint64, QString> canonicalOf;
    for (const BaseFile &b : bases) {
        if (!b.present) {
            out(QStringLiteral("offline: PhotoBase %1 (%2): %3 is not present").arg(b.id).arg(b.label, b.file));
            continue;
        }
        const QString canonical = QFileInfo(b.file).canonicalFilePath();
        if (stored.contains(canonical)) {
            canonicalOf.insert(b.id, canonical);
            continue;
        }
        try {
            db::Connection pb(db::connectionText(b.file));
            pb.open();
            if (const QString p = integrity(pb); !p.isEmpty())
                problem(QStringLiteral("%1: damaged: %2").arg(b.file, p));
            db::Query ids(&pb);
            ids.setSql(QStringLiteral("select Id, length(Photo) from Photos"));
            ids.open();
            Stored &s = stored[canonical];
            for (int r = 0; r < ids.recordCount(); ++r) {
                s.ids.insert(ids.intAt(r, 0));
                s.bytes.insert(ids.intAt(r, 0), ids.intAt(r, 1));
            }
            canonicalOf.insert(b.id, canonical);
        } catch (const db::Error &e) {
            problem(QStringLiteral("%1: cannot be read: %2").arg(b.file, e.message()));
        }
    }

    // Entries: each must reach its image. With --repair, those whose image is
    // missing from a present file go, after they are listed.
    QList<qint64> imageless;
    QHash<qint64, QString> entryFile; // id -> canonical file of a non-video entry
    QSet<qint64> entryIds;
    db::Query entries(&cat.ADOConnection1);
    entries.setSql(QStringLiteral("select id, Base, Video, Exif from ListPhoto order by id"));
    entries.open();
    for (int r = 0; r < entries.recordCount(); ++r) {
        const qint64 id = entries.intAt(r, 0);
        const qint64 base = entries.intAt(r, 1);
        entryIds.insert(id);
        if (entries.intAt(r, 2) != 0) {
            const QString path = entries.valueAt(r, 3).toString();
            if (!files::exists(path))
                problem(QStringLiteral("photo %1: video file %2 not found").arg(id).arg(path));
            continue;
        }
        const BaseFile *b = findBase(bases, base);
        if (!b) {
            problem(QStringLiteral("photo %1: PhotoBase %2 is not registered").arg(id).arg(base));
            continue;
        }
        if (!canonicalOf.contains(base))
            continue; // offline or unreadable: nothing known about its images
        entryFile.insert(id, canonicalOf.value(base));
        if (!stored.value(canonicalOf.value(base)).ids.contains(id)) {
            problem(QStringLiteral("photo %1: no image in %2").arg(id).arg(b->file));
            imageless << id;
        }
    }

    // Image rows that no entry names, in files the tool may write.
    int repaired = 0;
    QSet<QString> seen;
    for (const BaseFile &b : bases) {
        const QString canonical = canonicalOf.value(b.id);
        if (canonical.isEmpty() || seen.contains(canonical))
            continue;
        seen.insert(canonical);
        const Stored &s = stored[canonical];
        QList<qint64> unnamed;
        for (qint64 id : s.ids)
            if (!entryIds.contains(id) || (entryFile.contains(id) && entryFile.value(id) != canonical &&
                                           stored.value(entryFile.value(id)).ids.contains(id)))
                unnamed << id;
        std::sort(unnamed.begin(), unnamed.end());
        if (unnamed.isEmpty())
            continue;
        // A read-only file keeps the images of photos deleted from the
        // catalogue by design; they are no fault and are left alone.
        if (b.readOnly)
            continue;
        for (qint64 id : unnamed)
            problem(QStringLiteral("image %1 in %2: no entry names it (%3 bytes)").arg(id).arg(b.file).arg(s.bytes.value(id)));
        if (!repair)
            continue;
        db::Connection pb(db::connectionText(b.file));
        pb.open();
        for (qint64 id : unnamed) {
            pb.execute(sql::deletePhoto(id));
            out(QStringLiteral("removed image %1 from %2").arg(id).arg(b.file));
            ++repaired;
        }
        out(QStringLiteral("%1: compact would free %2 bytes").arg(b.file).arg(freeBytes(pb)));
    }
    if (repair) {
        for (qint64 id : imageless) {
            cat.ADOConnection1.execute(sql::deleteRecord(id));
            out(QStringLiteral("removed photo %1, its image is missing").arg(id));
            ++repaired;
        }
    }
    return problems == repaired ? 0 : 1;
}

int runNewBase(Context &c, QStringList args)
{
    rejectOptions(args);
    expectCount(args, 1, "PATH");
    // Bases.File is used verbatim by every reader, wherever it runs from.
    const QString fileName = QFileInfo(args[0]).absoluteFilePath() + QStringLiteral(".mdb");
    if (QFileInfo::exists(fileName))
        throw Failure(QStringLiteral("%1 already exists; it is not replaced").arg(fileName));
    Catalog &cat = c.catalog();
    if (!cat.createPhotoBaseFile(fileName))
        throw Failure(QStringLiteral("%1 cannot be made from the template %2").arg(fileName, cat.programFolder() + QStringLiteral("FB.mdd")));
    out(QString::number(Catalog::currentId(cat.QVListB)));
    return 0;
}

int runDiscs(Context &c, QStringList args)
{
    const std::vector<qint64> ids = photoIds(args);
    Catalog &cat = c.catalog();
    const std::vector<BaseFile> bases = registeredBases(cat);
    std::vector<std::pair<const BaseFile *, int>> needed; // in order of first need
    int rc = 0;
    for (qint64 id : ids) {
        if (!cat.pointRecordAt(id)) {
            complain(QStringLiteral("photo %1: there is no photo with this id").arg(id));
            rc = 1;
            continue;
        }
        // A video is played from where it lies; it needs no PhotoBase file.
        if (cat.QEListF.boolValue(QStringLiteral("Video")))
            continue;
        const qint64 base = cat.QEListF.intValue(QStringLiteral("Base"));
        const BaseFile *b = findBase(bases, base);
        if (!b) {
            complain(QStringLiteral("photo %1: PhotoBase %2 is not registered").arg(id).arg(base));
            rc = 1;
            continue;
        }
        auto at = std::find_if(needed.begin(), needed.end(), [&](const auto &n) { return n.first == b; });
        if (at == needed.end())
            needed.emplace_back(b, 1);
        else
            ++at->second;
    }
    for (const auto &[b, count] : needed)
        out(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                .arg(b->id)
                .arg(b->label, b->file, b->present ? QStringLiteral("present") : QStringLiteral("offline"),
                     b->readOnly ? QStringLiteral("read-only") : QStringLiteral("writable"))
                .arg(count));
    return rc;
}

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

std::vector<Command> catalogueCommands()
{
    return {
        {"init", "",
         "Creates the photo list and the first PhotoBase file in the catalogue folder as the program's first start\n"
         "does (nothing is created when they exist). Prints the photo list and the first PhotoBase file.",
         runInit},
        {"list", "[--album ID] [--theme ID] [--base ID] [--rank 0..3] [--text T]",
         "The catalogue query of Go!: one line per entry in grid order, tab-separated:\n"
         "id, date, album, theme, base, rank, video (0 or 1), text.\n"
         "--rank is the main window's rank list: 0 Fine, 1 Fine and Good, 2 Good, 3 Normal.",
         runList},
        {"check", "[--repair]",
         "Verifies the catalogue: database integrity of the photo list and of every present PhotoBase file,\n"
         "an image for every photo in the file its Base names, every Base registered, video files present, and\n"
         "no image in a writable PhotoBase file that no entry names. Files that are not present are reported as\n"
         "offline. One line per problem; exit 1 if any is left.\n"
         "--repair removes the unnamed images (and says how much space compact would then free) and, after\n"
         "listing them, the entries whose image is missing from a present PhotoBase file. Offline and read-only\n"
         "PhotoBase files are never touched.",
         runCheck},
        {"new-base", "PATH",
         "As New PhotoBase File: makes PATH.mdb from the template and registers it (label: its last 15\n"
         "characters). Prints the new PhotoBase id. An existing file is never replaced.",
         runNewBase},
        {"discs", "ID...",
         "Which PhotoBase files the given photos need, one line per file, tab-separated: id, label, file,\n"
         "present or offline, read-only or writable, and how many of the photos it holds.",
         runDiscs},
        {"relocate", "BASE PATH",
         "Registers PATH as the file of PhotoBase BASE (its Bases id), for a disc that now mounts elsewhere.\n"
         "PATH must be a PhotoBase file holding at least one of the photos the catalogue keeps in BASE\n"
         "(any PhotoBase file when it keeps none there). Prints the PhotoBase id and the new path.",
         runRelocate},
    };
}

} // namespace mv::cli
