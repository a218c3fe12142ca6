// import: photos and videos from files, or the photos of a PhotoBase file,
// exactly as the import dialog brings them in.
#include "tools/cli/cli.h"

#include "catalog/catalog.h"
#include "import/import_pipeline.h"
#include "import/video_date.h"
#include "platform/files.h"

#include <QFileInfo>

namespace mv::cli {

namespace {

// Makes the row with this Id the current row of a list, as picking it in the
// dialog would; without an option the list's first row (lowest id) is used.
void pick(db::Query &list, const std::optional<QString> &option, const char *what)
{
    // Without an option, the list's first row becomes the current row.
    if (!option) {
        list.first();
        return;
    }
    const int id = toInt(*option, what);
    // When no row has this Id, the error skips the leading two dashes through what + 2. For
    // example, "--album" with 7 reports "there is no album with id 7", with exit code 1.
    if (!list.locate(QStringLiteral("Id"), id))
        throw Failure(QStringLiteral("there is no %1 with id %2").arg(QLatin1String(what + 2)).arg(id));
}

int runImport(Context &c, QStringList args)
{
    // Every option and flag is taken before rejectOptions, so options may appear anywhere on the
    // line. --from-base takes exactly one PhotoBase file and allows no FILE words, while
    // --index-only is refused without it.
    const std::optional<QString> base = takeOption(args, QStringLiteral("--base"));
    const std::optional<QString> album = takeOption(args, QStringLiteral("--album"));
    const std::optional<QString> theme = takeOption(args, QStringLiteral("--theme"));
    const std::optional<QString> fromBase = takeOption(args, QStringLiteral("--from-base"));
    const bool indexOnly = takeFlag(args, QStringLiteral("--index-only"));
    rejectOptions(args);
    QStringList chosen;
    if (fromBase) {
        expectCount(args, 0, "no FILE with --from-base");
        chosen << *fromBase;
    } else {
        if (indexOnly)
            throw usage(QStringLiteral("--index-only goes with --from-base"));
        if (args.isEmpty())
            throw usage(QStringLiteral("expected FILE..."));
        chosen = args;
    }
    // The open-file dialog accepts existing files only.
    for (QString &f : chosen) {
        // Every chosen path is checked and made absolute before the catalogue is opened, so a
        // missing file fails without touching the catalogue.
        if (!files::exists(f))
            throw Failure(QStringLiteral("%1: no such file").arg(f));
        f = QFileInfo(f).absoluteFilePath();
    }

    Catalog &cat = c.catalog();
    // The lists are positioned after the catalogue opens and before the pipeline runs, so a bad id
    // fails before anything is imported.
    pick(cat.QVListB, base, "--base");
    pick(cat.QVListA, album, "--album");
    pick(cat.QVListT, theme, "--theme");

    ImportCallbacks callbacks;
    // Progress goes to stderr so that stdout carries only the id and file records. Photo counts
    // appear only when photos is positive, for example "import: file 2 of 3, photo 5 of 40".
    callbacks.progress = [](int file, int files, int photo, int photos) {
        if (photos > 0)
            err(QStringLiteral("import: file %1 of %2, photo %3 of %4").arg(file).arg(files).arg(photo).arg(photos));
        else
            err(QStringLiteral("import: file %1 of %2").arg(file).arg(files));
    };
    callbacks.recorded = [](qint64 id, const QString &file) { out(QStringLiteral("%1\t%2").arg(id).arg(file)); };
    callbacks.videoDate = VideoRecordingDate;
    // The pipeline is given the opened catalogue and these callbacks. recorded prints one stdout
    // line per record as the pipeline reports it.
    ImportPipeline pipeline(cat, callbacks);
    const ImportEnd end = pipeline.run(chosen, fromBase ? ImportSource::PhotoBase : ImportSource::Files, indexOnly);
    // Any end other than Completed gives exit code 1.
    return end == ImportEnd::Completed ? 0 : 1;
}

} // namespace

std::vector<Command> importCommands()
{
    return {
        {"import", "[--base ID] [--album ID] [--theme ID] FILE...\n       marvisto-cli import --from-base FILE.mdb [--index-only] [--base ID] [--album ID] [--theme ID]",
         "As the import dialog: JPEG photos (.jpg, .jpeg, .jpe, .jfif in any case) and videos (.avi, .mp4, .mov,\n"
         ".m4v, .mkv, .webm, .mts, .m2ts, .3gp, .mpg) from files, or every photo of another PhotoBase file; any\n"
         "other file is refused with a message (exit 1) and the others are imported. --base, --album and\n"
         "--theme pick the target PhotoBase file, album and theme by id; without them the lowest-id row of each\n"
         "list is used. A video is dated by the recording date its container holds, else by its file time.\n"
         "One line per record on stdout: id, tab, file. Progress on stderr.",
         runImport},
    };
}

} // namespace mv::cli
