#include "import/import_pipeline.h"

#include "import/exif.h"
#include "import/thumbnail.h"
#include "platform/batch.h"
#include "platform/files.h"
#include "platform/jpeg.h"
#include "platform/pictures.h"
#include "platform/ui.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace mv {

namespace {

// The video picture is sized by the 72 x 48 control that shows it.
const QSize kVideoControl(72, 48);

class ImportError : public std::runtime_error {
public:
    explicit ImportError(const QString &message) : std::runtime_error(message.toUtf8().toStdString()) {}
};

QByteArray readWholeFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("Cannot open file \"%1\". %2").arg(QFileInfo(path).absoluteFilePath(), f.errorString()));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw ImportError(QStringLiteral("Cannot read file \"%1\". %2").arg(QFileInfo(path).absoluteFilePath(), f.errorString()));
    return bytes;
}

const QByteArray &videoThumbnail()
{
    static const QByteArray thumb = MakeThumbnail(pictures::videoFrame(), kVideoControl);
    return thumb;
}

// The one list of what the import takes; the filter and the rule read it.
const QStringList kPhotoExtensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
                                   QStringLiteral("jfif")};
const QStringList kVideoExtensions{QStringLiteral("avi"), QStringLiteral("mp4"), QStringLiteral("mov"),
                                   QStringLiteral("m4v"), QStringLiteral("mkv"), QStringLiteral("webm"),
                                   QStringLiteral("mts"), QStringLiteral("m2ts"), QStringLiteral("3gp"),
                                   QStringLiteral("mpg")};

bool hasExtension(const QString &path, const QStringList &extensions)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return dot > slash && extensions.contains(path.mid(dot + 1).toLower());
}

QString patterns(const QStringList &extensions, QChar separator)
{
    QStringList out;
    for (const QString &e : extensions)
        out << QStringLiteral("*.") + e;
    return out.join(separator);
}

bool startsAsJpeg(const QByteArray &bytes)
{
    return bytes.size() >= 3 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xD8 && uint8_t(bytes[2]) == 0xFF;
}

// Prepares the chosen files on a few threads and hands them out in the
// chosen order. A thread takes the next file as soon as it is free, so a core
// never waits for the writer to ask for more; at most `window` files are
// prepared or under way beyond the ones taken, which bounds the memory held.
class PreparedInOrder {
public:
    PreparedInOrder(const QStringList &paths, bool orient, int window, int threads)
        : paths_(paths), orient_(orient), window_(std::max(1, window)), slots_(std::size_t(paths.size()))
    {
        // A thread that cannot start leaves its share to the others, or to
        // the caller when none could (or none is wanted).
        for (int t = 0; t < std::min(threads, int(paths.size())); ++t) {
            try {
                threads_.emplace_back([this] { work(); });
            } catch (const std::system_error &) {
                break;
            }
        }
    }
    ~PreparedInOrder()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread &t : threads_)
            t.join();
    }
    PreparedInOrder(const PreparedInOrder &) = delete;
    PreparedInOrder &operator=(const PreparedInOrder &) = delete;

    // The file at `index` (taken in order), or what preparing it threw.
    PreparedFile take(int index)
    {
        if (threads_.empty())
            return PrepareImportFile(paths_[index], orient_);
        std::unique_lock lock(mutex_);
        Slot &slot = slots_[std::size_t(index)];
        changed_.wait(lock, [&] { return slot.ready; });
        taken_ = index + 1;
        PreparedFile file = std::move(slot.file);
        const std::exception_ptr error = slot.error;
        slot = Slot();
        lock.unlock();
        changed_.notify_all();
        if (error)
            std::rethrow_exception(error);
        return file;
    }

private:
    struct Slot {
        bool ready = false;
        PreparedFile file;
        std::exception_ptr error;
    };

    void work()
    {
        for (;;) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || next_ >= int(paths_.size()) || next_ < taken_ + window_; });
            if (stopping_ || next_ >= int(paths_.size()))
                return;
            const int index = next_++;
            lock.unlock();
            Slot done;
            try {
                done.file = PrepareImportFile(paths_[index], orient_);
            } catch (...) {
                done.error = std::current_exception();
            }
            done.ready = true;
            lock.lock();
            slots_[std::size_t(index)] = std::move(done);
            lock.unlock();
            changed_.notify_all();
        }
    }

    const QStringList paths_;
    const bool orient_;
    const int window_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    int next_ = 0, taken_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace

bool IsPhotoFileName(const QString &path) { return hasExtension(path, kPhotoExtensions); }
bool IsVideoFileName(const QString &path) { return hasExtension(path, kVideoExtensions); }

QString ImportFileFilter()
{
    const QStringList all = kPhotoExtensions + kVideoExtensions;
    return QStringLiteral("All supported files (%1)|%2|JPeg File (%3)|%4|Video File (%5)|%6")
        .arg(patterns(all, QLatin1Char(' ')), patterns(all, QLatin1Char(';')),
             patterns(kPhotoExtensions, QLatin1Char(' ')), patterns(kPhotoExtensions, QLatin1Char(';')),
             patterns(kVideoExtensions, QLatin1Char(' ')), patterns(kVideoExtensions, QLatin1Char(';')));
}

QString ImportStatusText(const QString &fileName)
{
    return QStringLiteral("Import ..") + (fileName.size() > 20 ? fileName.right(21) : fileName);
}

QString ImportConfirmationText(ImportSource source, int fileCount, const QString &targetFile)
{
    if (source == ImportSource::Files)
        return QStringLiteral("Import ") + QString::number(fileCount) + QStringLiteral(" File (s) in ") + targetFile + QStringLiteral(" ?");
    return QStringLiteral("Import File (s) From ") + targetFile + QStringLiteral(" ?");
}

PreparedFile PrepareImportFile(const QString &path, bool honourOrientation)
{
    PreparedFile p;
    p.path = path;
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    p.video = IsVideoFileName(path);
    if (!p.video && !IsPhotoFileName(path)) {
        p.refusal = QStringLiteral("File \"%1\" is neither a JPEG photo nor a video. It is not imported.").arg(fullPath);
        return p;
    }
    if (p.video) {
        p.date = files::modificationTimeText(path);
        p.exif = fullPath;
        p.thumbnail = videoThumbnail();
        return p;
    }
    p.bytes = readWholeFile(path);
    if (!startsAsJpeg(p.bytes)) {
        p.refusal = QStringLiteral("File \"%1\" is not a JPEG photo. It is not imported.").arg(fullPath);
        p.bytes.clear();
        return p;
    }
    ReadExif(p.bytes, p.date, p.exif);
    try {
        // The row-skipping decode gives the same thumbnail as a full decode.
        p.thumbnail = MakePhotoThumbnail(p.bytes, honourOrientation);
    } catch (const jpeg::Error &e) {
        throw ImportError(
            QStringLiteral("Cannot import file \"%1\". %2").arg(fullPath, QString::fromUtf8(e.what())));
    }
    return p;
}

ImportPipeline::ImportPipeline(Catalog &catalog, ImportCallbacks callbacks)
    : catalog_(catalog), callbacks_(std::move(callbacks))
{
}

void ImportPipeline::status(const QString &text) const
{
    if (callbacks_.status)
        callbacks_.status(text);
}

void ImportPipeline::recorded(qint64 id, const QString &file)
{
    report_.done();
    if (callbacks_.recorded)
        callbacks_.recorded(id, file);
}

void ImportPipeline::progress(int file, int files, int photo, int photos) const
{
    if (callbacks_.progress)
        callbacks_.progress(file, files, photo, photos);
}

ImportEnd ImportPipeline::run(const QStringList &chosen, ImportSource source, bool indexOnly)
{
    indexOnly_ = indexOnly;
    db::Query &bases = catalog_.QVListB;
    const qint64 baseId = Catalog::currentId(bases);
    const QString baseFile = bases.isOpen() && !bases.eof() ? bases.text(QStringLiteral("File")) : QString();
    const bool readOnly = bases.isOpen() && !bases.eof() && bases.boolValue(QStringLiteral("ReadOnly"));
    // An index-only import from PhotoBase files writes nothing into this file.
    const bool writesPhotos = !(indexOnly && source == ImportSource::PhotoBase);
    report_ = BatchReport();
    if (baseId != catalog_.currentBaseId()) {
        if (readOnly && writesPhotos) {
            ui::error(QStringLiteral("PhotoBase File is Read Only."));
            return ImportEnd::ReadOnly;
        }
        catalog_.OpenPhotoBase(baseId);
        // Declining the disc prompt leaves the previous file open: nothing
        // meant for the chosen file may go into that one.
        if (catalog_.currentBaseId() != baseId) {
            ui::error(QStringLiteral("PhotoBase File ") + baseFile + QStringLiteral(" is not open. Nothing is imported."));
            return ImportEnd::NotOpened;
        }
    }
    target_.base = baseId;
    target_.album = Catalog::currentId(catalog_.QVListA);
    target_.theme = Catalog::currentId(catalog_.QVListT);
    if (callbacks_.repaint)
        callbacks_.repaint();
    beginRecords();

    fileCount_ = int(chosen.size());
    if (source == ImportSource::Files) {
        importFiles(chosen);
    } else {
        for (int i = 0; i < chosen.size(); ++i) {
            const QString &file = chosen[i];
            if (!indexOnly_ && file == baseFile) {
                ui::error(QStringLiteral("The cyclic reference is not solved."));
                return ImportEnd::Cyclic;
            }
            fileNumber_ = i + 1;
            status(ImportStatusText(file));
            progress(fileNumber_, fileCount_, 0, 0);
            try {
                ImportPhotoBaseFile(file);
            } catch (const ContextError &) {
                throw; // writing into the catalogue failed (a full disc, a failing
                       // device): it would fail for the next source too
            } catch (const std::exception &e) {
                // A source that cannot be read is left for the next one and
                // named at the end.
                report_.skip(file, QString::fromUtf8(e.what()));
            }
        }
    }
    status(QStringLiteral("Ready"));
    report_.showIfSkipped(QStringLiteral("Imported"));
    return ImportEnd::Completed;
}

void ImportPipeline::beginRecords()
{
    catalog_.QEPhotos.setSql(sql::kEmptyPhoto);
    catalog_.QEPhotos.open();
    catalog_.QEListF.setSql(sql::kEmptyRecordForInsert);
    catalog_.QEListF.open();
}

void ImportPipeline::importFiles(const QStringList &chosen)
{
    // Decoding dominates, so the files are prepared on other threads while
    // this one writes the records strictly in the chosen order.
    PreparedInOrder ahead(chosen, catalog_.cameraOrientation(), prefetch_ + 1,
                          prefetch_ > 0 ? std::max(1, int(std::thread::hardware_concurrency())) : 0);
    for (int i = 0; i < chosen.size(); ++i) {
        fileNumber_ = i + 1;
        status(ImportStatusText(chosen[i]));
        progress(fileNumber_, fileCount_, 0, 0);
        const auto doing = [path = chosen[i]] { return QStringLiteral("Importing file ") + QFileInfo(path).absoluteFilePath() + QLatin1Char(':'); };
        const PreparedFile file = inContext(doing, [&] { return ahead.take(i); });
        inContext(doing, [&] { storePrepared(file); });
    }
}

void ImportPipeline::ImportPhotoFile(const QString &path)
{
    storePrepared(PrepareImportFile(path, catalog_.cameraOrientation()));
}

void ImportPipeline::storePrepared(const PreparedFile &file)
{
    if (!file.refusal.isEmpty()) {
        ui::error(file.refusal);
        return;
    }
    const bool video = file.video;
    QString date = file.date;
    if (video && callbacks_.videoDate) {
        // Asked here, on the calling thread: the media library needs its loop.
        const QString recordedOn = callbacks_.videoDate(file.path);
        if (!recordedOn.isEmpty())
            date = recordedOn;
    }
    recorded(storeEntry(catalog_.NextPhotoId(), date, file.exif, file.thumbnail, &video, video ? nullptr : &file.bytes),
             file.path);
}

qint64 ImportPipeline::storeEntry(qint64 id, const QString &date, const QString &exif, const QByteArray &thumbnail,
                                  const bool *video, const QByteArray *image)
{
    try {
        // The image goes in before the entry that names it: a crash, a full
        // disc or a failing device between the two leaves at most an image no
        // entry names (the next import under this id takes its row over),
        // never an entry without its image.
        if (image)
            storePhoto(id, *image);
        storeIndex(id, date, exif, thumbnail, video);
    } catch (const std::exception &e) {
        throw WriteError(e.what());
    }
    return id;
}

void ImportPipeline::storeIndex(qint64 id, const QString &date, const QString &exif, const QByteArray &thumbnail,
                                const bool *video)
{
    db::Query &q = catalog_.QEListF;
    try {
        q.append();
        q.setValue(QStringLiteral("id"), id);
        q.setValue(QStringLiteral("Date"), date);
        q.setValue(QStringLiteral("Albums"), target_.album);
        q.setValue(QStringLiteral("Themes"), target_.theme);
        q.setValue(QStringLiteral("Base"), target_.base);
        q.setValue(QStringLiteral("Exif"), exif);
        q.setValue(QStringLiteral("Rank"), 0);
        if (video)
            q.setValue(QStringLiteral("Video"), *video);
        q.setValue(QStringLiteral("SmallPhoto"), thumbnail);
        q.post();
    } catch (...) {
        q.cancel();
        throw;
    }
}

void ImportPipeline::storePhoto(qint64 id, const QByteArray &bytes)
{
    db::Query &photos = catalog_.QEPhotos;
    try {
        // An image can outlive its catalogue entry (deleted while its file was
        // read-only, or its entry never written); the new photo takes that
        // row over.
        db::Query existing(&catalog_.ADOConnection2, db::CursorType::Dynamic);
        existing.setSql(sql::photo(id));
        existing.open();
        if (!existing.eof()) {
            existing.edit();
            existing.setValue(QStringLiteral("Photo"), bytes);
            existing.post();
            return;
        }
        photos.append();
        photos.setValue(QStringLiteral("Photo"), bytes);
        photos.setValue(QStringLiteral("Id"), id);
        photos.post();
    } catch (...) {
        photos.cancel();
        throw;
    }
}

void ImportPipeline::ImportPhotoBaseFile(const QString &path)
{
    db::Connection source(db::connectionText(path));
    source.open();
    std::vector<qint64> ids;
    {
        db::Query all(&source, db::CursorType::Static);
        all.setSql(sql::kAllPhotoIds);
        all.open();
        const int col = all.fieldIndex(QStringLiteral("id"));
        for (int r = 0; r < all.recordCount(); ++r)
            ids.push_back(all.intAt(r, col));
    }
    const int count = int(ids.size());
    for (int k = 0; k < count; ++k) {
        const qint64 sourceId = ids[std::size_t(k)];
        const QString name = QStringLiteral("Photo ") + QString::number(sourceId) + QStringLiteral(" of ") + path;
        // An index entry keeps the source's id, and photo ids are 32-bit
        // numbers from 1 up; any other id would break the grid and NextPhotoId.
        if (indexOnly_ && (sourceId < 1 || sourceId > std::numeric_limits<qint32>::max())) {
            report_.skip(name, QStringLiteral("the id is not between 1 and 2147483647"));
            continue;
        }
        QByteArray bytes, thumbnail;
        QString date, exif;
        try {
            db::Query one(&source, db::CursorType::Static);
            one.setSql(sql::photo(sourceId));
            one.open();
            if (one.eof())
                continue;
            status(QStringLiteral("Import ..") + QString::number(sourceId));
            progress(fileNumber_, fileCount_, k + 1, count);
            bytes = one.bytes(QStringLiteral("Photo"));
            ReadExif(bytes, date, exif);
            thumbnail = MakePhotoThumbnail(bytes, catalog_.cameraOrientation());
        } catch (const std::exception &e) {
            // One damaged photo costs only itself, not the rest of its file.
            report_.skip(name, QString::fromUtf8(e.what()));
            continue;
        }
        const auto doing = [&] {
            return QStringLiteral("Importing photo ") + QString::number(sourceId) + QStringLiteral(" of ") + path +
                   QStringLiteral(" into ") + catalog_.ADOConnection2.path() + QLatin1Char(':');
        };
        inContext(doing, [&] {
            if (indexOnly_) {
                db::Query indexed(&catalog_.ADOConnection1, db::CursorType::Static);
                indexed.setSql(sql::record(sourceId));
                indexed.open();
                if (!indexed.eof())
                    return;
                recorded(storeEntry(sourceId, date, exif, thumbnail, nullptr, nullptr), path);
            } else {
                recorded(storeEntry(catalog_.NextPhotoId(), date, exif, thumbnail, nullptr, &bytes), path);
            }
        });
    }
}

} // namespace mv
