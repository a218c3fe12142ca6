/*
 * Catalog keeps two database connections: ADOConnection1 on the photo list, with its queries over
 * photos, albums, themes and bases, and ADOConnection2 on the photo base file currently in use.
 * openAtStartup runs first: it creates the list from the FL.mdd template when needed, opens it,
 * registers a first base if there is none, and opens the first listed base. Later calls switch
 * bases, relocate a moved base file, or rerun the catalogue query, which also rebuilds thumbs_
 * with one entry per row. Changes to list contents are announced with listsChanged, and moves of
 * the current rows with currentRowsChanged.
 */
#include "catalog/catalog.h"

#include "platform/files.h"
#include "platform/ui.h"

#include <QFileInfo>
#include <limits>
#include <unordered_set>


namespace mv {

// A blank dataFolder makes the templates come from folder itself.
Catalog::Catalog(const QString &folder, const QString &dataFolder, QObject *parent)
    : QObject(parent), folder_(folder), data_(dataFolder.isEmpty() ? folder : dataFolder)
{
    // Both folders end in a slash so file names can be appended directly; "/data" becomes
    // "/data/".
    for (QString *f : {&folder_, &data_})
        if (!f->endsWith(QLatin1Char('/')))
            *f += QLatin1Char('/');
    // Only the SQL is set here; nothing opens until openAtStartup.
    QVListF.setSql(sql::kCatalogueSelect);
    QVListA.setSql(sql::kAlbums);
    QVListT.setSql(sql::kThemes);
    QVListB.setSql(sql::kBases);
    QEListF.setSql(sql::kEmptyRecord);
}

Catalog::~Catalog() = default;

// Returns 0 for a closed list or one past its last row; callers treat 0 as no current row.
qint64 Catalog::currentId(const db::Query &list)
{
    if (!list.isOpen() || list.eof())
        return 0;
    return list.intValue(QStringLiteral("Id"));
}

void Catalog::openAtStartup()
{
    // Closing first lets a later call reopen on the path as it stands then.
    ADOConnection1.close();
    QString path = photoListPath();
    // A missing list is copied from FL.mdd in the data folder and made writable; why receives the
    // reason a copy failed.
    if (!files::exists(path)) {
        const QString flTemplate = data_ + QStringLiteral("FL.mdd");
        QString why;
        if (files::copyOver(flTemplate, path, &why)) {
            files::clearReadOnly(path);
        } else if (files::exists(flTemplate)) {
            // The template is there: say what refused the copy (a full disk,
            // a read-only folder...) in the file system's own words.
            throw db::Error(QStringLiteral("The catalogue %1 cannot be created from %2.\n%3").arg(path, flTemplate, why));
        } else {
            path.clear();
        }
    }
    ADOConnection1.setConnectionText(db::connectionText(path));
    // Without the template the path is empty and the engine names no file.
    try {
        ADOConnection1.open();
    } catch (const db::Error &e) {
        // Names photoListPath() again because path may have been cleared above.
        throw db::Error(QStringLiteral("Opening the photo list ") + photoListPath() + QStringLiteral(":\n") + e.message());
    }

    QVListB.open();
    QVListB.first();
    // An empty Bases table, as in a new list, gets PhotoBase1.mdb in the catalogue folder as its
    // first base.
    if (QVListB.isEmpty()) {
        const QString first = folder_ + QStringLiteral("PhotoBase1.mdb");
        // An existing PhotoBase1.mdb holds photos: register it rather than
        // copying the empty template over it.
        bool ok = files::exists(first) || files::copyOver(data_ + QStringLiteral("FB.mdd"), first);
        if (ok) {
            files::clearReadOnly(first);
            appendBase(first, QStringLiteral("PhotoBase1"), false);
            // appendBase leaves QVListB on the new row; first() returns the cursor to the top for
            // the step below.
            QVListB.first();
        }
    }
    // The first listed base becomes current; if its file is gone, the current id is 0 and
    // ADOConnection2 is left untouched.
    if (!QVListB.eof()) {
        const QString file = QVListB.text(QStringLiteral("File"));
        if (files::exists(file))
            openPhotoBaseFile(QVListB.intValue(QStringLiteral("Id")), file);
        else
            currentBaseId_ = 0;
    }
    QVListA.open();
    QVListT.open();
    // QEListF gets its empty-record SQL back; pointRecordAt later replaces it for each photo.
    QEListF.setSql(sql::kEmptyRecord);
    QEListF.open();
    emit listsChanged();
}

void Catalog::appendBase(const QString &file, const QString &label, bool readOnly)
{
    db::Query q(&ADOConnection1, db::CursorType::Dynamic);
    // Selecting no row (Id=0) gives a cursor to append to without reading the table; Id is read
    // back after post, so it comes from the database.
    q.setSql(QStringLiteral("select * from Bases where Id=0"));
    q.open();
    q.append();
    q.setValue(QStringLiteral("File"), file);
    q.setValue(QStringLiteral("Label"), label);
    q.setValue(QStringLiteral("ReadOnly"), readOnly);
    q.post();
    const qint64 id = q.intValue(QStringLiteral("Id"));
    // Reopened so the list holds the new row, then moved onto it.
    QVListB.open();
    QVListB.locate(QStringLiteral("Id"), id);
    emit listsChanged();
}

void Catalog::reopenList(db::Query &list)
{
    // The id is read before reopening, which moves the cursor; if it is 0 or no longer found, the
    // list falls back to its first row.
    const qint64 id = currentId(list);
    list.open();
    if (id == 0 || !list.locate(QStringLiteral("Id"), id))
        list.first();
    emit listsChanged();
}

void Catalog::openPhotoBaseFile(qint64 id, const QString &file)
{
    currentBaseId_ = id;
    // QEPhotos is closed before its connection, so no query is left on the old file.
    QEPhotos.close();
    ADOConnection2.close();
    ADOConnection2.setConnectionText(db::connectionText(file));
    ADOConnection2.open();
}

void Catalog::OpenPhotoBase(qint64 id)
{
    if (!QVListB.isOpen() || !QVListB.locate(QStringLiteral("Id"), id)) {
        ui::information(QStringLiteral("Error. Id media = ") + QString::number(id) + QStringLiteral(" not exists."));
        return;
    }
    // Fires as soon as the base row is located, even if the user later cancels.
    emit currentRowsChanged();
    const QString label = QVListB.text(QStringLiteral("Label"));
    QString file = QVListB.text(QStringLiteral("File"));
    // Repeats until the file exists or the user cancels: Ok retries the same path, for instance
    // after inserting a disc, and a successful Locate rereads File from QVListB, which
    // relocatePhotoBase reopened on this base.
    while (!files::exists(file)) {
        const ui::Answer answer = ui::delegate().message(ui::Icon::Error, discPrompt(label, file), ui::Buttons::OkLocateCancel);
        if (answer == ui::Answer::Cancel)
            return;
        if (answer == ui::Answer::Locate && locatePhotoBase(id, file, label))
            file = QVListB.text(QStringLiteral("File"));
    }
    openPhotoBaseFile(id, file);
}

bool Catalog::locatePhotoBase(qint64 id, const QString &file, const QString &label)
{
    // The dialog starts on the missing file's name; a refusal from relocatePhotoBase is shown and
    // counts as not located.
    ui::FileRequest request;
    request.mode = ui::FileRequest::Mode::OpenOne;
    request.title = QStringLiteral("Locate ") + label;
    request.filter = QStringLiteral("Access base (*.mdb)|*.mdb");
    request.fileName = QFileInfo(file).fileName();
    const QStringList chosen = ui::delegate().chooseFiles(request);
    if (chosen.isEmpty())
        return false;
    const QString refusal = relocatePhotoBase(id, chosen.first());
    if (!refusal.isEmpty()) {
        ui::error(refusal);
        return false;
    }
    return true;
}

QString Catalog::relocatePhotoBase(qint64 id, const QString &path)
{
    // The file is compared with the other bases, and stored, in absolute form.
    const QString file = QFileInfo(path).absoluteFilePath();
    {
        db::Query bases(&ADOConnection1, db::CursorType::Static);
        bases.setSql(sql::kBases);
        bases.open();
        if (!bases.locate(QStringLiteral("Id"), id))
            return QStringLiteral("Error. Id media = ") + QString::number(id) + QStringLiteral(" not exists.");
        for (bases.first(); !bases.eof(); bases.next()) {
            // Two entries on one file would store each other's photos.
            if (bases.intValue(QStringLiteral("Id")) != id && bases.text(QStringLiteral("File")) == file)
                return QStringLiteral("File ") + file + QStringLiteral(" is already registered as PhotoBase ")
                       + bases.text(QStringLiteral("Label")) + QStringLiteral(".");
        }
    }
    std::vector<qint64> expected;
    {
        db::Query q(&ADOConnection1, db::CursorType::Static);
        // Videos name the file too but keep no image in it.
        q.setSql(QStringLiteral("select id from ListPhoto where Base=") + QString::number(id)
                 + QStringLiteral(" and (Video is null or Video=0)"));
        q.open();
        for (int r = 0; r < q.recordCount(); ++r)
            expected.push_back(q.intAt(r, 0));
    }
    // With no photos expected, any readable PhotoBase file is taken; otherwise one id in common is
    // enough: expected {4, 7} and stored {7, 9} accepts the file.
    bool holdsOne = expected.empty();
    try {
        db::Connection candidate(db::connectionText(file));
        candidate.open();
        db::Query stored(&candidate, db::CursorType::Static);
        stored.setSql(sql::kAllPhotoIds);
        stored.open();
        const std::unordered_set<qint64> wanted(expected.begin(), expected.end());
        for (int r = 0; r < stored.recordCount() && !holdsOne; ++r)
            holdsOne = wanted.count(stored.intAt(r, 0)) != 0;
    } catch (const db::Error &) {
        // Any database error while opening or reading the candidate is reported the same way.
        return QStringLiteral("File ") + file + QStringLiteral(" is not a PhotoBase file.");
    }
    if (!holdsOne)
        return QStringLiteral("File ") + file + QStringLiteral(" holds none of the photos of PhotoBase ")
               + QString::number(id) + QStringLiteral(". It is not taken.");
    // The selected base row is remembered across the reopen of QVListB, so the selection stays
    // where it was.
    const qint64 current = currentId(QVListB);
    // Single quotes in the path are doubled inside the SQL literal.
    ADOConnection1.execute(QStringLiteral("update Bases set File='") + QString(file).replace(QLatin1Char('\''), QStringLiteral("''"))
                           + QStringLiteral("' where Id=") + QString::number(id));
    QVListB.open();
    if (current == 0 || !QVListB.locate(QStringLiteral("Id"), current))
        QVListB.first();
    emit listsChanged();
    return QString();
}

qint64 Catalog::NextPhotoId()
{
    db::Query q(&ADOConnection1, db::CursorType::Static);
    q.setSql(sql::kMaxId);
    q.open();
    // With no row returned, the first id is 1.
    if (q.eof())
        return 1;
    const qint64 highest = q.value(0).toLongLong();
    // The limit matches the qint32 ids kept in thumbs_; at the limit an error is thrown instead of
    // an id being returned.
    if (highest >= std::numeric_limits<qint32>::max())
        throw db::Error(QStringLiteral("The photo list already holds the highest photo id, %1; no new photo can be added.").arg(highest));
    return highest + 1;
}

QString Catalog::labelFor(const QString &fileName)
{
    // Longer names keep only their last 15 characters: "PhotoBase12.mdb" (15) stays whole, and
    // "/data/PhotoBase12.mdb" becomes "PhotoBase12.mdb".
    return fileName.size() <= 15 ? fileName : fileName.right(15);
}

QString Catalog::discPrompt(const QString &label, const QString &file)
{
    return QStringLiteral("Insert Disc Label as ") + label + QStringLiteral("  (File ") + file + QStringLiteral(")");
}

bool Catalog::createPhotoBaseFile(const QString &fileName)
{
    // A failed copy registers nothing and returns false.
    if (!files::copyOver(data_ + QStringLiteral("FB.mdd"), fileName))
        return false;
    files::clearReadOnly(fileName);
    appendBase(fileName, labelFor(fileName), false);
    return true;
}

void Catalog::runCatalogueQuery(const sql::CatalogueFilter &filter)
{
    QVListF.close();
    // thumbs_ is emptied along with the old result, then refilled with one entry per row, each
    // holding only that row's id.
    thumbs_.clear();
    QVListF.setSql(sql::catalogueQuery(filter).join(QLatin1Char('\n')));
    QVListF.open();
    const int n = QVListF.recordCount();
    const int idCol = QVListF.fieldIndex(QStringLiteral("id"));
    thumbs_.resize(std::size_t(n));
    for (int r = 0; r < n; ++r)
        thumbs_[std::size_t(r)].id = qint32(QVListF.intAt(r, idCol));
}

void Catalog::reopenCatalogueQuery()
{
    // Reruns only a query that was set before, and only while the photo list is open.
    if (!QVListF.sql().isEmpty() && ADOConnection1.isOpen())
        QVListF.open();
}

bool Catalog::pointRecordAt(qint64 id)
{
    // Albums, themes and bases are moved onto the record's own ids, each only if its list is open;
    // when no record is found, false is returned and they stay where they were.
    QEListF.setSql(sql::record(id));
    QEListF.open();
    if (QEListF.eof())
        return false;
    if (QVListA.isOpen())
        QVListA.locate(QStringLiteral("Id"), QEListF.value(QStringLiteral("Albums")));
    if (QVListT.isOpen())
        QVListT.locate(QStringLiteral("Id"), QEListF.value(QStringLiteral("Themes")));
    if (QVListB.isOpen())
        QVListB.locate(QStringLiteral("Id"), QEListF.value(QStringLiteral("Base")));
    emit currentRowsChanged();
    return true;
}

int Catalog::markedCount() const
{
    int n = 0;
    for (const auto &t : thumbs_)
        n += t.marked ? 1 : 0;
    return n;
}

// Looks up the base file of photo id in the photo list and reads the image from that file; returns
// nullopt if either row is missing. When kept is given, the file's connection comes from it and
// stays there; otherwise a connection is opened for this call alone.
std::optional<QByteArray> StoredImage(db::Connection &photoList, qint64 id, db::Connections *kept)
{
    db::Query where(&photoList, db::CursorType::Static);
    where.setSql(sql::fileOf(id));
    where.open();
    if (where.eof())
        return std::nullopt;
    const QString file = where.text(QStringLiteral("File"));
    db::Connection own(db::connectionText(file));
    // own is built either way but opened only when no kept set is passed.
    if (!kept)
        own.open();
    db::Query image(kept ? &kept->open(file) : &own, db::CursorType::Static);
    image.setSql(sql::photo(id));
    image.open();
    if (image.eof())
        return std::nullopt;
    return image.longBytes(QStringLiteral("Photo"));
}

} // namespace mv
