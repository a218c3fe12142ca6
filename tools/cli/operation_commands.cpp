// delete, copy, move and export: the program's batch commands on the given
// ids, in the given order, through the same operations the main window runs.
#include "tools/cli/cli.h"

#include "catalog/catalog.h"
#include "operations/photo_operations.h"
#include "platform/files.h"

#include <future>
#include <optional>

namespace mv::cli {

namespace {

// What is left of a photo's work once the next photo may start: true when
// the photo is done, false when it was left alone; may throw.
using Rest = std::function<bool()>;

// Runs one photo after another; a photo that cannot be done is reported and
// the others go on. `start` begins a photo and hands back the rest of it;
// with `overlap` the rest of one photo runs on while the next one starts
// (a file being flushed while the next photo is read), and is reported
// before anything about the next one, so the lines keep the photos' order.
// A rest returns false when it left the photo alone (the UI seam then holds
// the reason, such as the prompt for a missing disc).
int eachPhoto(Catalog &cat, const std::vector<qint64> &ids, const std::function<Rest(std::size_t k, qint64 id)> &start,
              const std::function<QString(qint64 id)> &notDone, bool overlap)
{
    int rc = 0;
    auto report = [&](qint64 id, const QString &why) {
        if (!why.isEmpty()) {
            complain(QStringLiteral("photo %1: %2").arg(id).arg(why));
            rc = 1;
        }
    };
    auto reason = [](const std::function<bool()> &step, const std::function<QString()> &whenFalse) {
        QString why;
        try {
            if (!step())
                why = whenFalse();
        } catch (const std::exception &e) {
            why = QString::fromUtf8(e.what());
        }
        const QStringList told = takeUiMessages();
        return told.isEmpty() ? why : told.join(QLatin1String("; "));
    };
    // The photo whose rest is still running.
    std::optional<std::pair<qint64, Rest>> pending;
    auto settle = [&] {
        if (pending) {
            const auto [id, rest] = *std::exchange(pending, std::nullopt);
            report(id, reason(rest, [&] { return notDone(id); }));
        }
    };
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const qint64 id = ids[k];
        Rest rest;
        takeUiMessages();
        const QString why = reason(
            [&] {
                if (!cat.pointRecordAt(id))
                    throw std::runtime_error("there is no photo with this id");
                rest = start(k, id);
                return true;
            },
            [] { return QString(); });
        settle();
        if (why.isEmpty())
            pending.emplace(id, std::move(rest));
        report(id, why);
        if (!overlap)
            settle();
    }
    settle();
    return rc;
}

// A photo done from start to end before the next one starts.
std::function<Rest(std::size_t, qint64)> whole(std::function<bool(std::size_t, qint64)> one)
{
    return [one = std::move(one)](std::size_t k, qint64 id) -> Rest {
        const bool done = one(k, id);
        return [done] { return done; };
    };
}

QString leftAlone(qint64) { return QStringLiteral("its PhotoBase file could not be opened"); }

// A destination as the pickers offer it: registered, and for copy writable.
// Its file must be there before the first photo goes.
const BaseFile &destination(const std::vector<BaseFile> &bases, const QString &option, const char *what, bool writable)
{
    const qint64 id = toInt(option, what);
    const BaseFile *b = findBase(bases, id);
    if (!b)
        throw Failure(QStringLiteral("there is no PhotoBase file with id %1").arg(id));
    if (writable && b->readOnly)
        throw Failure(QStringLiteral("%1 is read-only").arg(b->describe()));
    if (!b->present)
        throw Failure(missingDisc(*b));
    return *b;
}

int runDelete(Context &c, QStringList args)
{
    const std::vector<qint64> ids = photoIds(args);
    Catalog &cat = c.catalog();
    PhotoOperations ops(cat);
    return eachPhoto(
        cat, ids,
        whole([&](std::size_t, qint64 id) {
            if (!ops.DeleteOnePhoto(id))
                return false;
            out(QString::number(id));
            return true;
        }),
        leftAlone, false);
}

int runCopy(Context &c, QStringList args)
{
    const QString to = needOption(args, QStringLiteral("--to"), "copy", "BASE");
    const std::vector<qint64> ids = photoIds(args);
    Catalog &cat = c.catalog();
    const std::vector<BaseFile> bases = registeredBases(cat);
    const BaseFile &dest = destination(bases, to, "--to", true);
    PhotoOperations ops(cat);
    qint64 next = cat.NextPhotoId();
    return eachPhoto(
        cat, ids,
        whole([&](std::size_t, qint64 id) {
            if (!ops.CopyOnePhoto(id, next, dest.file, dest.id))
                return false;
            out(QStringLiteral("%1\t%2").arg(id).arg(next));
            ++next;
            return true;
        }),
        leftAlone, false);
}

// A row of the album or theme list, as the move dialog's pickers offer them.
qint64 listRow(db::Query &list, const QString &option, const char *what)
{
    const qint64 id = toInt(option, what);
    if (!list.locate(QStringLiteral("Id"), id))
        throw Failure(QStringLiteral("there is no %1 with id %2").arg(QLatin1String(what + 2)).arg(id));
    return id;
}

int runMove(Context &c, QStringList args)
{
    const std::optional<QString> base = takeOption(args, QStringLiteral("--base"));
    const std::optional<QString> album = takeOption(args, QStringLiteral("--album"));
    const std::optional<QString> theme = takeOption(args, QStringLiteral("--theme"));
    const std::optional<QString> rank = takeOption(args, QStringLiteral("--rank"));
    MoveValues v;
    if (rank)
        v.rank = toIntIn(*rank, "--rank", 0, 2);
    const std::vector<qint64> ids = photoIds(args);
    if (!base && !album && !theme && !rank)
        throw usage(QStringLiteral("move needs at least one of --base, --album, --theme, --rank"));
    Catalog &cat = c.catalog();
    const std::vector<BaseFile> bases = registeredBases(cat);
    if (base) {
        // Move does not consult ReadOnly: the media decide.
        const BaseFile &dest = destination(bases, *base, "--base", false);
        v.newBase = dest.id;
        v.destinationFile = dest.file;
    }
    if (album)
        v.album = listRow(cat.QVListA, *album, "--album");
    if (theme)
        v.theme = listRow(cat.QVListT, *theme, "--theme");
    PhotoOperations ops(cat);
    return eachPhoto(
        cat, ids,
        whole([&](std::size_t, qint64 id) {
            if (!ops.MoveOnePhoto(id, v.newBase, v.rank, v.theme, v.album, v.destinationFile))
                return false;
            out(QString::number(id));
            return true;
        }),
        leftAlone, false);
}

int runExport(Context &c, QStringList args)
{
    const QString stem = needOption(args, QStringLiteral("--stem"), "export", "PATH");
    const std::vector<qint64> ids = photoIds(args);
    Catalog &cat = c.catalog();
    const std::vector<BaseFile> bases = registeredBases(cat);
    PhotoOperations ops(cat);
    db::Connections kept;
    // Each file is written beside its name while the file before is flushed
    // and put in place; the files are put in place one after another, each
    // flushed before its line.
    std::shared_future<void> finishing;
    return eachPhoto(
        cat, ids,
        [&](std::size_t k, qint64 id) -> Rest {
            const QString name = stem + QString::number(k) + QStringLiteral(".jpg");
            // Export opens the file without a prompt; a missing disc is named
            // as the other commands name it rather than as a failed open.
            const BaseFile *b = findBase(bases, cat.QEListF.intValue(QStringLiteral("Base")));
            if (b && !b->present && !cat.QEListF.boolValue(QStringLiteral("Video")))
                throw Failure(missingDisc(*b));
            const std::optional<QByteArray> bytes = ops.exportImage(id, &kept);
            if (!bytes)
                return [] { return false; };
            auto file = std::make_unique<files::WholeFile>(name, *bytes);
            // The task lets go of the file before it once that is done: what
            // it captured lives as long as its future, and each future holds
            // the one before.
            finishing = std::async(std::launch::async, [before = finishing, file = std::move(file)]() mutable {
                            if (const std::shared_future<void> previous = std::exchange(before, {}); previous.valid())
                                previous.wait();
                            file->finish();
                        }).share();
            return [finished = finishing, id, name] {
                finished.get();
                out(QStringLiteral("%1\t%2").arg(id).arg(name));
                return true;
            };
        },
        [](qint64) { return QStringLiteral("has no stored image to export"); }, true);
}

} // namespace

std::vector<Command> operationCommands()
{
    return {
        {"delete", "ID...",
         "As Delete: removes each photo's catalogue entry and, unless its PhotoBase file is read-only, its image.\n"
         "One line per photo deleted on stdout. A photo that cannot be deleted (unknown id, its file not present)\n"
         "is reported on stderr and the others go on; exit 1 if any was not deleted.",
         runDelete},
        {"copy", "--to BASE ID...",
         "As Copy into the writable PhotoBase file BASE: each photo gets a new entry under the next free id and a\n"
         "copy of its image. One line per photo copied: old id, tab, new id. A photo that cannot be copied is\n"
         "reported on stderr and the others go on; exit 1 if any was not copied.",
         runCopy},
        {"move", "[--base ID] [--album ID] [--theme ID] [--rank 0..2] ID...",
         "As Move: moves each photo's image into PhotoBase file --base and sets the album, theme and rank given\n"
         "(rank 0 Normal, 1 Good, 2 Fine); what is not given stays. Ids are kept. One line per photo done; a\n"
         "photo that cannot be done is reported on stderr and the others go on; exit 1 if any was not done.",
         runMove},
        {"export", "--stem PATH ID...",
         "As Export: writes the stored image of the k-th given id (counted from 0) unchanged to PATHk.jpg,\n"
         "replacing a file of that name. One line per file written: id, tab, file. A photo without a stored\n"
         "image or whose file is not present is reported on stderr and the others go on; exit 1 if any.",
         runExport},
    };
}

} // namespace mv::cli
