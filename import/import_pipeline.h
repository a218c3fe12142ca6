#pragma once
// The import without widgets: photos and videos from files, or every photo of
// another PhotoBase file, into the current PhotoBase file and the photo list.
// The dialog and the batch tool both drive it, so both write the same records
// under the same ids and show the same messages (through the UI seam).

#include "catalog/catalog.h"
#include "platform/batch.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace mv {

// What the import tells whoever shows it; any of them may be left empty.
struct ImportCallbacks {
    // The first panel of the main window's status bar (set and repainted).
    std::function<void(const QString &text)> status;
    // Before each file: file (1-based) of files. For a PhotoBase source also
    // before each of its photos: photo (1-based) of photos; 0 of 0 otherwise.
    std::function<void(int file, int files, int photo, int photos)> progress;
    // Repaints the main window before the records are written.
    std::function<void()> repaint;
    // A catalogue entry is complete (index record and, for a photo, its
    // image): its id and the file it came from.
    std::function<void(qint64 id, const QString &file)> recorded;
    // The recording date text a video's container holds, empty for none;
    // without it (or when empty) a video is dated by its file time.
    std::function<QString(const QString &path)> videoDate;
};

enum class ImportSource { Files, PhotoBase };

// How an import run ended short of its end (Completed: it ran to its end).
enum class ImportEnd { Completed, ReadOnly, NotOpened, Cyclic };

// One prepared file: everything that does not touch the database, so it can
// be made on another thread while the previous file's records are written.
struct PreparedFile {
    QString path;
    // Not catalogued: the message that names the file and says why.
    QString refusal;
    bool video = false;
    QByteArray bytes;     // the photo's file, unchanged
    QString date;         // date text
    QString exif;         // EXIF summary, or the video's full path
    QByteArray thumbnail; // JPEG
};

// Reads and analyses one chosen file as ImportPhotoFile would; throws what
// reading or decoding throws. `honourOrientation`: the thumbnail is made from
// the upright picture (the "Camera Orientation" setting).
PreparedFile PrepareImportFile(const QString &path, bool honourOrientation);
// A name ending in .jpg, .jpeg, .jpe or .jfif in any case.
bool IsPhotoFileName(const QString &path);
// A name ending in the extension of a video container the player plays.
bool IsVideoFileName(const QString &path);
// The open-file filter of the file import: all supported files first, then
// the photos, then the videos.
QString ImportFileFilter();
// "Import .." + the name, or its last 21 characters when longer than 20.
QString ImportStatusText(const QString &fileName);
// The question asked before an import into the PhotoBase file `targetFile`.
QString ImportConfirmationText(ImportSource source, int fileCount, const QString &targetFile);

class ImportPipeline {
public:
    ImportPipeline(Catalog &catalog, ImportCallbacks callbacks = {});

    // From the read-only refusal to "Ready": switches to the chosen PhotoBase
    // file (the current row of QVListB) and imports the files in order. A
    // refusal shows its message and returns how it ended. A failure while
    // importing from files, or while writing the catalogue, is thrown (what
    // came before stays imported); a source PhotoBase file or photo that
    // cannot be read is skipped, and the skipped ones are listed at the end.
    ImportEnd run(const QStringList &files, ImportSource source, bool indexOnly);

    // The two importers; they write into the insertion cursors as run() has
    // set them up, with the album, theme and PhotoBase ids of the current rows.
    void ImportPhotoFile(const QString &path);
    void ImportPhotoBaseFile(const QString &path);

    // How many files may be prepared ahead of the one whose records are being
    // written, on a thread per core (0 prepares on the calling thread).
    void setPrefetch(int files) { prefetch_ = files; }
    void setIndexOnly(bool on) { indexOnly_ = on; }
    // Catalogue entries written by the last run (also when it stopped on an error).
    int imported() const { return report_.doneCount(); }

private:
    struct Target {
        qint64 album = 0, theme = 0, base = 0;
    };
    void beginRecords();
    void storePrepared(const PreparedFile &file);
    // A failed write into the target files, told apart from a failing source.
    class WriteError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    // One catalogue entry and (when image is given) its image, under id;
    // returns id.
    qint64 storeEntry(qint64 id, const QString &date, const QString &exif, const QByteArray &thumbnail,
                    const bool *video, const QByteArray *image);
    void storePhoto(qint64 id, const QByteArray &bytes);
    void storeIndex(qint64 id, const QString &date, const QString &exif, const QByteArray &thumbnail,
                    const bool *video);
    void importFiles(const QStringList &files);
    void status(const QString &text) const;
    void progress(int file, int files, int photo, int photos) const;
    void recorded(qint64 id, const QString &file);

    Catalog &catalog_;
    ImportCallbacks callbacks_;
    Target target_;
    bool indexOnly_ = false;
    int prefetch_ = 3;
    int fileNumber_ = 0, fileCount_ = 0;
    BatchReport report_;
};

} // namespace mv
