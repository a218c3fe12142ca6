/*
 * Runs the built marvisto-cli tool as a child process and checks its exit code, its standard
 * output and error texts, and the files and database rows it leaves behind. The cli helper starts
 * the tool through QProcess, optionally under a file size limit. The Catalogue fixture builds a
 * program folder with four registered PhotoBase files (one marked read-only, one on an absent
 * disc) and five entries, and most operation tests share it. Results are read back through
 * Catalog, db::Connection and test::storedPhotos. Apply output is compared with the imaging
 * library on the same decoded picture, and print output is checked with pdfinfo and pdftoppm.
 */
#include "catalog/catalog.h"
#include "operations/photo_operations.h"
#include "imaging/imaging.h"
#include "imaging/track3.h"
#include "platform/jpeg.h"
#include "platform/settings.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace mv;

namespace {

struct Outcome {
    // Stays -1 when the tool crashed or was killed, so a crash never matches an expected exit code
    // of 0, 1 or 2.
    int code = -1;
    QString out, err;
};

// fileSizeLimit > 0 runs the tool as on a nearly full disc: no file it
// writes may grow past that many bytes.
Outcome cli(const QStringList &args, rlim_t fileSizeLimit = 0)
{
    // A fresh QProcess for each call, so the modifier below only affects this one child.
    QProcess p;
    if (fileSizeLimit > 0)
        p.setChildProcessModifier([fileSizeLimit] {
            // With SIGXFSZ ignored, a write past the limit fails with an error the tool can report
            // instead of killing it; the tests depend on that to see exit code 1 and the error
            // text.
            std::signal(SIGXFSZ, SIG_IGN);
            // Both the soft and the hard limit are set, so the tool cannot raise the soft limit
            // again.
            rlimit l{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &l);
        });
    p.setProgram(test::distDir() + QStringLiteral("marvisto-cli"));
    p.setArguments(args);
    p.start();
    // A run that is still going after 60 seconds is not killed here; its outcome is whatever the
    // process reports at that point.
    p.waitForFinished(60000);
    // Output is taken only after the process has ended, so the whole of stdout and stderr is
    // compared, never a partial stream.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Builds a random picture from the seed and returns it as JPEG bytes at quality 90, for tests that
// need stored images of a given size.
QByteArray photo(int w, int h, unsigned seed) { return jpeg::encode(test::randomBitmap(w, h, seed), 90); }

// A program folder with four PhotoBase files: 1 PhotoBase1.mdb, 2 B.mdb
// (writable), 3 Archive.mdb (marked read-only), 4 Travel.mdb on a disc that
// is not inserted. Photos (entry id -> file): 1, 2 -> 1; 3 -> 4; 4 -> 3;
// 5 is a video.
struct Catalogue {
    // A fresh program folder made from the templates; the constructor adds the other PhotoBase
    // files and entries to it.
    test::ProgramFolder folder;
    // The mount point does not exist, so the file registered under this path stays offline in
    // every test, which gives the "Insert Disc Label" and "offline" texts.
    QString travel = "/media/nodisc/Travel.mdb";
    // Entry id -> the JPEG bytes stored for it, so that copies, moves and exports can be compared
    // with the originals byte for byte.
    std::map<qint64, QByteArray> images;

    // Puts --folder first, so every command works on this catalogue and not on the default program
    // folder.
    QStringList args(QStringList command) const { return QStringList{"--folder", folder.path()} + command; }
    Outcome run(QStringList command) const { return cli(args(command)); }
    QString base(int id) const
    {
        // Maps a registration id to the file's path; any id other than 1, 2 or 3 gives the Travel
        // path, so base(4) and base(7) are the same.
        return id == 1 ? folder.file("PhotoBase1.mdb") : id == 2 ? folder.file("B.mdb") : id == 3 ? folder.file("Archive.mdb") : travel;
    }

    Catalogue()
    {
        // Held for as long as the Catalog below is in use.
        test::ScriptedUi ui;
        Catalog c(folder.path());
        c.openAtStartup();
        // FB.mdd is the template PhotoBase file; B.mdb and Archive.mdb start as copies of it. They
        // are then registered after PhotoBase1, so the tests rely on them taking ids 2, 3 and 4 in
        // the order of these calls.
        QFile::copy(folder.file("FB.mdd"), base(2));
        QFile::copy(folder.file("FB.mdd"), base(3));
        c.appendBase(base(2), "B", false);
        c.appendBase(base(3), "Archive", true);
        c.appendBase(travel, "Travel", false);
        // The tests below take 'Trips' as album 1 and 'Sea' as the only theme (theme 2 is reported
        // as unknown).
        c.ADOConnection1.execute("insert into Albums (Name) values ('Trips'), ('Home')");
        c.ADOConnection1.execute("insert into Themes (Name) values ('Sea')");
        // Index 0 is unused: photos 1 and 2 go to PhotoBase1, photo 3 to Travel and photo 4 to
        // Archive.
        const int baseOf[] = {0, 1, 1, 4, 3};
        for (int id = 1; id <= 4; ++id) {
            images[id] = photo(24 + id, 16, unsigned(id));
            // %1 is the id, so photo 3 gets the date '2004:01:03 10:00:00', the text 'text 3' and
            // the thumbnail bytes FF D8 33 33; every photo starts in album 1 and theme 1 with rank
            // 0.
            c.ADOConnection1.execute(QString("insert into ListPhoto (id, Base, Date, Albums, Themes, Rank, Text, Video, Exif, SmallPhoto) "
                                             "values (%1, %2, '2004:01:0%1 10:00:00', 1, 1, 0, 'text %1', 0, '|F4', x'FFD8%1%1')")
                                         .arg(id)
                                         .arg(baseOf[id]));
            // Travel's file does not exist, so photo 3 has an entry but no image anywhere; the
            // tests use it as the photo whose disc is missing.
            if (baseOf[id] != 4)
                StoreImage(base(baseOf[id]), id, images[id]);
        }
        // Entry 5 is a video: its Exif column holds the clip's path, its Text is null and no image
        // is stored for it.
        c.ADOConnection1.execute("insert into ListPhoto (id, Base, Date, Albums, Themes, Rank, Video, Exif) values "
                                 "(5, 1, '2005:01:01 00:00:00', 1, 1, 0, 1, '" + folder.file("clip.avi") + "')");
        // The clip must exist, or check would report entry 5 as a missing video file.
        test::writeFile(folder.file("clip.avi"), "RIFF....AVI ");
    }
    // id -> (Base, Rank, Albums, Text) of every entry.
    std::map<qint64, QStringList> entries() const
    {
        // Reads PhotoList.mdb with a plain connection, so the rows are seen as the tool left them,
        // without the catalogue opening anything.
        test::ScriptedUi ui;
        db::Connection c(db::connectionText(folder.file("PhotoList.mdb")));
        c.open();
        db::Query q(&c);
        q.setSql("select id, Base, Rank, Albums, Text from ListPhoto");
        q.open();
        std::map<qint64, QStringList> out;
        // A null column reads as an empty string, so photo 5's Text shows as "".
        for (int r = 0; r < q.recordCount(); ++r)
            out[q.intAt(r, 0)] = {q.valueAt(r, 1).toString(), q.valueAt(r, 2).toString(), q.valueAt(r, 3).toString(),
                                  q.valueAt(r, 4).toString()};
        return out;
    }
};

} // namespace

// --help must list every command and each command's own --help must exit 0; then each bad command
// line must give its exit code and error text.
TEST(Cli, HelpUnknownCommandsAndBadNumbers)
{
    const Outcome help = cli({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char *c : {"init", "list", "check", "relocate", "new-base", "discs", "import", "delete", "copy", "move", "export",
                          "print", "compact", "backup", "exif", "thumbnail", "apply"}) {
        // A name counts as listed when it stands indented by two spaces and is followed by a space
        // or ends the line.
        EXPECT_TRUE(help.out.contains(QString("  %1 ").arg(c)) || help.out.contains(QString("  %1\n").arg(c))) << c;
        EXPECT_EQ(cli({c, "--help"}).code, 0) << c;
    }
    struct Case {
        QStringList args;
        int code;
        const char *message;
    };
    test::ProgramFolder folder;
    const QString pic = folder.file("p.jpg");
    test::writeFile(pic, photo(8, 6, 1));
    // Code 2 is expected for a bad command line and 1 for an input file that cannot be read; the
    // crop case fails because 4 + 10 exceeds the 8-pixel width.
    const Case cases[] = {
        {{"bogus"}, 2, "unknown command 'bogus'"},
        {{"apply", "contrast", "x", pic, folder.file("o.png")}, 2, "C must be a whole number, not 'x'"},
        {{"apply", "brightness", "200", pic, folder.file("o.png")}, 2, "B must lie in -100..100"},
        {{"apply", "crop", "4", "4", "10", "10", pic, folder.file("o.png")}, 2, "does not lie inside the 8x6 picture"},
        {{"apply", "blur", "3", pic, folder.file("o.jpg")}, 2, "OUT must end in .png or .bmp"},
        {{"apply", "brightness", "10", folder.file("missing.jpg"), folder.file("o.png")}, 1, "missing.jpg"},
        {{"exif", folder.file("missing.jpg")}, 1, "missing.jpg"},
        {{"--folder", folder.path(), "list", "--rank", "7"}, 2, "--rank must lie in 0..3"},
        {{"--folder", folder.path(), "list", "--album"}, 2, "--album needs a value"},
        {{"thumbnail", pic}, 2, "expected IN.jpg OUT.jpg"},
    };
    for (const Case &c : cases) {
        const Outcome r = cli(c.args);
        // Prints the command line and the tool's stderr when the code differs, so a failing case
        // can be found among the others.
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}

TEST(Cli, ExifAndThumbnailAreWhatImportStores)
{
    // A camera file from the test corpus with known Exif values.
    const QString file = test::corpusDir() + "exifsamples_canon-ixus.jpg";
    const Outcome r = cli({"exif", file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // One line: path, date and the exposure text, all separated by tabs.
    EXPECT_EQ(r.out, file + "\t2001:06:09 15:17:32\t|1/350 sec|F4.0\n");

    test::ProgramFolder folder;
    test::writeFile(folder.file("big.jpg"), photo(2048, 1536, 3));
    ASSERT_EQ(cli({"thumbnail", folder.file("big.jpg"), folder.file("t.jpg")}).code, 0);
    // The longer side becomes 100 and the aspect is kept: 1536 * 100 / 2048 = 75.
    EXPECT_EQ(jpeg::readSize(test::readFile(folder.file("t.jpg"))), QSize(100, 75));
}

// Under a 200-byte file size limit every output write fails. The tool must then exit 1, name the
// output file and leave the folder listing as it was before.
TEST(Cli, AFailedOutputWriteExitsNonZeroAndLeavesNoFile)
{
    test::ProgramFolder folder;
    const QString in = folder.file("in.jpg");
    test::writeFile(in, photo(640, 480, 4));
    struct Case {
        QStringList args;
        QString out;
    };
    const Case cases[] = {
        {{"thumbnail", in, folder.file("t.jpg")}, folder.file("t.jpg")},
        {{"apply", "brightness", "10", in, folder.file("o.png")}, folder.file("o.png")},
        {{"apply", "rotate90", in, folder.file("o.bmp")}, folder.file("o.bmp")},
    };
    // Hidden files are listed too, so a leftover temporary whose name starts with a dot would make
    // the comparison fail.
    const QStringList before = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    for (const Case &c : cases) {
        // Each of these outputs of a 640x480 picture is larger than 200 bytes, so the write fails
        // part way through the file.
        const Outcome r = cli(c.args, 200);
        EXPECT_EQ(r.code, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.out)) << r.err.toStdString();
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), before) << c.args.join(' ').toStdString();
    }
    // Writing to /dev/full fails with ENOSPC; the error must name the target and carry the
    // system's message.
    const Outcome full = cli({"thumbnail", in, "/dev/full"});
    EXPECT_EQ(full.code, 1);
    EXPECT_TRUE(full.err.contains("/dev/full") && full.err.contains("No space left on device")) << full.err.toStdString();
}

// Each apply operation's output must equal, pixel for pixel, what the library call gives on the
// same decoded input. PNG and BMP are both lossless, so exact equality is possible.
TEST(Cli, ApplyEqualsTheLibraryOnTheDecodedPicture)
{
    test::ProgramFolder folder;
    const QByteArray bytes = photo(37, 23, 9);
    test::writeFile(folder.file("in.jpg"), bytes);
    // Decoded from the same bytes the tool reads, so both sides start from identical pixels.
    const Bitmap src = jpeg::decode(bytes);
    struct Case {
        QStringList op;
        std::function<Bitmap()> expected;
    };
    const Case cases[] = {
        {{"brightness", "-30"}, [&] { Bitmap d = src; imaging::AdjustBrightness(d, src, -30); return d; }},
        {{"levels", "10", "100", "200", "0", "127", "255", "2"},
         [&] { Bitmap d = src; imaging::ApplyLevels(d, src, {10, 100, 200, 0, 127, 255}, 2); return d; }},
        {{"rotate90"}, [&] { Bitmap d = src; imaging::RotateQuarter(d, true); return d; }},
        {{"autolevel"}, [&] {
             // As the levels dialog's Auto Level button drives its input slider.
             const imaging::AutoLevels a = imaging::FindAutoLevels(src, 0.1f);
             // The Auto Level result goes through a TTrack3 slider as the dialog does, so the
             // middle value is the one the slider derives from the new ends, not one computed
             // here.
             imaging::TTrack3 input;
             input.setMin(a.low);
             input.setMax(a.high);
             Bitmap d = src;
             imaging::ApplyLevels(d, src, {input.min(), input.ave(), input.max(), 0, 127, 255}, 0);
             return d;
         }},
        {{"crop", "3", "4", "10", "5"}, [&] { Bitmap d(10, 5); imaging::CopyRegion(src, d, 3, 4, 10, 5); return d; }},
        {{"redeye", "2", "2", "30", "20"}, [&] { Bitmap d = src; imaging::ReduceRedEye(d, src, 2, 2, 30, 20); return d; }},
    };
    for (const Case &c : cases) {
        for (const char *ext : {"png", "bmp"}) {
            const QString out = folder.file(QString("out.%1").arg(ext));
            const Outcome r = cli(QStringList{"apply"} + c.op + QStringList{folder.file("in.jpg"), out});
            ASSERT_EQ(r.code, 0) << r.err.toStdString();
            // QImage picks the format from the extension, so one expectation serves both outputs.
            const QImage img(out);
            ASSERT_FALSE(img.isNull());
            EXPECT_EQ(Bitmap::fromImage(img), c.expected()) << c.op.join(' ').toStdString() << " " << ext;
        }
    }
}

// init must create both database files, and check must pass on the fresh folder; rows are then
// written directly to give list and check known data.
TEST(Cli, InitListAndCheckWorkOnAProgramFolder)
{
    test::ProgramFolder folder;
    Outcome r = cli({"--folder", folder.path(), "init"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(folder.file("PhotoList.mdb")));
    EXPECT_TRUE(QFile::exists(folder.file("PhotoBase1.mdb")));
    EXPECT_EQ(cli({"--folder", folder.path(), "check"}).code, 0);

    {
        test::ScriptedUi ui;
        Catalog c(folder.path());
        c.openAtStartup();
        // Photo 3 is a video whose file was never written, and its Text is null.
        c.ADOConnection1.execute("insert into ListPhoto (id, Base, Date, Albums, Themes, Rank, Text, Video, Exif) values "
                                 "(1, 1, '2004:01:02 00:00:00', 1, 2, 2, 'sea', 0, ''),"
                                 "(2, 1, '2003:01:01 00:00:00', 1, 1, 1, 'hill', 0, ''),"
                                 "(3, 1, '2005:01:01 00:00:00', 2, 1, 0, NULL, 1, '" + folder.file("gone.avi") + "')");
        // Minimal image bytes for photos 1 and 2; the later "no image in PhotoBase1.mdb" text
        // shows that ADOConnection2 writes to that file.
        c.ADOConnection2.execute("insert into Photos (Id, Photo) values (1, x'FFD8'), (2, x'FFD8')");
    }
    r = cli({"--folder", folder.path(), "list"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Lines come in date order (2003, 2004, 2005) as id, date, album, theme, base, rank, video
    // flag and text; photo 3's null text ends its line with an empty field.
    EXPECT_EQ(r.out, "2\t2003:01:01 00:00:00\t1\t1\t1\t1\t0\thill\n"
                     "1\t2004:01:02 00:00:00\t1\t2\t1\t2\t0\tsea\n"
                     "3\t2005:01:01 00:00:00\t2\t1\t1\t0\t1\t\n");
    // The two filters combine: of the three photos only photo 1 is listed.
    r = cli({"--folder", folder.path(), "list", "--album", "1", "--rank", "0"});
    EXPECT_EQ(r.out, "1\t2004:01:02 00:00:00\t1\t2\t1\t2\t0\tsea\n");
    // The text filter is given with spaces and mixed case, and photo 2 ('hill') must still come
    // first.
    r = cli({"--folder", folder.path(), "list", "--text", "  HiL "});
    EXPECT_EQ(r.out.left(2), "2\t");

    r = cli({"--folder", folder.path(), "check"});
    EXPECT_EQ(r.code, 1);
    // The only problem is the missing video file, so this single line is the whole output.
    EXPECT_EQ(r.out, "photo 3: video file " + folder.file("gone.avi") + " not found\n");

    {
        test::ScriptedUi ui;
        Catalog c(folder.path());
        c.openAtStartup();
        // Now photo 2 has no image and photo 1 names an unregistered file, while the video entry
        // is gone; check reports one line per photo in id order.
        c.ADOConnection2.execute("delete from Photos where id =2");
        c.ADOConnection1.execute("update ListPhoto set Base=9 where id=1");
        c.ADOConnection1.execute("delete from ListPhoto where id =3");
    }
    r = cli({"--folder", folder.path(), "check"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "photo 1: PhotoBase 9 is not registered\nphoto 2: no image in " + folder.file("PhotoBase1.mdb") + "\n");

    // An absent disc is offline, not an error.
    {
        test::ScriptedUi ui;
        Catalog c(folder.path());
        c.openAtStartup();
        // With one registration, this update changes PhotoBase 1's path and label; a file on an
        // absent mount is reported as offline and check still exits 0.
        c.ADOConnection1.execute("update ListPhoto set Base=1");
        c.ADOConnection1.execute("delete from ListPhoto where id =2");
        c.ADOConnection1.execute("update Bases set File='/media/disc/Travel.mdb', Label='Travel'");
    }
    r = cli({"--folder", folder.path(), "check"});
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.startsWith("offline: PhotoBase 1 (Travel): /media/disc/Travel.mdb is not present")) << r.out.toStdString();
}

// Files are imported in argument order and get ids 1, 2, 3: an upper-case .JPG, a video whose name
// holds a space and an accented letter, and a plain .jpg.
TEST(Cli, ImportFromFilesAndFromAPhotoBaseFile)
{
    test::ProgramFolder folder;
    const QString a = folder.file("a.JPG"), b = folder.file("b.jpg"), clip = folder.file("my clip é.avi");
    const QByteArray aBytes = photo(64, 48, 1), bBytes = photo(30, 40, 2);
    test::writeFile(a, aBytes);
    test::writeFile(b, bBytes);
    test::writeFile(clip, "RIFF....AVI ");
    Outcome r = cli({"--folder", folder.path(), "import", a, clip, b});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "1\t" + a + "\n2\t" + clip + "\n3\t" + b + "\n");
    // Progress goes to stderr, so stdout holds only the id and path lines.
    EXPECT_TRUE(r.err.contains("import: file 3 of 3"));
    {
        test::ScriptedUi ui;
        Catalog c(folder.path());
        c.openAtStartup();
        db::Query p(&c.ADOConnection2);
        // The image row is read back to show that the JPEG is stored without re-encoding.
        p.setSql(sql::photo(3));
        p.open();
        ASSERT_FALSE(p.eof());
        EXPECT_EQ(p.bytes("Photo"), bBytes) << "stored unchanged";
        // The video entry holds the Video flag and keeps the clip's path in the Exif column.
        c.pointRecordAt(2);
        EXPECT_TRUE(c.QEListF.boolValue("Video"));
        EXPECT_EQ(c.QEListF.text("Exif"), clip);
        // Adds an album row, used by the --album imports below.
        c.ADOConnection1.execute("insert into Albums (Name) values ('Trips')");
    }
    EXPECT_EQ(cli({"--folder", folder.path(), "check"}).code, 0);

    // Re-index the same file's photos into a second catalogue: ids kept, no images copied.
    test::ProgramFolder other;
    // Only the images of photos 1 and 3 are in the file (photo 2 is a video), so only those two
    // lines appear, each with the source path.
    r = cli({"--folder", other.path(), "import", "--from-base", folder.file("PhotoBase1.mdb"), "--index-only"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "1\t" + folder.file("PhotoBase1.mdb") + "\n3\t" + folder.file("PhotoBase1.mdb") + "\n");
    // Copying from a file into itself is refused.
    r = cli({"--folder", folder.path(), "import", "--from-base", folder.file("PhotoBase1.mdb")});
    EXPECT_EQ(r.code, 1);
    // Importing a catalogue's own PhotoBase file into that catalogue is refused with exit 1.
    EXPECT_TRUE(r.err.contains("The cyclic reference is not solved.")) << r.err.toStdString();

    r = cli({"--folder", folder.path(), "import", "--album", "1", a});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The next free id follows the three from the first import.
    EXPECT_EQ(r.out, "4\t" + a + "\n");
    r = cli({"--folder", folder.path(), "import", "--album", "5", a});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("there is no album with id 5")) << r.err.toStdString();
    r = cli({"--folder", folder.path(), "import", folder.file("none.jpg")});
    EXPECT_EQ(r.code, 1);
    // A missing input imports nothing and prints no id line.
    EXPECT_EQ(r.out, "");
}

// The batch tool dates videos as the import dialog does: by the recording
// date the container holds, else by the file time.
TEST(Cli, ImportDatesVideosByTheirRecordingDate)
{
    test::ProgramFolder folder;
    const QString mp4 = folder.file("phone.mp4"), plain = folder.file("untagged.mkv");
    // Two seconds are taken off here and added to end below, so a recording date the muxer writes
    // with whole seconds still falls inside the window.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-2);
    // The muxer writes the time it ran as the recording date.
    QString why;
    // The test is skipped when the encoder or muxer is not available.
    if (!test::makeVideo(mp4, {"avenc_mpeg4", "mp4mux", false, 20}, &why))
        GTEST_SKIP() << why.toStdString();
    const QDateTime end = QDateTime::currentDateTime().addSecs(2);
    ASSERT_TRUE(test::writeFile(plain, "not a real video"));
    // Both files get this time, so a date from the file time can be told apart from the recording
    // date.
    const QDateTime copied(QDate(2001, 2, 3), QTime(4, 5, 6));
    for (const QString &f : {mp4, plain})
        ASSERT_TRUE(test::setFileTime(f, copied));

    const Outcome r = cli({"--folder", folder.path(), "import", mp4, plain});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "1\t" + mp4 + "\n2\t" + plain + "\n");
    test::ScriptedUi ui;
    db::Connection c(db::connectionText(folder.file("PhotoList.mdb")));
    c.open();
    db::Query q(&c);
    q.setSql("select Date from ListPhoto order by id");
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    const QDateTime recorded = QDateTime::fromString(q.valueAt(0, 0).toString(), "yyyy:MM:dd hh:mm:ss");
    // start's milliseconds are dropped because the stored date has whole seconds only.
    EXPECT_TRUE(recorded >= start.addMSecs(-start.time().msec()) && recorded <= end)
        << q.valueAt(0, 0).toString().toStdString() << " is not the time the file was made";
    EXPECT_EQ(q.valueAt(1, 0).toString(), "2001:02:03 04:05:06") << "no recording date: the file time";
}

TEST(Cli, ImportRefusalsAndAMissingDiscAreErrors)
{
    test::ProgramFolder folder;
    const QString a = folder.file("a.jpg");
    test::writeFile(a, photo(16, 16, 5));
    ASSERT_EQ(cli({"--folder", folder.path(), "init"}).code, 0);
    {
        test::ScriptedUi ui;
        Catalog c(folder.path());
        c.openAtStartup();
        c.appendBase("/media/disc/Travel.mdb", "Travel", false);
        // The template file itself is registered as read-only, so an import into base 3 finds a
        // real file that may not be written.
        c.appendBase(folder.file("FB.mdd"), "Archive", true);
    }
    // Base 2 is the absent disc: the error must name its label and its path.
    Outcome r = cli({"--folder", folder.path(), "import", "--base", "2", a});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("Travel") && r.err.contains("/media/disc/Travel.mdb")) << r.err.toStdString();
    EXPECT_EQ(r.out, "");
    r = cli({"--folder", folder.path(), "import", "--base", "3", a});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("PhotoBase File is Read Only.")) << r.err.toStdString();
    r = cli({"--folder", folder.path(), "list"});
    // Empty output shows that neither refused import left an entry.
    EXPECT_EQ(r.out, "") << "nothing was imported";
}

TEST(Cli, NewBaseMakesAndRegistersAFileButNeverReplacesOne)
{
    test::ProgramFolder folder;
    ASSERT_EQ(cli({"--folder", folder.path(), "init"}).code, 0);
    // The path is given without a suffix; the tool adds .mdb and prints the new registration id.
    Outcome r = cli({"--folder", folder.path(), "new-base", folder.file("Travel")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "2\n");
    const QString file = folder.file("Travel.mdb");
    ASSERT_TRUE(QFile::exists(file));
    {
        test::ScriptedUi ui;
        Catalog c(folder.path());
        c.openAtStartup();
        ASSERT_TRUE(c.QVListB.locate("Id", 2));
        EXPECT_EQ(c.QVListB.text("File"), file);
        // The label is the last 15 characters of the full path.
        EXPECT_EQ(c.QVListB.text("Label"), file.right(15));
        EXPECT_FALSE(c.QVListB.boolValue("ReadOnly"));
        // An image is stored in the new file, so if the second new-base replaced the file, the
        // count below would be 0.
        StoreImage(file, 7, "\xFF\xD8 kept");
    }
    r = cli({"--folder", folder.path(), "new-base", folder.file("Travel")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith("marvisto-cli: " + file + " already exists")) << r.err.toStdString();
    EXPECT_EQ(test::storedPhotos(file).size(), 1u) << "the existing file is left as it was";

    // The suffix is always added; the new file gets the next id.
    r = cli({"--folder", folder.path(), "new-base", folder.file("Travel.mdb")});
    EXPECT_EQ(r.out, "3\n");
    EXPECT_TRUE(QFile::exists(folder.file("Travel.mdb.mdb")));

    // Without the FB.mdd template no new file can be made; the error names the template. A missing
    // path argument is a command-line error (2).
    QFile::remove(folder.file("FB.mdd"));
    r = cli({"--folder", folder.path(), "new-base", folder.file("Other")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("FB.mdd")) << r.err.toStdString();
    EXPECT_EQ(cli({"--folder", folder.path(), "new-base"}).code, 2);
}

TEST(Cli, CopyMoveAndDeleteDoEachGivenPhotoAndReportTheOthers)
{
    Catalogue cat;
    // The text has two spaces before "(File"; it is shared by the copy, move and delete checks.
    const QString disc = "Insert Disc Label as Travel  (File " + cat.travel + ")";
    // In the given order; an unknown id and a photo on the missing disc are
    // reported and the others go on.
    Outcome r = cat.run({"copy", "--to", "2", "2", "99", "3", "1", "5"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "2\t6\n1\t7\n5\t8\n");
    EXPECT_EQ(r.err, "marvisto-cli: photo 99: there is no photo with this id\n"
                     "marvisto-cli: photo 3: " + disc + "\n");
    auto e = cat.entries();
    // A copy starts as a Normal photo, as the program's copy makes it.
    EXPECT_EQ(e[6], QStringList({"2", "0", "1", "text 2"}));
    EXPECT_EQ(e[7], QStringList({"2", "0", "1", "text 1"}));
    auto b = test::storedPhotos(cat.base(2));
    EXPECT_EQ(b[6], cat.images[2]);
    EXPECT_EQ(b[7], cat.images[1]);
    // The copied video gets an entry but no image in B.
    EXPECT_EQ(b.count(8), 0u) << "a video has no image";

    // Photo 1 moves from PhotoBase1 and photo 4 from read-only Archive; each image leaves its
    // source, and the entry takes base 2, album 2 and rank 1.
    r = cat.run({"move", "--base", "2", "--album", "2", "--rank", "1", "1", "3", "4"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "1\n4\n") << "a file marked read-only is no obstacle to move";
    EXPECT_EQ(r.err, "marvisto-cli: photo 3: " + disc + "\n");
    e = cat.entries();
    EXPECT_EQ(e[1], QStringList({"2", "1", "2", "text 1"}));
    // Photo 3 could not be moved and keeps base 4, rank 0 and album 1.
    EXPECT_EQ(e[3], QStringList({"4", "0", "1", "text 3"}));
    b = test::storedPhotos(cat.base(2));
    EXPECT_EQ(b[1], cat.images[1]);
    EXPECT_EQ(b[4], cat.images[4]);
    EXPECT_EQ(test::storedPhotos(cat.base(1)).count(1), 0u);
    EXPECT_EQ(test::storedPhotos(cat.base(3)).count(4), 0u);

    // Attributes only: no image moves.
    r = cat.run({"move", "--theme", "1", "--rank", "2", "2"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(cat.entries()[2], QStringList({"1", "2", "1", "text 2"}));

    // A photo in a read-only file loses only its entry.
    {
        test::ScriptedUi ui;
        Catalog c(cat.folder.path());
        c.openAtStartup();
        // Entry 6 is pointed at the read-only Archive, where an image is also stored for it.
        c.ADOConnection1.execute("update ListPhoto set Base=3 where id=6");
    }
    StoreImage(cat.base(3), 6, "\xFF\xD8 six");
    // In argument order: 2 and 6 are deleted, 3 is on the missing disc and 42 is unknown; the
    // errors come in the same order.
    r = cat.run({"delete", "2", "6", "3", "42"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "2\n6\n");
    EXPECT_EQ(r.err, "marvisto-cli: photo 3: " + disc + "\nmarvisto-cli: photo 42: there is no photo with this id\n");
    e = cat.entries();
    EXPECT_EQ(e.count(2) + e.count(6), 0u);
    EXPECT_EQ(e.count(3), 1u);
    EXPECT_EQ(test::storedPhotos(cat.base(1)).count(2), 0u);
    // The image in the read-only file stays, while the one in PhotoBase1 is removed.
    EXPECT_EQ(test::storedPhotos(cat.base(3)).count(6), 1u);
}

// Each refusal happens before any work: nothing is printed on stdout, all five entries remain and
// PhotoBase1 keeps its two images.
TEST(Cli, OperationsRefuseBadDestinationsAndCommandLines)
{
    Catalogue cat;
    struct Case {
        QStringList args;
        int code;
        QString message;
    };
    const Case cases[] = {
        {{"copy", "--to", "3", "1"}, 1, "PhotoBase 3 (Archive): " + cat.base(3) + " is read-only"},
        {{"copy", "--to", "4", "1"}, 1, "Insert Disc Label as Travel  (File " + cat.travel + ")"},
        {{"copy", "--to", "9", "1"}, 1, "there is no PhotoBase file with id 9"},
        {{"move", "--base", "4", "1"}, 1, "Insert Disc Label as Travel"},
        {{"move", "--album", "7", "1"}, 1, "there is no album with id 7"},
        {{"move", "--theme", "2", "1"}, 1, "there is no theme with id 2"},
        {{"move", "--rank", "3", "1"}, 2, "--rank must lie in 0..2, not 3"},
        {{"move", "1"}, 2, "move needs at least one of"},
        {{"copy", "--to", "x", "1"}, 2, "--to must be a whole number, not 'x'"},
        {{"copy", "1"}, 2, "copy needs --to BASE"},
        {{"delete", "1", "two"}, 2, "a photo id must be a whole number, not 'two'"},
        {{"delete"}, 2, "expected ID..."},
        {{"export", "1"}, 2, "export needs --stem PATH"},
        {{"discs", "--all"}, 2, "unknown option --all"},
    };
    for (const Case &c : cases) {
        const Outcome r = cat.run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(cat.entries().size(), 5u) << "nothing was done";
    EXPECT_EQ(test::storedPhotos(cat.base(1)).size(), 2u);
}

// Each file is named after the photo's position in the argument list, counting failed photos too:
// 4 -> 0, 3 (failed) -> 1, 1 -> 2, so no PICT1.jpg is written.
TEST(Cli, ExportWritesTheStoredBytesNamedByPosition)
{
    Catalogue cat;
    const QString stem = cat.folder.file("out/PICT");
    QDir().mkpath(cat.folder.file("out"));
    // An older PICT2.jpg already exists; the export replaces it.
    test::writeFile(stem + "2.jpg", "old");
    const Outcome r = cat.run({"export", "--stem", stem, "4", "3", "1", "99", "5"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "4\t" + stem + "0.jpg\n1\t" + stem + "2.jpg\n");
    EXPECT_EQ(r.err, "marvisto-cli: photo 3: Insert Disc Label as Travel  (File " + cat.travel + ")\n"
                     "marvisto-cli: photo 99: there is no photo with this id\n"
                     "marvisto-cli: photo 5: has no stored image to export\n");
    EXPECT_EQ(test::readFile(stem + "0.jpg"), cat.images[4]);
    EXPECT_EQ(test::readFile(stem + "2.jpg"), cat.images[1]) << "replaced without asking";
    // 99 and the video 5 fail, so nothing is written for positions 3 and 4.
    EXPECT_EQ(QDir(cat.folder.file("out")).entryList(QDir::Files), QStringList({"PICT0.jpg", "PICT2.jpg"}));

    // A stem in a missing folder fails for the first photo; the error names both the photo and the
    // target file.
    const Outcome bad = cat.run({"export", "--stem", cat.folder.file("missing/dir/P"), "1"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.err.startsWith("marvisto-cli: photo 1: ") && bad.err.contains("missing/dir/P0.jpg")) << bad.err.toStdString();
}

// A write that fails in the middle of a batch: the files before and after it
// are whole, the failed one keeps its previous content, nothing is left
// beside them, and every line comes in the order of the photos.
TEST(Cli, ExportGoesOnAfterAFailedWriteAndLeavesNoPartialFile)
{
    // Under a 32 KiB limit only photo 2, whose image is larger than 64 KiB, fails to write; the
    // small images of photos 1 and 4 fit.
    Catalogue cat;
    const QByteArray big = photo(480, 320, 11);
    ASSERT_GT(big.size(), 64 * 1024);
    {
        test::ScriptedUi ui;
        StoreImage(cat.base(1), 2, big);
    }
    const QString stem = cat.folder.file("out/P");
    QDir().mkpath(cat.folder.file("out"));
    test::writeFile(stem + "1.jpg", "old");
    // Photo 1 is given twice, so it is exported to positions 0 and 3.
    const Outcome r = cli(cat.args({"export", "--stem", stem, "1", "2", "4", "1"}), 32 * 1024);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "1\t" + stem + "0.jpg\n4\t" + stem + "2.jpg\n1\t" + stem + "3.jpg\n");
    // Exactly one error line: the other three writes succeed.
    EXPECT_TRUE(r.err.startsWith("marvisto-cli: photo 2: Cannot write file \"" + stem + "1.jpg\"") && r.err.count('\n') == 1)
        << r.err.toStdString();
    EXPECT_EQ(test::readFile(stem + "0.jpg"), cat.images[1]);
    // The failed write leaves P1.jpg with its old content.
    EXPECT_EQ(test::readFile(stem + "1.jpg"), "old");
    EXPECT_EQ(test::readFile(stem + "2.jpg"), cat.images[4]);
    EXPECT_EQ(test::readFile(stem + "3.jpg"), cat.images[1]);
    // Hidden files are listed as well, so a leftover temporary would show.
    EXPECT_EQ(QDir(cat.folder.file("out")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"P0.jpg", "P1.jpg", "P2.jpg", "P3.jpg"}));
}

namespace {

// The most memory the tool held while running, in kilobytes (its own
// accounting, not that of the other children of the tests).
long peakKilobytes(const QStringList &args)
{
    // The tool is spawned directly instead of through QProcess, so that wait4 returns the resource
    // usage of this one child.
    std::vector<std::string> words{(test::distDir() + "marvisto-cli").toStdString()};
    for (const QString &a : args)
        words.push_back(a.toStdString());
    std::vector<char *> argv;
    // The pointers point into words, which must outlive the spawn.
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    // In a sanitized run the address sanitizer's quarantine keeps freed
    // memory from being reused, which is just what this figure is about.
    std::vector<std::string> settings;
    // Copies the environment without ASAN_OPTIONS, then adds it back with quarantine_size_mb=0
    // appended; for example "detect_leaks=0" becomes
    // "ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=0".
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0)
            settings.emplace_back(*e);
    const char *asan = std::getenv("ASAN_OPTIONS");
    settings.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "quarantine_size_mb=0");
    std::vector<char *> env;
    for (std::string &e : settings)
        env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // The export's stdout goes to /dev/null; stderr is still inherited.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    // A failed spawn, a failed wait or an exit other than 0 gives -1, which the callers' ASSERT_GT
    // rejects.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

} // namespace

// A long export holds the photo being read and the files under way, not
// every photo it has written.
TEST(Cli, ExportHoldsOnlyThePhotosUnderWay)
{
    // Stores 24 copies of one large image and compares the peak memory of exporting one of them
    // with exporting all of them.
    Catalogue cat;
    const QByteArray big = photo(1200, 800, 21);
    const int count = 24;
    {
        test::ScriptedUi ui;
        // The entries are inserted with a plain connection, so only the ids and the base are set.
        db::Connection list(db::connectionText(cat.folder.file("PhotoList.mdb")));
        list.open();
        for (int id = 100; id < 100 + count; ++id) {
            list.execute(QString("insert into ListPhoto (id, Base, Video) values (%1, 1, 0)").arg(id));
            StoreImage(cat.base(1), id, big);
        }
    }
    QStringList all;
    for (int id = 100; id < 100 + count; ++id)
        all << QString::number(id);
    const long one = peakKilobytes(cat.args({"export", "--stem", cat.folder.file("one"), "100"}));
    const long many = peakKilobytes(cat.args(QStringList{"export", "--stem", cat.folder.file("many")} + all));
    ASSERT_GT(one, 0);
    ASSERT_GT(many, 0);
    // The last file must be whole, so the larger run really wrote every photo.
    EXPECT_EQ(test::readFile(cat.folder.file(QString("many%1.jpg").arg(count - 1))), big);
    // The difference must stay below six image sizes; if the image were 300 kB, holding all 24
    // would add about 7 MB against a bound of about 1.8 MB.
    EXPECT_LT(many - one, 6 * big.size() / 1024) << "peak " << many << " kB for " << count << " photos, " << one << " kB for one";
}

TEST(Cli, DiscsListsTheFilesThePhotosNeed)
{
    Catalogue cat;
    // Files are listed in the order the photos first need them, with a count of the given photos
    // in each. Travel's 2 comes from photo 3 given twice, PhotoBase1's 2 from photos 1 and 2 (the
    // video 5 is not counted), and the unknown 8 makes the exit code 1.
    const Outcome r = cat.run({"discs", "3", "1", "4", "2", "5", "8", "3"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "4\tTravel\t" + cat.travel + "\toffline\twritable\t2\n"
                     "1\tPhotoBase1\t" + cat.base(1) + "\tpresent\twritable\t2\n"
                     "3\tArchive\t" + cat.base(3) + "\tpresent\tread-only\t1\n");
    EXPECT_EQ(r.err, "marvisto-cli: photo 8: there is no photo with this id\n");
}

namespace {

// Where each colour lands on a rendered page: the bounding box of its pixels.
QRect boxOf(const QImage &page, QRgb colour)
{
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) < 40 && std::abs(qGreen(p) - qGreen(colour)) < 40 &&
                std::abs(qBlue(p) - qBlue(colour)) < 40)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

QString pdfInfo(const QString &pdf)
{
    QProcess p;
    // The page range makes pdfinfo print a size line for each page up to 99.
    p.start("pdfinfo", {"-f", "1", "-l", "99", pdf});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QImage renderPage(const QString &pdf, int page, int dpi)
{
    const QString stem = pdf + ".page";
    QProcess p;
    // With -singlefile the output is named stem + ".ppm" without a page suffix; a failed render
    // gives a null image, which the test asserts against.
    p.start("pdftoppm", {"-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page),
                         "-singlefile", pdf, stem});
    p.waitForFinished(60000);
    return QImage(stem + ".ppm");
}

} // namespace

// Five single-colour 200x300 photos are printed under three layouts. Each case checks the page
// count and page size from pdfinfo and, on the rendered first page, where each photo's colour
// lands.
TEST(Cli, PrintWritesOnePdfPagePerComposedPageWithThePicturesInTheirSlots)
{
    test::ProgramFolder folder;
    ASSERT_EQ(cli({"--folder", folder.path(), "init"}).code, 0);
    // Upright 2:3 photos of one colour each fill their slot exactly.
    const QRgb colours[] = {qRgb(200, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 200), qRgb(200, 200, 0), qRgb(0, 200, 200)};
    {
        test::ScriptedUi ui;
        Catalog c(folder.path());
        c.openAtStartup();
        for (int id = 1; id <= 5; ++id) {
            QImage img(200, 300, QImage::Format_RGB32);
            img.fill(colours[id - 1]);
            c.ADOConnection1.execute(QString("insert into ListPhoto (id, Base, Video) values (%1, 1, 0)").arg(id));
            // Quality 95 keeps each picture close to its one colour for the 40-per-channel match.
            StoreImage(folder.file("PhotoBase1.mdb"), id, jpeg::encode(Bitmap::fromImage(img), 95));
        }
    }
    // Slots in page-picture pixels at 400 per inch (A4 and 100 x 150 with
    // 5 mm borders), lying inside the paper's outer border.
    struct Case {
        QStringList options;
        int pages;
        QString size;
        std::vector<QRect> slotRects; // of the first page, in the order of the photos
    };
    // On 10x15 paper the slot width of 1417 is 90 mm at 400 per inch (90 / 25.4 * 400 = 1417.3),
    // the paper less two 5 mm borders.
    const Case cases[] = {
        {{"--per-page", "4"}, 2, "595 x 842 pts",
         {{0, 0, 1496, 2244}, {0, 2336, 1496, 4519 - 2336}, {1651, 0, 1496, 2244}, {1651, 2336, 1496, 4519 - 2336}}},
        {{"--paper", "10x15"}, 5, "283 x 425 pts", {{0, 0, 1417, 2125}}},
        // Without an inner border the slots overlap by a pixel; later ones are
        // drawn over earlier ones (page picture 2992 x 4362).
        {{"--outer", "10", "--inner", "0", "--per-page", "4"}, 2, "595 x 842 pts",
         {{0, 0, 1495, 2180}, {0, 2180, 1495, 4362 - 2180}, {1495, 0, 2992 - 1495, 2180}, {1495, 2180, 2992 - 1495, 4362 - 2180}}},
    };
    // A low render resolution keeps the pixel scan in boxOf short; the tolerance below is in these
    // pixels.
    const int dpi = 50;
    for (const Case &c : cases) {
        const QString pdf = folder.file("p.pdf");
        QFile::remove(pdf);
        const Outcome r = cli(QStringList{"--folder", folder.path(), "print"} + c.options + QStringList{"--pdf", pdf, "1", "2", "3", "4", "5"});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QString("%1\t%2\n").arg(pdf).arg(c.pages));
        const QString info = pdfInfo(pdf);
        EXPECT_TRUE(info.contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(c.pages)))) << info.toStdString();
        for (int p = 1; p <= c.pages; ++p)
            EXPECT_TRUE(info.contains(QRegularExpression(QString("Page +%1 size: +%2").arg(p).arg(c.size)))) << info.toStdString();
        // The border is 10 mm only in the case that sets it, otherwise 5.
        const int outer = c.options.contains("--outer") ? 10 : 5;
        const QImage page = renderPage(pdf, 1, dpi);
        ASSERT_FALSE(page.isNull());
        for (std::size_t k = 0; k < c.slotRects.size(); ++k) {
            // Page-picture pixels to rendered pixels, offset by the outer border.
            auto at = [&](int px) { return (px / 400.0 + outer / 25.4) * dpi; };
            const QRect s = c.slotRects[k];
            const QRect got = boxOf(page, colours[k]);
            const std::string what = c.options.join(' ').toStdString() + " slot " + std::to_string(k);
            EXPECT_NEAR(got.left(), at(s.left()), 1.5) << what;
            EXPECT_NEAR(got.top(), at(s.top()), 1.5) << what;
            // QRect's right and bottom are inclusive, hence the +1 to compare with the slot's far
            // edge.
            EXPECT_NEAR(got.right() + 1, at(s.left() + s.width()), 1.5) << what;
            EXPECT_NEAR(got.bottom() + 1, at(s.top() + s.height()), 1.5) << what;
        }
    }
}

// Neither a refused command line nor a failure while printing may leave the PDF or a temporary
// beside it.
TEST(Cli, PrintRefusalsLeaveNoPdf)
{
    Catalogue cat;
    const QString pdf = cat.folder.file("p.pdf");
    struct Case {
        QStringList args;
        int code;
        QString message;
    };
    const Case cases[] = {
        {{"--paper", "10x15", "--per-page", "2", "--pdf", pdf, "1"}, 2, "10x15 paper takes one photo a page"},
        {{"--per-page", "3", "--pdf", pdf, "1"}, 2, "--per-page must be 1, 2 or 4, not 3"},
        {{"--outer", "5mm", "--pdf", pdf, "1"}, 2, "--outer must be a whole number, not '5mm'"},
        {{"--outer", "120", "--pdf", pdf, "1"}, 2, ""},
        {{"--fit", "crop", "--pdf", pdf, "1"}, 2, "--fit must be shrink or expand"},
        {{"1"}, 2, "print needs --pdf OUT.pdf"},
        {{"--pdf", pdf, "1", "77"}, 1, "photo 77: there is no photo with this id"},
        {{"--pdf", pdf, "1", "3"}, 1, "photo 3: Insert Disc Label as Travel  (File " + cat.travel + ")"},
        {{"--pdf", pdf, "5"}, 1, "photo 5: has no stored image to print"},
        {{"--pdf", cat.folder.file("no/such/dir/p.pdf"), "1"}, 1, "Cannot write file \"" + cat.folder.file("no/such/dir/p.pdf") + "\""},
    };
    for (const Case &c : cases) {
        const Outcome r = cat.run(QStringList{"print"} + c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("marvisto-cli: " + c.message)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
    // The patterns also catch temporaries named after the PDF, such as p.pdf.part.
    EXPECT_EQ(QDir(cat.folder.path()).entryList({"*.pdf*", "*.pdf.*"}, QDir::Files), QStringList()) << "no temporary left";
}

TEST(Cli, CompactGivesTheSpaceOfMovedPhotosBack)
{
    Catalogue cat;
    {
        test::ScriptedUi ui;
        Catalog c(cat.folder.path());
        c.openAtStartup();
        // Forty more photos, 10..49, are added to PhotoBase1 so that moving half of them frees a
        // sizeable part of the file.
        for (int id = 10; id < 50; ++id) {
            c.ADOConnection1.execute(QString("insert into ListPhoto (id, Base, Video) values (%1, 1, 0)").arg(id));
            StoreImage(cat.base(1), id, photo(120, 80, unsigned(id)));
        }
    }
    QStringList half;
    for (int id = 10; id < 50; id += 2)
        half << QString::number(id);
    // A snapshot of every image in PhotoBase1, photos 1 and 2 included.
    const auto before = test::storedPhotos(cat.base(1));
    ASSERT_EQ(cat.run(QStringList{"move", "--base", "2"} + half).code, 0);
    // The size after the move and before compact; lines[1] must report it as the "before" figure.
    const qint64 full = QFileInfo(cat.base(1)).size();
    const Outcome r = cat.run({"compact"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // One line each: PhotoList, the three files that are present or skipped as read-only, and the
    // offline one.
    ASSERT_EQ(lines.size(), 5) << r.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(cat.folder.file("PhotoList.mdb") + "\t"));
    EXPECT_EQ(lines[1], QString("%1\t%2\t%3").arg(cat.base(1)).arg(full).arg(QFileInfo(cat.base(1)).size()));
    EXPECT_LT(QFileInfo(cat.base(1)).size(), full * 2 / 3) << "about half of the images left the file";
    EXPECT_TRUE(lines[2].startsWith(cat.base(2) + "\t"));
    EXPECT_EQ(lines[3], "skipped, read-only: PhotoBase 3 (Archive): " + cat.base(3));
    EXPECT_EQ(lines[4], "skipped, offline: PhotoBase 4 (Travel): " + cat.travel);
    // Nothing but free space went.
    auto after = test::storedPhotos(cat.base(1));
    for (const QString &id : half)
        after[id.toLongLong()] = before.at(id.toLongLong());
    EXPECT_EQ(after, before);
    EXPECT_EQ(cat.run({"check"}).code, 0);
}

TEST(Cli, BackupCopiesEveryPresentFileWithAManifest)
{
    Catalogue cat;
    const QString dir = cat.folder.file("backup");
    // Every present file is copied into the folder along with a manifest of name, copy size, row
    // count and source; the offline file gets a line with empty fields.
    const Outcome r = cat.run({"backup", dir});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString manifest = QString::fromUtf8(test::readFile(dir + "/manifest.txt"));
    auto line = [&](const QString &name, int rows, const QString &source) {
        return QString("%1\t%2\t%3\t%4\n").arg(name).arg(QFileInfo(dir + "/" + name).size()).arg(rows).arg(source);
    };
    // Rows: five entries in PhotoList, two images in PhotoBase1, none in B and one in Archive.
    EXPECT_EQ(manifest, "# file\tsize\trows\tsource\n" + line("PhotoList.mdb", 5, cat.folder.file("PhotoList.mdb")) +
                            line("PhotoBase1.mdb", 2, cat.base(1)) + line("B.mdb", 0, cat.base(2)) +
                            line("Archive.mdb", 1, cat.base(3)) + "offline\t\t\t" + cat.travel + "\n");
    // stdout repeats the manifest without its header line.
    EXPECT_EQ(r.out + "", manifest.mid(manifest.indexOf('\n') + 1));
    EXPECT_EQ(test::storedPhotos(dir + "/PhotoBase1.mdb"), test::storedPhotos(cat.base(1)));
    EXPECT_EQ(test::storedPhotos(dir + "/Archive.mdb"), test::storedPhotos(cat.base(3)));

    // A second backup into the same folder would mix two states.
    const Outcome again = cat.run({"backup", dir});
    EXPECT_EQ(again.code, 1);
    // A second backup into a folder that is no longer empty is refused.
    EXPECT_TRUE(again.err.contains("the folder is not empty")) << again.err.toStdString();
}

TEST(Cli, CheckRepairRemovesUnnamedImagesAndImagelessEntries)
{
    Catalogue cat;
    {
        test::ScriptedUi ui;
        Catalog c(cat.folder.path());
        c.openAtStartup();
        // 7: an entry whose image is gone; 8: moved to B, its old image
        // left in PhotoBase1; 9: its entry names the absent disc, so the
        // image in PhotoBase1 may be the only copy.
        c.ADOConnection1.execute("insert into ListPhoto (id, Base, Video) values (7, 1, 0), (8, 2, 0), (9, 4, 0)");
    }
    StoreImage(cat.base(1), 50, photo(64, 64, 50));
    StoreImage(cat.base(1), 8, photo(64, 64, 8));
    StoreImage(cat.base(2), 8, photo(64, 64, 8));
    StoreImage(cat.base(1), 9, photo(64, 64, 9));
    StoreImage(cat.base(3), 60, photo(64, 64, 60)); // read-only file: left by delete on purpose
    // Reads the sizes before repair, since the report gives the size of each unnamed image.
    const auto size = [&](qint64 id) { return test::storedPhotos(cat.base(1)).at(id).size(); };
    const QString offline = "offline: PhotoBase 4 (Travel): " + cat.travel + " is not present\n";
    const QString found = "photo 7: no image in " + cat.base(1) + "\n" +
                          QString("image 8 in %1: no entry names it (%2 bytes)\n").arg(cat.base(1)).arg(size(8)) +
                          QString("image 50 in %1: no entry names it (%2 bytes)\n").arg(cat.base(1)).arg(size(50));
    // Photo 9 is not reported, because its entry names the offline file; neither is image 60 in
    // the read-only file.
    Outcome r = cat.run({"check"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, offline + found);
    EXPECT_EQ(cat.entries().count(7), 1u) << "check alone changes nothing";

    // Repair prints the same findings first, then removes the unnamed images 8 and 50, notes the
    // space compact would free and drops entry 7.
    r = cat.run({"check", "--repair"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8) << r.out.toStdString();
    EXPECT_EQ(lines.mid(0, 4).join('\n') + "\n", offline + found);
    EXPECT_EQ(lines[4], "removed image 8 from " + cat.base(1));
    EXPECT_EQ(lines[5], "removed image 50 from " + cat.base(1));
    EXPECT_TRUE(lines[6].startsWith(cat.base(1) + ": compact would free ")) << lines[6].toStdString();
    EXPECT_EQ(lines[7], "removed photo 7, its image is missing");
    const auto kept = test::storedPhotos(cat.base(1));
    EXPECT_EQ(kept.count(8) + kept.count(50), 0u);
    // Image 9 is kept, because its entry points at a file that could not be checked.
    EXPECT_EQ(kept.count(9), 1u);
    EXPECT_EQ(test::storedPhotos(cat.base(3)).count(60), 1u);
    EXPECT_EQ(cat.entries().count(7), 0u);
    r = cat.run({"check"});
    EXPECT_EQ(r.code, 0);
    // Afterwards only the offline file remains in the report and check exits 0.
    EXPECT_EQ(r.out, offline);
}

TEST(Cli, LoadsNoWidgetLibrary)
{
    QProcess ldd;
    // Lists the shared libraries the binary loads: it must use Qt Core but neither Widgets nor
    // PrintSupport.
    ldd.start("ldd", {test::distDir() + QStringLiteral("marvisto-cli")});
    ASSERT_TRUE(ldd.waitForFinished(60000));
    const QString libs = QString::fromUtf8(ldd.readAllStandardOutput());
    ASSERT_TRUE(libs.contains("libQt6Core")) << libs.toStdString();
    EXPECT_FALSE(libs.contains("libQt6Widgets")) << libs.toStdString();
    EXPECT_FALSE(libs.contains("libQt6PrintSupport")) << libs.toStdString();
}

TEST(Cli, RelocateTakesAMovedPhotoBaseFileAndRefusesAnUnrelatedOne)
{
    test::ProgramFolder folder;
    const QString a = folder.file("a.jpg");
    test::writeFile(a, photo(16, 16, 5));
    ASSERT_EQ(cli({"--folder", folder.path(), "import", a}).code, 0);
    // The disc now mounts elsewhere; another catalogue's file lies beside it.
    const QString moved = folder.file("run-media/PhotoBase1.mdb");
    QDir().mkpath(folder.file("run-media"));
    // The file is moved, so PhotoBase 1's registered path no longer exists.
    ASSERT_TRUE(QFile::rename(folder.file("PhotoBase1.mdb"), moved));
    test::ProgramFolder other;
    // A second catalogue imports the same file twice, so its PhotoBase1 holds ids 1 and 2.
    ASSERT_EQ(cli({"--folder", other.path(), "import", a, a}).code, 0);
    const QString unrelated = other.file("PhotoBase1.mdb");
    {
        // The other catalogue's file holds ids 1 and 2 as well: take id 1 out.
        db::Connection c(db::connectionText(unrelated));
        c.open();
        // Deleting id 1 leaves that file with only id 2, which no photo of the first catalogue
        // uses.
        c.execute("delete from Photos where Id=1");
    }

    Outcome r = cli({"--folder", folder.path(), "relocate", "1", unrelated});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("holds none of the photos of PhotoBase 1")) << r.err.toStdString();
    r = cli({"--folder", folder.path(), "relocate", "1", folder.file("a.jpg")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("is not a PhotoBase file")) << r.err.toStdString();
    // A registration id that is not a number is a command-line error (2).
    r = cli({"--folder", folder.path(), "relocate", "x", moved});
    EXPECT_EQ(r.code, 2);
    r = cli({"--folder", folder.path(), "relocate", "1", moved});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // On success the tool prints the registration with its new path, and check then finds photo
    // 1's image there.
    EXPECT_EQ(r.out, "PhotoBase 1: " + moved + "\n");
    r = cli({"--folder", folder.path(), "check"});
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_EQ(r.out, "") << "the photo is found in the moved file";
}

TEST(Cli, ThumbnailAndImportFollowTheCameraOrientationSetting)
{
    test::ProgramFolder folder;
    const QString tagged = folder.file("portrait.jpg");
    // The test JPEG carries Orientation 6, so its stored quadrants read differently from the
    // upright picture.
    test::writeFile(tagged, test::quadrantsJpeg(6));
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        // The setting is written before each pass and read by the tool when it runs.
        ASSERT_TRUE(settings::writeCameraOrientation(on));
        ASSERT_EQ(cli({"thumbnail", tagged, folder.file("t.jpg")}).code, 0);
        const Bitmap thumb = jpeg::decode(test::readFile(folder.file("t.jpg")));
        // With the setting on, the thumbnail is turned upright; with it off, the quadrants keep
        // their stored order RGBW.
        EXPECT_EQ(test::quadrantColours(thumb), on ? test::uprightQuadrants(6) : "RGBW");

        const Outcome r = cli({"--folder", folder.path(), "import", tagged});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        test::ScriptedUi ui;
        Catalog c(folder.path());
        c.openAtStartup();
        // The new entry's id is the first tab-separated field of the import output.
        c.pointRecordAt(r.out.section('\t', 0, 0).toLongLong());
        EXPECT_EQ(c.QEListF.bytes("SmallPhoto"), test::readFile(folder.file("t.jpg"))) << "import and thumbnail agree";
    }
    // The loop ends with the setting off; it is switched back on here.
    settings::writeCameraOrientation(true);
}
