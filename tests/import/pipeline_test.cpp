/*
 * Checks ImportPipeline end to end. Chosen photo and video files, or whole PhotoBase files, become
 * ListPhoto index rows read through ADOConnection1 and image bytes in the Photos table of the
 * target PhotoBase file, read back with test::storedPhotos. Each test opens a fresh Catalog in its
 * own program folder; ScriptedUi records and answers message boxes, and the callbacks record
 * status texts, four-number progress reports and repaints. run() builds a new pipeline per call,
 * so several runs in one test share the catalogue and count ids on from the rows already there.
 * Covered are texts, file-name classes, ids, thumbnails, EXIF fields, threading, videos, malformed
 * and unreadable files, the target file, read-only and missing targets, PhotoBase sources,
 * index-only runs, cyclic references and camera orientation.
 */
#include "import/exif.h"
#include "import/import_pipeline.h"
#include "import/thumbnail.h"
#include "platform/files.h"
#include "platform/jpeg.h"
#include "platform/pictures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <array>
#include <tuple>
#include <map>
#include <memory>

using namespace mv;

namespace {

// One ListPhoto row as read back; textNull records whether Text is NULL rather than its value, and
// thumb holds the SmallPhoto JPEG bytes.
struct Row {
    qint64 id = 0, base = 0, album = 0, theme = 0, rank = -1;
    QString date, exif;
    bool video = false, textNull = false;
    QByteArray thumb;
};

// All rows ordered by id, so with ids handed out in import order the vector follows the order the
// files were chosen.
std::vector<Row> listRows(db::Connection &c)
{
    db::Query q(&c, db::CursorType::Static);
    q.setSql(QStringLiteral("select * from ListPhoto order by id"));
    q.open();
    std::vector<Row> out;
    for (q.first(); !q.eof(); q.next()) {
        Row r;
        r.id = q.intValue("id");
        r.base = q.intValue("Base");
        r.album = q.intValue("Albums");
        r.theme = q.intValue("Themes");
        r.rank = q.intValue("Rank");
        r.date = q.text("Date");
        r.exif = q.text("Exif");
        r.video = q.boolValue("Video");
        r.textNull = q.isNull("Text");
        r.thumb = q.bytes("SmallPhoto");
        out.push_back(r);
    }
    return out;
}


QSize jpegSize(const QByteArray &bytes) { return jpeg::readSize(bytes); }

// A PhotoBase file outside the register holding the given photos.
void makeSourceBase(const QString &templateFile, const QString &file, const std::vector<std::pair<qint64, QByteArray>> &photos)
{
    // Any earlier file of that name is removed so the copy starts from the template, and the
    // read-only flag is cleared so rows can be added.
    QFile::remove(file);
    ASSERT_TRUE(files::copyOver(templateFile, file));
    files::clearReadOnly(file);
    db::Connection c(db::connectionText(file));
    c.open();
    db::Query q(&c, db::CursorType::Dynamic);
    // The select only opens an appendable cursor on Photos; none of the tests' photos uses id 0.
    q.setSql(QStringLiteral("select * from Photos where id=0"));
    q.open();
    for (const auto &[id, bytes] : photos) {
        q.append();
        q.setValue("Id", id);
        q.setValue("Photo", bytes);
        q.post();
    }
}

class Import : public ::testing::Test {
protected:
    // The catalogue opens inside the program folder; src is the temporary folder holding the files
    // to import.
    void SetUp() override
    {
        catalog = std::make_unique<Catalog>(folder.path());
        catalog->openAtStartup();
        ASSERT_TRUE(src.isValid());
    }

    QString base1() const { return folder.file("PhotoBase1.mdb"); }
    QString srcFile(const QString &name) const { return src.path() + QLatin1Char('/') + name; }

    QString jpegFile(const QString &name, int w, int h, unsigned seed)
    {
        const QString path = srcFile(name);
        EXPECT_TRUE(test::writeFile(path, jpeg::encode(test::randomBitmap(w, h, seed), 90)));
        return path;
    }
    // Writes the given bytes unchanged, for files that are malformed or not JPEG at all.
    QString bytesFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = srcFile(name);
        EXPECT_TRUE(test::writeFile(path, bytes));
        return path;
    }

    // progress keeps each report's four numbers in order; in the PhotoBase test {1, 4, 1, 2} reads
    // as file 1 of 4, photo 1 of 2, while file imports leave the last two at 0.
    ImportCallbacks callbacks()
    {
        ImportCallbacks c;
        c.status = [this](const QString &t) { statuses << t; };
        c.progress = [this](int f, int n, int p, int m) { progress.push_back({f, n, p, m}); };
        c.repaint = [this] { ++repaints; };
        return c;
    }
    // A fresh pipeline per call; prefetch is passed to setPrefetch before running, and the
    // threading test compares 0 with 3.
    ImportEnd run(const QStringList &files, ImportSource source = ImportSource::Files, bool indexOnly = false, int prefetch = 1)
    {
        ImportPipeline p(*catalog, callbacks());
        p.setPrefetch(prefetch);
        return p.run(files, source, indexOnly);
    }

    // Registers a second PhotoBase file and makes it the picked one.
    qint64 addBase(const QString &file, bool readOnly, bool create = true)
    {
        // With create false the path is registered as it stands: a file prepared beforehand, or
        // one that does not exist at all.
        if (create) {
            EXPECT_TRUE(files::copyOver(folder.file("FB.mdd"), file));
            files::clearReadOnly(file);
        }
        catalog->appendBase(file, Catalog::labelFor(file), readOnly);
        // The id of the record QVListB is on after appendBase, which the tests treat as the newly
        // picked file.
        return Catalog::currentId(catalog->QVListB);
    }

    test::ScriptedUi ui;
    test::ProgramFolder folder;
    std::unique_ptr<Catalog> catalog;
    QTemporaryDir src;
    QStringList statuses;
    std::vector<std::array<int, 4>> progress;
    int repaints = 0;
};

} // namespace

TEST(ImportTexts, StatusConfirmationAndPhotoNames)
{
    // A path of 20 characters stays whole after "Import ..", while the 35-character path keeps
    // only its last 21. The confirmation names the file count for a file import and leaves it out
    // for a PhotoBase source.
    EXPECT_EQ(ImportStatusText(QStringLiteral("/a/b/12345678901.jpg")), "Import ../a/b/12345678901.jpg"); // 20: whole
    EXPECT_EQ(ImportStatusText(QStringLiteral("/home/user/pics/abcdefghij12345.jpg")), "Import ..s/abcdefghij12345.jpg");
    EXPECT_EQ(ImportConfirmationText(ImportSource::Files, 3, QStringLiteral("/p/PhotoBase1.mdb")),
              "Import 3 File (s) in /p/PhotoBase1.mdb ?");
    EXPECT_EQ(ImportConfirmationText(ImportSource::PhotoBase, 2, QStringLiteral("/p/PhotoBase1.mdb")),
              "Import File (s) From /p/PhotoBase1.mdb ?");
    // name, photo, video
    const std::tuple<const char *, bool, bool> names[] = {
        {"a.jpg", true, false},   {"a.JPG", true, false},     {"a.JpG", true, false},    {"a.jpeg", true, false},
        {"a.JPEG", true, false},  {"a.jpe", true, false},     {"a.Jfif", true, false},   {"a.avi", false, true},
        {"a.MP4", false, true},   {"a.mov", false, true},     {"a.m4v", false, true},    {"a.mkv", false, true},
        {"a.webm", false, true},  {"a.MTS", false, true},     {"a.m2ts", false, true},   {"a.3gp", false, true},
        {"a.mpg", false, true},   {"jpg", false, false},      {"a.jpg.avi", false, true}, {"a.avi.jpg", true, false},
        {"a.png", false, false},  {"/x.jpg/clip", false, false}, {"a.jpgx", false, false}, {"a.", false, false},
    };
    // Only the last extension counts, in any letter case: "a.jpg.avi" is a video and "a.avi.jpg" a
    // photo, while a bare "jpg", "a.", "a.jpgx" and an extension on a folder ("/x.jpg/clip") are
    // neither.
    for (const auto &[name, photo, video] : names) {
        EXPECT_EQ(IsPhotoFileName(QString::fromLatin1(name)), photo) << name;
        EXPECT_EQ(IsVideoFileName(QString::fromLatin1(name)), video) << name;
    }
}

TEST_F(Import, FilesGetSequentialIdsTheirOwnBytesAndTheRuleThumbnail)
{
    // Family (the last album) and the only theme are made current, so every row must carry their
    // ids; the camera sample adds EXIF data the generated photos lack.
    catalog->ADOConnection1.execute("insert into Albums (Name) values ('Trips')");
    catalog->ADOConnection1.execute("insert into Albums (Name) values ('Family')");
    catalog->ADOConnection1.execute("insert into Themes (Name) values ('Sea')");
    catalog->reopenList(catalog->QVListA);
    catalog->reopenList(catalog->QVListT);
    catalog->QVListA.last();
    const qint64 album = Catalog::currentId(catalog->QVListA);
    const qint64 theme = Catalog::currentId(catalog->QVListT);

    const QString camera = test::corpusDir() + "exifsamples_canon-ixus.jpg";
    const QStringList chosen = {
        jpegFile("land.jpg", 2048, 1536, 1),
        jpegFile("Portrait.JPG", 1536, 2048, 2),
        jpegFile("wide.Jpg", 3000, 2000, 3),
        camera,
    };
    EXPECT_EQ(run(chosen), ImportEnd::Completed);
    EXPECT_TRUE(ui.shown.empty()) << ui.texts().join("\n").toStdString();

    const auto rows = listRows(catalog->ADOConnection1);
    ASSERT_EQ(rows.size(), 4u);
    const auto photos = test::storedPhotos(base1());
    ASSERT_EQ(photos.size(), 4u);
    // Thumbnails fit 100 pixels on the long side and keep the ratio: 2048×1536 gives 100×75,
    // 1536×2048 gives 75×100, 3000×2000 gives 100×66 with 66.7 cut down. The camera sample's size
    // is not checked.
    const QSize sizes[] = {{100, 75}, {75, 100}, {100, 66}};
    for (int i = 0; i < 4; ++i) {
        const Row &r = rows[std::size_t(i)];
        const QByteArray source = test::readFile(chosen[i]);
        EXPECT_EQ(r.id, i + 1);
        ASSERT_TRUE(photos.count(r.id));
        // The Photos table keeps the file's bytes exactly, not a re-encoded picture.
        EXPECT_EQ(photos.at(r.id), source) << "stored bytes differ for " << i;
        EXPECT_EQ(r.base, catalog->currentBaseId());
        EXPECT_EQ(r.album, album);
        EXPECT_EQ(r.theme, theme);
        EXPECT_EQ(r.rank, 0);
        EXPECT_FALSE(r.video);
        EXPECT_TRUE(r.textNull);
        if (i < 3) {
            EXPECT_EQ(jpegSize(r.thumb), sizes[i]);
        }
        // The stored thumbnail must equal, byte for byte, MakeThumbnail of the decoded source.
        EXPECT_EQ(r.thumb, MakeThumbnail(jpeg::decode(source)));
        QString date, summary;
        // Date and summary are compared with what ReadExif gives for the same bytes, and the
        // camera sample's values are pinned below.
        ReadExif(source, date, summary);
        EXPECT_EQ(r.date, date);
        EXPECT_EQ(r.exif, summary);
    }
    EXPECT_EQ(rows[3].date, "2001:06:09 15:17:32");
    EXPECT_EQ(rows[3].exif, "|1/350 sec|F4.0");
    EXPECT_TRUE(rows[0].date.isEmpty());

    QStringList expected;
    for (const QString &f : chosen)
        expected << ImportStatusText(f);
    expected << "Ready";
    EXPECT_EQ(statuses, expected);
    ASSERT_EQ(progress.size(), 4u);
    // One report per file; file imports leave the last two numbers at 0.
    EXPECT_EQ(progress[0], (std::array<int, 4>{1, 4, 0, 0}));
    EXPECT_EQ(progress[3], (std::array<int, 4>{4, 4, 0, 0}));
    // One repaint at the end of the run, not one per file.
    EXPECT_EQ(repaints, 1);

    // A second run counts on from the highest id.
    EXPECT_EQ(run({chosen[0]}), ImportEnd::Completed);
    // Ids 1 to 4 are taken, so the next is 5.
    EXPECT_EQ(listRows(catalog->ADOConnection1).back().id, 5);
    // The newest stored image has id 5 too, so both tables follow the same numbering.
    EXPECT_EQ(test::storedPhotos(base1()).rbegin()->first, 5);
}

// Seven photos of widths 320 to 416 with a fake video at index 3 go through once with prefetch 0
// and once with 3. Both tables are emptied between the runs, so the second run numbers from 1
// again and the rows pair up by position.
TEST_F(Import, PreparingOnOtherThreadsWritesWhatTheCallingThreadWrites)
{
    QStringList chosen;
    for (int i = 0; i < 7; ++i)
        chosen << jpegFile(QStringLiteral("p%1.jpg").arg(i), 320 + 16 * i, 240, unsigned(10 + i));
    chosen.insert(3, srcFile("clip.avi"));
    // Four bytes only; the .avi name is what makes it a video.
    test::writeFile(chosen[3], "RIFF");
    ASSERT_EQ(run(chosen, ImportSource::Files, false, 0), ImportEnd::Completed);
    const auto serial = listRows(catalog->ADOConnection1);
    catalog->ADOConnection1.execute("delete from ListPhoto");
    catalog->ADOConnection2.execute("delete from Photos");
    ASSERT_EQ(run(chosen, ImportSource::Files, false, 3), ImportEnd::Completed);
    const auto parallel = listRows(catalog->ADOConnection1);
    ASSERT_EQ(serial.size(), parallel.size());
    for (std::size_t i = 0; i < serial.size(); ++i) {
        EXPECT_EQ(parallel[i].id, serial[i].id);
        EXPECT_EQ(parallel[i].thumb, serial[i].thumb);
        EXPECT_EQ(parallel[i].video, serial[i].video);
        EXPECT_EQ(parallel[i].exif, serial[i].exif);
    }
    EXPECT_TRUE(parallel[3].video);
}

// Videos are catalogued without storing their bytes: Exif holds the full path, Date the file's
// modification time, and the thumbnail is a fixed 72×48 frame scaled to 100×66. Names with spaces,
// a subfolder, non-ASCII letters and an upper-case extension must all go through.
TEST_F(Import, VideosAreCataloguedByPathWithTheFileTime)
{
    QDir(src.path()).mkpath("holiday clips");
    const QString names[] = {"holiday clips/Sommer Ferien – Météo 1.avi", "видео.AVI", "phone clip.MP4"};
    QStringList chosen;
    for (const QString &n : names)
        chosen << bytesFile(n, "not really a video");
    ASSERT_EQ(run(chosen), ImportEnd::Completed);
    EXPECT_TRUE(ui.shown.empty());
    const auto rows = listRows(catalog->ADOConnection1);
    ASSERT_EQ(rows.size(), 3u);
    const QByteArray videoThumb = MakeThumbnail(pictures::videoFrame(), QSize(72, 48));
    for (int i = 0; i < 3; ++i) {
        const Row &r = rows[std::size_t(i)];
        EXPECT_EQ(r.id, i + 1);
        EXPECT_TRUE(r.video);
        EXPECT_EQ(r.exif, chosen[i]);
        EXPECT_EQ(r.date, files::modificationTimeText(chosen[i]));
        EXPECT_EQ(jpegSize(r.thumb), QSize(100, 66));
        EXPECT_EQ(r.thumb, videoThumb);
    }
    // The modification time takes the EXIF form year:month:day hours:minutes:seconds.
    EXPECT_TRUE(QRegularExpression("^\\d{4}:\\d\\d:\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(rows[0].date).hasMatch()) << rows[0].date.toStdString();
    EXPECT_TRUE(test::storedPhotos(base1()).empty());
}

namespace {

// A JPEG with an APP1 "Exif" segment holding the given TIFF block.
QByteArray withExif(const QByteArray &jpegBytes, const QByteArray &tiff)
{
    // The APP1 payload is the six-byte Exif header followed by the TIFF block; the length field
    // counts its own two bytes plus the payload, high byte first, so an empty block gives 8. The
    // segment is spliced in right after the two-byte start marker.
    QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    const int len = int(app1.size()) + 2;
    QByteArray seg;
    seg.append(char(0xFF)).append(char(0xE1)).append(char((len >> 8) & 0xFF)).append(char(len & 0xFF));
    seg += app1;
    return jpegBytes.left(2) + seg + jpegBytes.mid(2);
}

// A file to import: its name, its bytes and whether to write it at all.
struct Case {
    const char *name;
    QByteArray bytes;
    bool write; // false: the file is not written at all
};

// Little-endian helpers to match the II TIFF header; entry() builds one 12-byte IFD entry from
// tag, type, count and value.
QByteArray le16(int v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char((v >> 8) & 0xFF)); }
QByteArray le32(quint32 v) { return le16(int(v & 0xFFFF)) + le16(int(v >> 16)); }
QByteArray entry(int tag, int type, quint32 count, quint32 value) { return le16(tag) + le16(type) + le32(count) + le32(value); }

} // namespace

// Each file has a broken EXIF block or a cut-off scan, yet must be imported with its bytes
// unchanged and a 100×75 thumbnail of the 640×480 picture, with no box shown.
TEST_F(Import, OddButDecodableFilesAreImportedAsTheyAre)
{
    const QByteArray plain = jpeg::encode(test::randomBitmap(640, 480, 7), 90);
    // The first four bytes of a little-endian TIFF block; the next four give the offset of the
    // first IFD.
    const QByteArray head = QByteArray("II*\0", 4);
    // With the header and offset taking 8 bytes, offset 8 points at the IFD itself: in "exif ifd
    // loops" both the entry's value and the next-IFD link lead back there.
    const Case cases[] = {
        {"no exif.jpg", plain, true},
        {"cut in the scan.jpg", plain.left(plain.size() * 2 / 3), true},
        {"ifd beyond end.jpg", withExif(plain, head + le32(0x7FFFFFF0)), true},
        {"huge entry count.jpg", withExif(plain, head + le32(8) + le16(0xFFFF) + entry(0x0132, 2, 20, 26)), true},
        {"date beyond block.jpg", withExif(plain, head + le32(8) + le16(1) + entry(0x0132, 2, 0x7FFFFFFF, 0x7FFFFF00) + le32(0)), true},
        {"exif ifd loops.jpg", withExif(plain, head + le32(8) + le16(1) + entry(0x8769, 4, 1, 8) + le32(8)), true},
        {"truncated tiff.jpg", withExif(plain, QByteArray("MM\0*", 4)), true},
        {"empty app1.jpg", withExif(plain, QByteArray()), true},
    };
    QStringList chosen;
    for (const Case &c : cases)
        chosen << bytesFile(QString::fromUtf8(c.name), c.bytes);
    ASSERT_EQ(run(chosen), ImportEnd::Completed) << ui.texts().join("\n").toStdString();
    EXPECT_TRUE(ui.shown.empty()) << ui.texts().join("\n").toStdString();
    const auto rows = listRows(catalog->ADOConnection1);
    const auto photos = test::storedPhotos(base1());
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(photos.at(rows[i].id), cases[i].bytes) << cases[i].name;
        EXPECT_EQ(jpegSize(rows[i].thumb), QSize(100, 75)) << cases[i].name;
    }
    // A file without EXIF leaves Date and Exif empty.
    EXPECT_TRUE(rows[0].date.isEmpty());
    EXPECT_TRUE(rows[0].exif.isEmpty());
}

// Each bad file in the middle makes run() throw: the message must name it, the last status is its
// own, Ready never comes, and only good1 is kept, under id 1. A later run of good2 must still work
// and take id 2.
TEST_F(Import, AFileThatCannotBeReadEndsTheImportAfterTheFilesBeforeIt)
{
    const QByteArray plain = jpeg::encode(test::randomBitmap(200, 100, 3), 90);
    const Case cases[] = {
        {"header only.jpg", plain.left(120), true},
        {"missing.jpg", QByteArray(), false},
        // 161 bytes that declare 4.3 gigapixels
        {"huge.jpg", test::withDeclaredSize(jpeg::encode(test::randomBitmap(8, 8, 5), 90), 65500, 65500), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        catalog->ADOConnection1.execute("delete from ListPhoto");
        catalog->ADOConnection2.execute("delete from Photos");
        ui.clear();
        statuses.clear();
        const QString good1 = jpegFile("good1.jpg", 200, 100, 1);
        const QString bad = c.write ? bytesFile(QString::fromLatin1(c.name), c.bytes) : srcFile(QString::fromLatin1(c.name));
        const QString good2 = jpegFile("good2.jpg", 200, 100, 2);
        QString message;
        // The failure is expected as an exception whose text names the file.
        try {
            run({good1, bad, good2});
        } catch (const std::exception &e) {
            message = QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(message.contains(bad)) << message.toStdString();
        EXPECT_EQ(statuses.last(), ImportStatusText(bad));
        EXPECT_FALSE(statuses.contains("Ready"));
        auto rows = listRows(catalog->ADOConnection1);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].id, 1);
        EXPECT_EQ(test::storedPhotos(base1()).size(), 1u);
        // Nothing half-made is left in the insertion cursors for the next run.
        EXPECT_EQ(run({good2}), ImportEnd::Completed);
        rows = listRows(catalog->ADOConnection1);
        ASSERT_EQ(rows.size(), 2u);
        // good2 counts on from good1's id 1.
        EXPECT_EQ(rows[1].id, 2);
        EXPECT_EQ(test::storedPhotos(base1()).at(2), test::readFile(good2));
    }
}

// Neither a photo nor a video: refused with a message naming it, nothing of
// it catalogued, and the files after it still come in.
TEST_F(Import, FilesThatAreNoPhotoAndNoVideoAreRefusedAndSkipped)
{
    // The expected message spells out the full path, so the folder prefix is built once here.
    const QString all = src.path() + QLatin1Char('/');
    const Case cases[] = {
        {"zero.jpg", QByteArray(), true},
        {"notes.jpeg", QByteArray("Dear diary, today I took no photos.\n"), true},
        {"photo.png", QByteArray("\x89PNG\r\n\x1a\n", 8), true},
        {"README", jpeg::encode(test::randomBitmap(8, 8, 5)), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        catalog->ADOConnection1.execute("delete from ListPhoto");
        catalog->ADOConnection2.execute("delete from Photos");
        ui.clear();
        const QString good1 = jpegFile("good1.jpg", 200, 100, 1);
        const QString bad = bytesFile(QString::fromLatin1(c.name), c.bytes);
        const QString good2 = jpegFile("good2.jpg", 200, 100, 2);
        // The run still completes: the bad file is refused with one error box while both good
        // files are stored.
        ASSERT_EQ(run({good1, bad, good2}), ImportEnd::Completed);
        // The message depends only on the name: "zero.jpg" and "notes.jpeg" are not JPEG photos,
        // while "photo.png" and "README" are neither, although README holds valid JPEG bytes.
        const bool jpegName = QString::fromLatin1(c.name).contains(".jp");
        const QString why = jpegName ? " is not a JPEG photo." : " is neither a JPEG photo nor a video.";
        EXPECT_EQ(ui.texts(), QStringList{"File \"" + all + c.name + "\"" + why + " It is not imported."});
        EXPECT_EQ(ui.shown[0].icon, ui::Icon::Error);
        const auto rows = listRows(catalog->ADOConnection1);
        ASSERT_EQ(rows.size(), 2u);
        const auto photos = test::storedPhotos(base1());
        EXPECT_EQ(photos.at(rows[0].id), test::readFile(good1));
        EXPECT_EQ(photos.at(rows[1].id), test::readFile(good2));
    }
}

TEST_F(Import, AnImageLeftUnderTheNewIdIsOverwritten)
{
    // A Photos row under id 1 with no index row: ListPhoto is empty, so the new photo takes id 1
    // and must replace those two bytes rather than add a second image.
    catalog->ADOConnection2.execute("insert into Photos (Id, Photo) values (1, x'0102')");
    const QString file = jpegFile("a.jpg", 160, 120, 1);
    ASSERT_EQ(run({file}), ImportEnd::Completed);
    const auto photos = test::storedPhotos(base1());
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos.at(1), test::readFile(file));
    EXPECT_EQ(listRows(catalog->ADOConnection1).size(), 1u);
}

TEST_F(Import, ChosenPhotoBaseFileIsOpenedAndWrittenTo)
{
    const qint64 first = catalog->currentBaseId();
    const QString file2 = folder.file("Second.mdb");
    // addBase makes Second.mdb the picked file; the import opens it as current, writes the photo
    // there and tags the row with its id, leaving PhotoBase1 empty.
    const qint64 second = addBase(file2, false);
    const QString photo = jpegFile("a.jpg", 160, 120, 1);
    ASSERT_EQ(run({photo}), ImportEnd::Completed);
    EXPECT_EQ(catalog->currentBaseId(), second);
    EXPECT_NE(first, second);
    EXPECT_EQ(listRows(catalog->ADOConnection1).at(0).base, second);
    EXPECT_EQ(test::storedPhotos(file2).size(), 1u);
    EXPECT_TRUE(test::storedPhotos(base1()).empty());
}

// PhotoBase files made before the templates moved to 32 KB pages keep their
// 4 KB pages: photos go in and come out of them as of any other, and the file
// is never converted.
TEST_F(Import, APhotoBaseInTheSmallerPagesOfEarlierFilesTakesPhotosAsAnother)
{
    const QString older = folder.file("Older.mdb");
    ASSERT_TRUE(files::copyOver(folder.file("FB.mdd"), older));
    files::clearReadOnly(older);
    {
        db::Connection c(db::connectionText(older));
        c.open();
        c.execute("pragma page_size=4096");
        c.execute("vacuum");
    }
    // The file already exists, so addBase registers it without copying the template over it.
    addBase(older, false, false);
    const QStringList photos = {jpegFile("a.jpg", 900, 600, 1), jpegFile("b.jpg", 160, 120, 2)};
    ASSERT_EQ(run(photos), ImportEnd::Completed);
    const auto stored = test::storedPhotos(older);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.at(1), test::readFile(photos[0]));
    EXPECT_EQ(stored.at(2), test::readFile(photos[1]));
    db::Connection c(db::connectionText(older));
    c.open();
    db::Query q(&c);
    q.setSql("pragma page_size");
    q.open();
    // Still 4096 after the import, so the file was written in place rather than converted.
    EXPECT_EQ(q.value(0).toInt(), 4096);
}

TEST_F(Import, ReadOnlyRefusalOnlyForAFileThatIsNotCurrent)
{
    const qint64 first = catalog->currentBaseId();
    const QString photo = jpegFile("a.jpg", 160, 120, 1);
    // A read-only file that is picked but not current ends the run as ReadOnly with one error box
    // before any status, and the current file stays current.
    const qint64 second = addBase(folder.file("Disc.mdb"), true);
    EXPECT_EQ(run({photo}), ImportEnd::ReadOnly);
    EXPECT_EQ(ui.texts(), QStringList{"PhotoBase File is Read Only."});
    EXPECT_EQ(ui.shown[0].icon, ui::Icon::Error);
    EXPECT_EQ(catalog->currentBaseId(), first);
    EXPECT_TRUE(listRows(catalog->ADOConnection1).empty());
    EXPECT_TRUE(test::storedPhotos(folder.file("Disc.mdb")).empty());
    EXPECT_TRUE(statuses.isEmpty());
    (void)second;

    // The current file marked read-only is written to all the same.
    catalog->ADOConnection1.execute(QStringLiteral("update Bases set ReadOnly=1 where Id=%1").arg(first));
    // The list is reopened to see the new flag, then moved back to the current file so it becomes
    // the target again.
    catalog->QVListB.open();
    ASSERT_TRUE(catalog->QVListB.locate("Id", first));
    ui.clear();
    EXPECT_EQ(run({photo}), ImportEnd::Completed);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(test::storedPhotos(base1()).size(), 1u);
}

TEST_F(Import, NoDiscNoImportAndNothingGoesIntoTheOpenFile)
{
    const qint64 first = catalog->currentBaseId();
    const QString missing = folder.file("Removable.mdb");
    // A registered file that does not exist asks for the disc; answering Cancel ends the run as
    // NotOpened with a second box, and nothing reaches the file already open.
    addBase(missing, false, false);
    const QString photo = jpegFile("a.jpg", 160, 120, 1);
    ui.answers = {ui::Answer::Cancel};
    EXPECT_EQ(run({photo}), ImportEnd::NotOpened);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_TRUE(ui.shown[0].text.startsWith("Insert Disc Label as "));
    EXPECT_EQ(ui.shown[1].text, "PhotoBase File " + missing + " is not open. Nothing is imported.");
    EXPECT_EQ(catalog->currentBaseId(), first);
    EXPECT_TRUE(listRows(catalog->ADOConnection1).empty());
    EXPECT_TRUE(test::storedPhotos(base1()).empty());
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(Import, PhotoBaseSourceCopiesEveryPhotoUnderNewIds)
{
    const QByteArray a = test::readFile(test::corpusDir() + "exifsamples_canon-ixus.jpg");
    const QByteArray b = jpeg::encode(test::randomBitmap(300, 200, 5), 90);
    const QByteArray c = jpeg::encode(test::randomBitmap(120, 240, 6), 90);
    const QString s1 = srcFile("old disc.mdb"), s2 = srcFile("second.mdb"), broken = srcFile("broken.mdb"),
                  damaged = srcFile("damaged.mdb");
    // Four sources: two good files, one that is not a database and one whose photo 4 is not a
    // picture. Every decodable photo is copied under new ids 1 to 5 in source order, and one
    // information box at the end lists the two skips.
    makeSourceBase(folder.file("FB.mdd"), s1, {{5, a}, {9, b}});
    makeSourceBase(folder.file("FB.mdd"), s2, {{2, c}});
    makeSourceBase(folder.file("FB.mdd"), damaged, {{3, b}, {4, "rubbish"}, {6, c}});
    test::writeFile(broken, "this is not a database at all, only some text to fill a page");

    ASSERT_EQ(run({s1, broken, damaged, s2}, ImportSource::PhotoBase), ImportEnd::Completed);
    // One box at the end names what was skipped.
    ASSERT_EQ(ui.shown.size(), 1u) << ui.texts().join("\n").toStdString();
    EXPECT_EQ(ui.shown[0].icon, ui::Icon::Information);
    const QStringList report = ui.shown[0].text.split('\n');
    ASSERT_EQ(report.size(), 3) << ui.shown[0].text.toStdString();
    // 5 photos: two from the first file, the two around photo 4 in the damaged one and one from
    // the last.
    EXPECT_EQ(report[0], "Imported 5 photo(s). Skipped 2:");
    EXPECT_TRUE(report[1].startsWith(broken + ": ")) << report[1].toStdString();
    EXPECT_TRUE(report[2].startsWith("Photo 4 of " + damaged + ": ")) << report[2].toStdString();
    const auto rows = listRows(catalog->ADOConnection1);
    const auto photos = test::storedPhotos(base1());
    // old disc: 5, 9; broken: nothing; damaged: 3 and 6 around its damaged photo; second: 2.
    const QByteArray expected[] = {a, b, b, c, c};
    ASSERT_EQ(rows.size(), 5u);
    ASSERT_EQ(photos.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[std::size_t(i)].id, i + 1);
        EXPECT_EQ(photos.at(i + 1), expected[i]);
        EXPECT_EQ(rows[std::size_t(i)].thumb, MakeThumbnail(jpeg::decode(expected[i])));
        EXPECT_EQ(rows[std::size_t(i)].base, catalog->currentBaseId());
    }
    EXPECT_EQ(rows[0].date, "2001:06:09 15:17:32");
    EXPECT_EQ(rows[1].date, "");
    // Each source file gets a status, then each of its photos gets "Import .." with its source id,
    // the skipped photo 4 included.
    EXPECT_EQ(statuses, (QStringList{ImportStatusText(s1), "Import ..5", "Import ..9", ImportStatusText(broken),
                                     ImportStatusText(damaged), "Import ..3", "Import ..4", "Import ..6", ImportStatusText(s2), "Import ..2",
                                     "Ready"}));
    // File 1 of 4, photo 1 and then 2 of its 2.
    EXPECT_EQ(progress[1], (std::array<int, 4>{1, 4, 1, 2}));
    EXPECT_EQ(progress[2], (std::array<int, 4>{1, 4, 2, 2}));
}

TEST_F(Import, IndexOnlyWritesMissingIndexRecordsUnderTheSourceIds)
{
    const QByteArray a = jpeg::encode(test::randomBitmap(300, 200, 5), 90);
    const QByteArray b = jpeg::encode(test::randomBitmap(200, 300, 6), 90);
    const QString source = srcFile("archive.mdb");
    makeSourceBase(folder.file("FB.mdd"), source, {{5, a}, {9, b}});
    catalog->ADOConnection1.execute("insert into ListPhoto (id, Base, Text) values (5, 77, 'kept')");
    // Index-only: only source ids with no index row get one, under the source id and the current
    // base, and no image bytes are copied; id 5 already exists with base 77 and is left as it was.
    ASSERT_EQ(run({source}, ImportSource::PhotoBase, true), ImportEnd::Completed);
    const auto rows = listRows(catalog->ADOConnection1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, 5);
    EXPECT_EQ(rows[0].base, 77);
    EXPECT_EQ(rows[1].id, 9);
    EXPECT_EQ(rows[1].base, catalog->currentBaseId());
    EXPECT_EQ(rows[1].rank, 0);
    EXPECT_FALSE(rows[1].video);
    // The 200×300 photo fits as 66×100.
    EXPECT_EQ(jpegSize(rows[1].thumb), QSize(66, 100));
    EXPECT_TRUE(test::storedPhotos(base1()).empty());

    // Re-indexing the target file itself is no cyclic reference.
    catalog->ADOConnection1.execute("delete from ListPhoto");
    // The image is stored directly as a hex blob literal, giving the target a photo with no index
    // row.
    catalog->ADOConnection2.execute("insert into Photos (Id, Photo) values (3, x'" + a.toHex() + "')");
    // Indexing the target file itself gives id 3 its row without a cyclic-reference message or a
    // second copy.
    ASSERT_EQ(run({base1()}, ImportSource::PhotoBase, true), ImportEnd::Completed);
    EXPECT_TRUE(ui.shown.empty());
    ASSERT_EQ(listRows(catalog->ADOConnection1).size(), 1u);
    EXPECT_EQ(listRows(catalog->ADOConnection1)[0].id, 3);
    EXPECT_EQ(test::storedPhotos(base1()).size(), 1u);
}

TEST_F(Import, CyclicReferenceStopsAtTheTargetFile)
{
    const QByteArray a = jpeg::encode(test::randomBitmap(300, 200, 5), 90);
    const QString before = srcFile("before.mdb"), after = srcFile("after.mdb");
    makeSourceBase(folder.file("FB.mdd"), before, {{1, a}});
    makeSourceBase(folder.file("FB.mdd"), after, {{2, a}});
    // before.mdb is imported, then the target file itself as a source stops the run as Cyclic with
    // one box; after.mdb and Ready are never reached.
    EXPECT_EQ(run({before, base1(), after}, ImportSource::PhotoBase), ImportEnd::Cyclic);
    EXPECT_EQ(ui.texts(), QStringList{"The cyclic reference is not solved."});
    EXPECT_EQ(listRows(catalog->ADOConnection1).size(), 1u);
    // The single row is before.mdb's photo, imported before the target came up.
    EXPECT_EQ(test::storedPhotos(base1()).size(), 1u);
    EXPECT_FALSE(statuses.contains("Ready"));
    EXPECT_FALSE(statuses.contains(ImportStatusText(after)));
}

// Portrait photos stored as landscape pixels plus the Orientation tag get an
// upright thumbnail; the stored bytes stay the camera's. With the setting off
// the thumbnail shows the pixels as stored.
TEST_F(Import, CameraOrientationMakesUprightThumbnailsFromFilesAndPhotoBases)
{
    QStringList chosen;
    // One file per tag 1 to 8, big-endian for even tags; each setting imports them and then a
    // PhotoBase source holding tags 6 and 8.
    for (int o = 1; o <= 8; ++o)
        chosen << bytesFile(QStringLiteral("portrait %1.jpg").arg(o), test::quadrantsJpeg(o, o % 2 == 0));
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        catalog->ADOConnection1.execute("delete from ListPhoto");
        catalog->ADOConnection2.execute("delete from Photos");
        catalog->setCameraOrientation(on);
        ASSERT_EQ(run(chosen), ImportEnd::Completed);
        const QString source = srcFile("source.mdb");
        makeSourceBase(folder.file("FB.mdd"), source, {{1, test::quadrantsJpeg(6)}, {2, test::quadrantsJpeg(8, true)}});
        ASSERT_EQ(run({source}, ImportSource::PhotoBase), ImportEnd::Completed);

        const auto rows = listRows(catalog->ADOConnection1);
        ASSERT_EQ(rows.size(), 10u);
        const auto photos = test::storedPhotos(base1());
        // The last two rows come from the PhotoBase source.
        const int orientations[] = {1, 2, 3, 4, 5, 6, 7, 8, 6, 8};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int o = orientations[i];
            const Bitmap thumb = jpeg::decode(rows[i].thumb);
            EXPECT_EQ(test::quadrantColours(thumb), on ? test::uprightQuadrants(o) : "RGBW") << "orientation " << o;
            // The thumbnails are 100×50 as stored; with the setting on, tags 5 to 8 turn them to
            // 50×100.
            EXPECT_EQ(QSize(thumb.width(), thumb.height()), on && o >= 5 ? QSize(50, 100) : QSize(100, 50));
            // Only rows from chosen files are compared with their files; the stored bytes keep the
            // camera's orientation either way.
            if (i < 8) {
                EXPECT_EQ(photos.at(rows[i].id), test::readFile(chosen[int(i)])) << "stored byte for byte";
            }
        }
    }
}
