/*
 * Tests the photo catalogue: the SQL text built from a catalogue filter, first-start creation of
 * the catalogue and first PhotoBase from the FL.mdd and FB.mdd templates, photo id allocation,
 * search text handling, and the prompts that locate a PhotoBase file that has moved. Each Catalog
 * test builds a fresh program folder and a ScriptedUi that records every message and replays
 * scripted answers and chosen files. Each test calls openAtStartup before any other Catalog use.
 * ADOConnection1 then holds the catalogue tables (ListPhoto, Bases), ADOConnection2 the open
 * PhotoBase file with its Photos table, and QVListB a cursor on the registered bases.
 */
#include "catalog/catalog.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace mv;

namespace {

// Joins the statement's lines with newlines, so a whole expected statement can be compared as one
// string.
QString lines(const sql::CatalogueFilter &f) { return sql::catalogueQuery(f).join(QLatin1Char('\n')); }

// While alive, file permissions apply even when the tests run as root.
struct AsUnprivileged {
    // Set only when both ids were switched, so the destructor restores identity only after a
    // successful drop.
    bool dropped = false;
    AsUnprivileged()
    {
        // Only root needs to drop, since permissions already apply to other users. The group goes
        // first because a process that has given up root can no longer change its group.
        if (geteuid() == 0)
            dropped = setegid(65534) == 0 && seteuid(65534) == 0;
    }
    ~AsUnprivileged()
    {
        // Restores in reverse order, user first so the group can be set back. If restoring fails,
        // the process aborts rather than run later tests under the wrong identity.
        if (dropped && (seteuid(0) != 0 || setegid(0) != 0))
            std::abort();
    }
};

void addPhoto(Catalog &c, qint64 id, qint64 base = 1)
{
    // Writes the ListPhoto row directly. The seconds field is id modulo 60, padded to two digits:
    // id 7 gives '2001:01:01 00:00:07' and id 65 gives '...:05'.
    c.ADOConnection1.execute(QStringLiteral("insert into ListPhoto (id, Base, Date, Rank, Video) values (%1, %2, '2001:01:01 00:00:%3', 0, 0)")
                                 .arg(id)
                                 .arg(base)
                                 .arg(id % 60, 2, 10, QLatin1Char('0')));
}

} // namespace

TEST(CatalogueQuery, LinesFollowTheTickedFilters)
{
    struct Case {
        sql::CatalogueFilter filter;
        const char *expected;
    };
    // The first condition opens with Where and later ones with "and", in the order album or theme,
    // base, rank, text. rankItem 0 gives Rank>=2, 1 gives Rank 2 or 1, and 3 gives Rank=0. Text is
    // trimmed and upper-cased, and a quote is doubled. Whitespace-only or empty text adds no
    // clause.
    const Case cases[] = {
        {{}, "select id, SmallPhoto, Base from ListPhoto\nOrder by date"},
        {{.album = 3, .rankItem = 1},
         "select id, SmallPhoto, Base from ListPhoto\nWhere Albums =3\nand (Rank=2 OR Rank=1)\nOrder by date"},
        {{.text = QStringLiteral("  sea ")},
         "select id, SmallPhoto, Base from ListPhoto\nWhere UCASE(Text) Like '%SEA%'\nOrder by date"},
        {{.theme = 2, .base = 5, .rankItem = 0, .text = QStringLiteral("\t\n")},
         "select id, SmallPhoto, Base from ListPhoto\nWhere Themes =2\nand Base =5\nand Rank>=2\nOrder by date"},
        {{.rankItem = 3, .text = QStringLiteral("it's")},
         "select id, SmallPhoto, Base from ListPhoto\nWhere (Rank=0)\nand UCASE(Text) Like '%IT''S%'\nOrder by date"},
        {{.text = QStringLiteral("")}, "select id, SmallPhoto, Base from ListPhoto\nOrder by date"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lines(c.filter).toStdString(), c.expected);
}

TEST(Catalog, FirstStartCreatesTheCatalogueFromReadOnlyTemplates)
{
    test::ScriptedUi ui;
    test::ProgramFolder folder;
    // Read-only templates check that the created copies still come out writable to their owner.
    for (const char *t : {"FL.mdd", "FB.mdd"})
        QFile::setPermissions(folder.file(t), QFile::ReadOwner | QFile::ReadGroup);
    Catalog c(folder.path());
    c.openAtStartup();
    EXPECT_TRUE(QFile::exists(folder.file("PhotoList.mdb")));
    EXPECT_TRUE(QFile::exists(folder.file("PhotoBase1.mdb")));
    EXPECT_TRUE(QFile::permissions(folder.file("PhotoList.mdb")) & QFile::WriteOwner);
    EXPECT_TRUE(QFile::permissions(folder.file("PhotoBase1.mdb")) & QFile::WriteOwner);
    ASSERT_EQ(c.QVListB.recordCount(), 1);
    EXPECT_EQ(c.QVListB.text("Label"), "PhotoBase1");
    EXPECT_FALSE(c.QVListB.boolValue("ReadOnly"));
    EXPECT_EQ(c.QVListB.text("File"), folder.file("PhotoBase1.mdb"));
    EXPECT_EQ(c.currentBaseId(), c.QVListB.intValue("Id"));
    EXPECT_TRUE(c.ADOConnection2.isOpen());
    EXPECT_EQ(c.NextPhotoId(), 1);
    // A first start shows no message.
    EXPECT_TRUE(ui.shown.empty());
}

TEST(Catalog, LaterStartsCreateNothingAndOpenTheLowestRegisteredFileIfPresent)
{
    test::ScriptedUi ui;
    test::ProgramFolder folder;
    {
        // The first catalogue lives in its own scope, so it is destroyed before the second start
        // opens the same files.
        Catalog first(folder.path());
        first.openAtStartup();
        // Base 1, the lowest id, now points at a missing path, while the second row names the file
        // that does exist.
        first.ADOConnection1.execute("update Bases set File='/nowhere/PhotoBase1.mdb'");
        first.ADOConnection1.execute("insert into Bases (Label, ReadOnly, File) values ('Second', 0, '" + folder.file("PhotoBase1.mdb") + "')");
    }
    Catalog c(folder.path());
    c.openAtStartup();
    EXPECT_EQ(c.QVListB.recordCount(), 2);
    EXPECT_EQ(c.currentBaseId(), 0) << "the lowest-id file is missing: no question, no connection";
    EXPECT_FALSE(c.ADOConnection2.isOpen());
    EXPECT_TRUE(ui.shown.empty());
}

TEST(Catalog, AnExistingPhotoBase1IsRegisteredNotOverwritten)
{
    test::ScriptedUi ui;
    test::ProgramFolder folder;
    // A ready PhotoBase1.mdb holding one image, whose bytes must stay identical through startup.
    QFile::copy(folder.file("FB.mdd"), folder.file("PhotoBase1.mdb"));
    {
        db::Connection b(db::connectionText(folder.file("PhotoBase1.mdb")));
        b.open();
        b.execute("insert into Photos (Id, Photo) values (5, x'FFD8FFD9')");
    }
    const QByteArray before = test::readFile(folder.file("PhotoBase1.mdb"));
    Catalog c(folder.path());
    c.openAtStartup();
    EXPECT_EQ(test::readFile(folder.file("PhotoBase1.mdb")), before);
    EXPECT_EQ(c.QVListB.recordCount(), 1);
    // Seeing the one Photos row through ADOConnection2 shows that the existing file is the one
    // opened.
    db::Query q(&c.ADOConnection2);
    q.setSql("select id from Photos");
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
}

TEST(Catalog, StartUpFailuresCarryAMessageAndTouchNothing)
{
    test::ScriptedUi ui;
    {
        test::ProgramFolder folder;
        // Without the catalogue template, startup must throw with the database error text and
        // leave no PhotoList.mdb behind.
        QFile::remove(folder.file("FL.mdd"));
        Catalog c(folder.path());
        try {
            c.openAtStartup();
            FAIL() << "opened without a template";
        } catch (const db::Error &e) {
            EXPECT_NE(e.message().indexOf("unable to open database file"), -1) << e.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(folder.file("PhotoList.mdb")));
    }
    {
        test::ProgramFolder folder;
        // A file of repeated bytes that is not a database: startup must throw "not a database",
        // leave it byte for byte, and create no PhotoBase.
        const QByteArray garbage(4096, '\x5a');
        test::writeFile(folder.file("PhotoList.mdb"), garbage);
        Catalog c(folder.path());
        try {
            c.openAtStartup();
            FAIL() << "opened garbage";
        } catch (const db::Error &e) {
            EXPECT_NE(e.message().indexOf("not a database"), -1) << e.message().toStdString();
        }
        EXPECT_EQ(test::readFile(folder.file("PhotoList.mdb")), garbage);
        EXPECT_FALSE(QFile::exists(folder.file("PhotoBase1.mdb")));
    }
    {
        test::ProgramFolder folder;
        const QString dir = folder.path();
        // A folder without write permission for anyone, with read-only templates, opened while
        // unprivileged, so no file can be created in it.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        for (const char *t : {"FL.mdd", "FB.mdd"})
            QFile::setPermissions(folder.file(t), QFile::ReadOwner | QFile::ReadOther);
        Catalog c(dir);
        QString message;
        {
            AsUnprivileged guard;
            try {
                c.openAtStartup();
            } catch (const db::Error &e) {
                message = e.message();
            }
        }
        // Write permission goes back to the owner after the guard has restored identity.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_NE(message.indexOf(dir), -1) << "the message names the folder: " << message.toStdString();
    }
}

TEST(Catalog, NextPhotoIdIsTheHighestPlusOne)
{
    test::ScriptedUi ui;
    test::ProgramFolder folder;
    Catalog c(folder.path());
    c.openAtStartup();
    EXPECT_EQ(c.NextPhotoId(), 1);
    addPhoto(c, 1);
    addPhoto(c, 7);
    EXPECT_EQ(c.NextPhotoId(), 8);
    c.ADOConnection1.execute(sql::deleteRecord(7));
    // The next id comes from the current highest row, so ids 1 and 7 give 8, and after 7 is
    // deleted they give 2.
    EXPECT_EQ(c.NextPhotoId(), 2) << "deleting the highest id frees it again";
}

TEST(Catalog, OpenPhotoBaseAsksForTheDiscUntilFoundOrCancelled)
{
    test::ScriptedUi ui;
    test::ProgramFolder folder;
    Catalog c(folder.path());
    c.openAtStartup();
    const qint64 first = c.currentBaseId();
    const QString disc = folder.file("disc/Travel.mdb");
    c.appendBase(disc, QStringLiteral("Travel"), false);
    const qint64 travel = Catalog::currentId(c.QVListB);

    // An unknown base id only shows an information message and keeps the current base open.
    c.OpenPhotoBase(999);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Error. Id media = 999 not exists.");
    EXPECT_EQ(ui.shown[0].icon, ui::Icon::Information);
    EXPECT_EQ(c.currentBaseId(), first);

    ui.clear();
    // Ok looks for the file again and, finding it still missing, prompts again; Cancel stops,
    // leaving PhotoBase1 open.
    ui.answers = {ui::Answer::Ok, ui::Answer::Cancel};
    c.OpenPhotoBase(travel);
    ASSERT_EQ(ui.shown.size(), 2u) << "OK looks again, Cancel gives up";
    EXPECT_EQ(ui.shown[0].text, "Insert Disc Label as Travel  (File " + disc + ")");
    EXPECT_EQ(ui.shown[0].buttons, ui::Buttons::OkLocateCancel);
    EXPECT_EQ(c.currentBaseId(), first);
    EXPECT_TRUE(c.ADOConnection2.isOpen());
    EXPECT_EQ(c.ADOConnection2.path(), folder.file("PhotoBase1.mdb"));

    // The disc arrives while the prompt is up.
    ui.clear();
    ui.answers = {ui::Answer::Ok};
    // The hook runs while the prompt is shown and creates the file, so the single Ok finds it and
    // opens it.
    ui.onMessage = [&](const auto &) {
        QDir().mkpath(folder.file("disc"));
        QFile::copy(folder.file("FB.mdd"), disc);
    };
    c.OpenPhotoBase(travel);
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(c.currentBaseId(), travel);
    EXPECT_EQ(c.ADOConnection2.path(), disc);
}

TEST(Catalog, NewPhotoBaseFilesGetTheLabelRule)
{
    // The label keeps the last 15 characters: the 19-character path loses "D:\P", and the
    // 13-character path is kept whole.
    EXPECT_EQ(Catalog::labelFor(QStringLiteral("D:\\Photo\\Travel.mdb")), "hoto\\Travel.mdb");
    EXPECT_EQ(Catalog::labelFor(QStringLiteral("/a/Travel.mdb")), "/a/Travel.mdb");

    test::ScriptedUi ui;
    test::ProgramFolder folder;
    Catalog c(folder.path());
    c.openAtStartup();
    const qint64 current = c.currentBaseId();
    const QString file = folder.file("Travel.mdb");
    ASSERT_TRUE(c.createPhotoBaseFile(file));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(c.QVListB.recordCount(), 2);
    EXPECT_EQ(c.QVListB.text("File"), file) << "the new row is the current one";
    EXPECT_EQ(c.QVListB.text("Label"), file.right(15));
    EXPECT_FALSE(c.QVListB.boolValue("ReadOnly"));
    EXPECT_EQ(c.currentBaseId(), current) << "the new file is not opened";

    // With the base template gone, creation returns false and registers no row.
    QFile::remove(folder.file("FB.mdd"));
    EXPECT_FALSE(c.createPhotoBaseFile(folder.file("Other.mdb")));
    EXPECT_EQ(c.QVListB.recordCount(), 2);
}

TEST(Catalog, SearchTextNeverBreaksTheStatement)
{
    test::ScriptedUi ui;
    test::ProgramFolder folder;
    Catalog c(folder.path());
    c.openAtStartup();
    addPhoto(c, 1);
    // The stored text reads: it's 100% fun_day.
    c.ADOConnection1.execute("update ListPhoto set Text='it''s 100% fun_day' where id=1");
    struct Case {
        QString text;
        int rows;
    };
    // Each case must run without throwing and return the given row count. "f_n" and "100%" are
    // expected to match, the injection-like and control-character texts match nothing, and a
    // leading NUL before "fun" still matches.
    const Case cases[] = {
        {QStringLiteral("it's"), 1},
        {QStringLiteral("'"), 1},
        {QStringLiteral("''); drop table ListPhoto; --"), 0},
        {QStringLiteral("100%"), 1},
        {QStringLiteral("fun_day"), 1},
        {QStringLiteral("f_n"), 1},
        {QStringLiteral("\x01\x02it\x1f\x7f"), 0},
        {QString(QChar(0)) + QStringLiteral("fun"), 1},
        {QString(1000, QLatin1Char('x')), 0},
        {QString(1000, QLatin1Char('\'')), 0},
    };
    for (const Case &k : cases) {
        sql::CatalogueFilter f;
        f.text = k.text;
        ASSERT_NO_THROW(c.runCatalogueQuery(f)) << k.text.toStdString();
        EXPECT_EQ(c.thumbs().size(), std::size_t(k.rows)) << k.text.toStdString();
    }
    // Only one row exists, so a next id of 2 shows ListPhoto survived every case.
    EXPECT_EQ(c.NextPhotoId(), 2) << "the table is still there";
}

TEST(Catalog, QueryFailureLeavesTheQueryClosedAndTheListEmpty)
{
    test::ScriptedUi ui;
    test::ProgramFolder folder;
    Catalog c(folder.path());
    c.openAtStartup();
    addPhoto(c, 1);
    c.runCatalogueQuery({});
    ASSERT_EQ(c.thumbs().size(), 1u);
    // Dropping the table makes the next query fail, which must close QVListF and clear the
    // thumbnails held from the previous run.
    c.ADOConnection1.execute("drop table ListPhoto");
    EXPECT_THROW(c.runCatalogueQuery({}), db::Error);
    EXPECT_FALSE(c.QVListF.isOpen());
    EXPECT_TRUE(c.thumbs().empty());
}

namespace {

// A PhotoBase file made from the template holding images under `ids`.
QString photoBaseWith(const test::ProgramFolder &folder, const QString &name, std::initializer_list<qint64> ids)
{
    const QString file = folder.file(name);
    QDir().mkpath(QFileInfo(file).absolutePath());
    EXPECT_TRUE(QFile::copy(folder.file("FB.mdd"), file));
    // Makes the copy writable so the inserts work even if the template was read-only.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    db::Connection pb(db::connectionText(file));
    pb.open();
    for (qint64 id : ids)
        pb.execute(QStringLiteral("insert into Photos (Id, Photo) values (%1, x'FFD8FFD9')").arg(id));
    return file;
}

QString registeredFile(Catalog &c, qint64 base)
{
    db::Query q(&c.ADOConnection1);
    q.setSql("select File from Bases where Id=" + QString::number(base));
    q.open();
    // Returns an empty string when no Bases row has that id.
    return q.eof() ? QString() : q.text("File");
}

} // namespace

TEST(Catalog, DiscPromptLocatesAMovedPhotoBaseFileAndRefusesOthers)
{
    test::ScriptedUi ui;
    test::ProgramFolder folder;
    Catalog c(folder.path());
    c.openAtStartup();
    const qint64 first = c.currentBaseId();
    const QString registered = folder.file("media/alice/Travel.mdb");
    c.appendBase(registered, QStringLiteral("Travel"), false);
    const qint64 travel = Catalog::currentId(c.QVListB);
    addPhoto(c, 5, travel);
    addPhoto(c, 6, travel);
    // The disc now mounts under another path; the other files are decoys.
    const QString moved = photoBaseWith(folder, "run/media/bob/Travel.mdb", {6});
    const QString unrelated = photoBaseWith(folder, "Other.mdb", {9});
    const QString notABase = folder.file("notes.mdb");
    ASSERT_TRUE(test::writeFile(notABase, "just some text"));

    const QString prompt = "Insert Disc Label as Travel  (File " + registered + ")";
    using A = ui::Answer;
    // Traced: prompt, Locate with no file chosen, prompt again. Locate picks unrelated, which is
    // refused and the refusal answered Ok. Prompt, Locate picks notABase, refused and answered Ok.
    // Prompt, Locate picks moved, which is accepted. That gives six messages and four file
    // requests.
    ui.answers = {A::Locate, A::Locate, A::Ok, A::Locate, A::Ok, A::Locate};
    ui.files = {{}, {unrelated}, {notABase}, {moved}};
    c.OpenPhotoBase(travel);

    EXPECT_EQ(ui.texts(), QStringList({prompt, prompt,
                                       "File " + unrelated + " holds none of the photos of PhotoBase "
                                           + QString::number(travel) + ". It is not taken.",
                                       prompt, "File " + notABase + " is not a PhotoBase file.", prompt}));
    EXPECT_EQ(ui.shown[0].buttons, ui::Buttons::OkLocateCancel);
    ASSERT_EQ(ui.fileRequests.size(), 4u);
    EXPECT_EQ(ui.fileRequests[0].mode, ui::FileRequest::Mode::OpenOne);
    // The file dialog proposes the registered file's name.
    EXPECT_EQ(ui.fileRequests[0].fileName, "Travel.mdb");
    EXPECT_NE(c.currentBaseId(), first);
    EXPECT_EQ(c.currentBaseId(), travel);
    EXPECT_EQ(c.ADOConnection2.path(), moved);
    // Acceptance rewrites the Bases row and refreshes QVListB, besides opening the file.
    EXPECT_EQ(registeredFile(c, travel), moved);
    EXPECT_EQ(c.QVListB.text("File"), moved) << "the list cursor shows the new path";
}

TEST(Catalog, RelocateChecksTheFileAgainstTheCatalogue)
{
    test::ScriptedUi ui;
    test::ProgramFolder folder;
    Catalog c(folder.path());
    c.openAtStartup();
    const qint64 first = c.currentBaseId();
    c.appendBase(folder.file("gone/Travel.mdb"), QStringLiteral("Travel"), false);
    const qint64 travel = Catalog::currentId(c.QVListB);
    c.appendBase(folder.file("gone/Empty.mdb"), QStringLiteral("Empty"), false);
    const qint64 empty = Catalog::currentId(c.QVListB);
    addPhoto(c, 5, travel);
    // A video names the PhotoBase file but keeps no image in it.
    c.ADOConnection1.execute(QStringLiteral("insert into ListPhoto (id, Base, Rank, Video) values (7, %1, 0, 1)").arg(travel));

    // Id 7 is a video row of Travel, so a file holding only id 7 shares no photo with it.
    const QString onlyVideoId = photoBaseWith(folder, "a/OnlyVideo.mdb", {7});
    // Holds Travel's id 5 plus an extra id 8; the extra image does not stop acceptance.
    const QString right = photoBaseWith(folder, "b/Travel.mdb", {5, 8});
    // An empty base has no photos to compare, so any PhotoBase file is accepted for it.
    const QString anyBase = photoBaseWith(folder, "c/Empty.mdb", {});
    const QString base1 = folder.file("PhotoBase1.mdb");

    struct Case {
        qint64 base;
        QString path;
        QString refusal; // empty: accepted
    } cases[] = {
        {travel, onlyVideoId, "File " + onlyVideoId + " holds none of the photos of PhotoBase " + QString::number(travel) + ". It is not taken."},
        {travel, folder.file("missing.mdb"), "File " + folder.file("missing.mdb") + " is not a PhotoBase file."},
        {empty, base1, "File " + base1 + " is already registered as PhotoBase PhotoBase1."},
        {999, right, "Error. Id media = 999 not exists."},
        {travel, right, ""},
        {empty, anyBase, ""}, // the catalogue keeps nothing there
    };
    for (const Case &k : cases) {
        const QString before = registeredFile(c, k.base);
        // An empty string means accepted. On refusal the registered path must stay as it was; on
        // acceptance it becomes the new path.
        EXPECT_EQ(c.relocatePhotoBase(k.base, k.path), k.refusal) << k.path.toStdString();
        EXPECT_EQ(registeredFile(c, k.base), k.refusal.isEmpty() ? k.path : before) << k.path.toStdString();
    }
    EXPECT_EQ(c.currentBaseId(), first) << "relocating opens nothing";
    EXPECT_TRUE(ui.shown.empty()) << "the check itself asks nothing";
}
