/*
 * Tests the db layer on files copied from the templates FL.mdd and FB.mdd. The Catalogue helper
 * builds a list file and one base file with known rows, and each test opens Static or Dynamic
 * Query objects over its connections. Static cursors are checked as read-only snapshots, and
 * dynamic ones for append, edit, cancel, post and remove. Further tests cover the program's
 * statements run verbatim, reading blobs in bulk, engine error messages, files that are not
 * databases, UCASE and LIKE, and connections kept by path. Each test builds its own Catalogue, so
 * no rows carry over between tests.
 */
#include "platform/database.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace mv;
using db::CursorType;

namespace {

// Copies the templates into a temporary program folder under the names PhotoList.mdb and
// PhotoBase1.mdb and opens one connection to each. Bases gets ids 1 (writable) and 2 (read-only,
// as the join cases show). Photo 3 points at base 9, which has no Bases row, so every join drops
// it. Photo 3 also has the newest date, album 2 and a NULL thumbnail. The base file holds full
// photos for ids 1 and 2 only.
struct Catalogue {
    test::ProgramFolder folder;
    db::Connection list;
    db::Connection base;

    Catalogue()
    {
        QFile::copy(folder.file("FL.mdd"), folder.file("PhotoList.mdb"));
        QFile::copy(folder.file("FB.mdd"), folder.file("PhotoBase1.mdb"));
        list.setConnectionText(db::connectionText(folder.file("PhotoList.mdb")));
        list.open();
        base.setConnectionText(db::connectionText(folder.file("PhotoBase1.mdb")));
        base.open();
        list.execute("insert into Bases (Label, ReadOnly, File) values ('PhotoBase1', 0, 'a.mdb')");
        list.execute("insert into Bases (Label, ReadOnly, File) values ('Disc', 1, 'b.mdb')");
        list.execute("insert into Albums (Name) values ('Travel')");
        list.execute("insert into Themes (Name) values ('Sea')");
        // id, base, date, rank, text
        list.execute("insert into ListPhoto (id, Base, Date, Albums, Themes, Rank, Text, Exif, Video, SmallPhoto) values "
                     "(1, 1, '2004:07:15 10:20:30', 1, 1, 2, 'blue sea', '|F2.8', 0, x'FFD8FF'),"
                     "(2, 2, '2003:01:01 00:00:00', 1, 1, 1, 'Mountain', '', 0, x'00'),"
                     "(3, 9, '2005:05:05 05:05:05', 2, 1, 0, NULL, '/v/a.avi', 1, NULL)");
        base.execute("insert into Photos (Id, Photo) values (1, x'FFD8FFD9'), (2, x'FFD8')");
    }
};

// Opens a static query and returns its record count; a failing statement surfaces as db::Error,
// which the error test relies on.
int rows(db::Connection &c, const QString &sql)
{
    db::Query q(&c, CursorType::Static);
    q.setSql(sql);
    q.open();
    return q.recordCount();
}

} // namespace

// Each statement the program issues runs verbatim on files made from the templates.
TEST(Database, EveryStatementOfTheProgramRuns)
{
    Catalogue c;
    struct Case {
        bool onList;
        const char *sql;
        int rows;
    };
    // Worked counts. Albums=1 with Rank 1 or 2 gives photos 1 and 2, so 2. Only 'blue sea'
    // upper-cases to match SEA; 'Mountain' does not, and the NULL text matches nothing, so 1.
    // Theme 1 on base 2 with Rank>=2 gives 0, since photo 2 has rank 1. The join for id 3 gives 0
    // because base 9 is missing. ReadOnly=false leaves only PhotoBase1.
    const Case cases[] = {
        {true, "select id, SmallPhoto, Base from ListPhoto\nOrder by date", 3},
        {true, "select id, SmallPhoto, Base from ListPhoto\nWhere Albums =1\nand (Rank=2 OR Rank=1)\nOrder by date", 2},
        {true, "select id, SmallPhoto, Base from ListPhoto\nWhere UCASE(Text) Like '%SEA%'\nOrder by date", 1},
        {true, "select id, SmallPhoto, Base from ListPhoto\nWhere Themes =1\nand Base =2\nand Rank>=2\nOrder by date", 0},
        {true, "select max(id) from ListPhoto", 1},
        {true, "select * from ListPhoto where id=2", 1},
        {true, "select * from ListPhoto where id=0", 0},
        {true, "select * from ListPhoto Where id=0", 0},
        {true, "select b.Label,b.ReadOnly,l.Date,l.Text from ListPhoto l inner join Bases b on l.base = b.id where l.id=1", 1},
        {true, "select b.Id,b.ReadOnly from ListPhoto l inner join Bases b on l.base = b.id where l.id=2", 1},
        {true, "select b.File from ListPhoto l inner join Bases b on l.base = b.id where l.id=3", 0},
        {true, "select l.*, b.File from ListPhoto  l inner join Bases b on l.base = b.id where l.id=1", 1},
        {true, "select Id,Name from Albums order by Id", 1},
        {true, "select Id,Name from Themes order by Id", 1},
        {true, "select Id,Label,ReadOnly,File from Bases order by Id", 2},
        {true, "select Id,File,Label From Bases where ReadOnly=false", 1},
        {true, "select Id,File,Label From Bases ", 2},
        {true, "select * From Albums", 1},
        {true, "select * from Themes", 1},
        {false, "select * from Photos where id=1", 1},
        {false, "select * from Photos where id=0", 0},
        {false, "select id from Photos", 2},
    };
    // onList picks the list file or the base file, and the SQL is printed with any mismatch.
    for (const Case &k : cases)
        EXPECT_EQ(rows(k.onList ? c.list : c.base, QString::fromLatin1(k.sql)), k.rows) << k.sql;

    // execute returns the number of rows affected, so each delete reports 1, and the list then
    // holds 2 photos.
    EXPECT_EQ(c.base.execute("delete from Photos where id =2"), 1);
    EXPECT_EQ(c.list.execute("delete from ListPhoto where id =3"), 1);
    EXPECT_EQ(rows(c.list, "select * from ListPhoto"), 2);
}

TEST(Database, CatalogueQueryOrdersByDateAndDefersThumbnails)
{
    Catalogue c;
    db::Query q(&c.list, CursorType::Static);
    q.setSql("select id, SmallPhoto, Base from ListPhoto\nOrder by date");
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    std::vector<qint64> ids;
    // Dates 2003, 2004 and 2005 put ids in the order 2, 1, 3.
    for (q.first(); !q.eof(); q.next())
        ids.push_back(q.intValue("ID")); // names match without regard to case
    EXPECT_EQ(ids, (std::vector<qint64>{2, 1, 3}));
    // locate moves to the matching row, so bytes then reads photo 1's 3-byte thumbnail and isNull
    // reads photo 3's NULL one.
    ASSERT_TRUE(q.locate("id", 1));
    EXPECT_EQ(q.bytes("smallphoto"), QByteArray("\xFF\xD8\xFF", 3));
    ASSERT_TRUE(q.locate("id", 3));
    EXPECT_TRUE(q.isNull("SmallPhoto"));
    EXPECT_FALSE(q.locate("id", 42));
    EXPECT_EQ(q.intValue("id"), 3) << "a failed locate keeps the position";
}

// Many rows' long binaries at once give what reading them one at a time
// gives, for rows asked twice, out of order, holding NULL, or deleted since
// the snapshot, whether the field is read from the file or held in memory.
TEST(Database, LongBinariesOfManyRowsAtOnceMatchThemOneByOne)
{
    Catalogue c;
    // Photo 4 adds a 5-byte thumbnail and photo 5 an empty one, so NULL, empty and non-empty
    // values are all read together.
    c.list.execute("insert into ListPhoto (id, Base, Date, Albums, Themes, Rank, Text, Exif, Video, SmallPhoto) values "
                   "(4, 1, '2006:01:01 00:00:00', 1, 1, 0, '', '', 0, x'0102030405'),"
                   "(5, 1, '2007:01:01 00:00:00', 1, 1, 0, '', '', 0, x'')");
    // The ordered select yields 5 rows. The join drops photo 3 and yields 4, so the n >= 4 check
    // holds for both.
    for (const char *sql : {"select id, SmallPhoto, Base from ListPhoto\nOrder by date",
                            "select l.id, l.SmallPhoto from ListPhoto l inner join Bases b on l.base = b.id"}) {
        SCOPED_TRACE(sql);
        db::Query q(&c.list, CursorType::Static);
        q.setSql(sql);
        q.open();
        const int n = q.recordCount();
        ASSERT_GE(n, 4);
        // With n = 5 the rows are 4, 0, 2, 0, 1, 3, 3: out of order, and rows 0 and 3 are asked
        // twice.
        const std::vector<int> rows{n - 1, 0, 2, 0, 1, n - 2, 3};
        std::vector<QByteArray> oneByOne;
        for (int r : rows) {
            q.moveTo(r);
            oneByOne.push_back(q.bytes("SmallPhoto"));
        }
        std::vector<QByteArray> atOnce(rows.size());
        std::vector<int> calls(rows.size(), 0);
        // The callback receives the position in the rows vector, not the row number; calls counts
        // each position so that a missed or repeated delivery shows.
        q.bytesOfRows(q.fieldIndex("SmallPhoto"), rows, [&](std::size_t i, const char *data, int size) {
            ASSERT_LT(i, rows.size());
            ++calls[i];
            atOnce[i] = QByteArray(data, size);
        });
        EXPECT_EQ(calls, std::vector<int>(rows.size(), 1)) << "each row exactly once";
        EXPECT_EQ(atOnce, oneByOne);
        // Checks that photo 4's 5-byte thumbnail was among the values read, so the comparison is
        // not over empty values only.
        EXPECT_TRUE(std::find(oneByOne.begin(), oneByOne.end(), QByteArray("\x01\x02\x03\x04\x05", 5)) !=
                    oneByOne.end());

        // Photo 1 is gone from the file but stays in the snapshot, so the bulk read only has to
        // agree with per-row reads, whatever these give for it.
        c.list.execute("delete from ListPhoto where id=1");
        q.bytesOfRows(q.fieldIndex("SmallPhoto"), rows,
                      [&](std::size_t i, const char *data, int size) { atOnce[i] = QByteArray(data, size); });
        for (std::size_t i = 0; i < rows.size(); ++i) {
            q.moveTo(rows[i]);
            EXPECT_EQ(atOnce[i], q.bytes("SmallPhoto")) << "row " << rows[i] << " after a delete";
        }
        // Puts photo 1 back so the second query of the loop starts from the same rows.
        c.list.execute("insert into ListPhoto (id, Base, Date, Albums, Themes, Rank, Text, Exif, Video, SmallPhoto) "
                       "values (1, 1, '2004:07:15 10:20:30', 1, 1, 2, 'blue sea', '|F2.8', 0, x'FFD8FF')");
    }
}

TEST(Database, StaticCursorIsASnapshot)
{
    Catalogue c;
    db::Query q(&c.list, CursorType::Static);
    q.setSql("select Id,Name from Albums order by Id");
    q.open();
    // Changes made after open are not seen until the query is reopened: the count stays 1 and the
    // name stays Travel, then the reopen finds 2 albums.
    c.list.execute("insert into Albums (Name) values ('Later')");
    c.list.execute("update Albums set Name='Changed'");
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.text("Name"), "Travel");
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
}

TEST(Database, DynamicCursorAppendsEditsDeletesAndKeepsBlobsUnchanged)
{
    Catalogue c;
    // 300000 bytes of varying content, so a blob stored short, zeroed or shifted differs from the
    // original on reading back.
    QByteArray blob(300000, '\0');
    for (int i = 0; i < blob.size(); ++i)
        blob[i] = char(i * 7 + (i >> 9));

    db::Query photos(&c.base, CursorType::Dynamic);
    // Selecting id 0 opens an empty cursor used only to append; after post it holds the new row.
    photos.setSql("select * from Photos where id=0");
    photos.open();
    photos.append();
    photos.setValue("Id", 7);
    photos.setValue("Photo", blob);
    photos.post();
    EXPECT_EQ(photos.recordCount(), 1);

    db::Query again(&c.base, CursorType::Dynamic);
    again.setSql("select * from Photos where id=7");
    again.open();
    ASSERT_EQ(again.recordCount(), 1);
    EXPECT_EQ(again.bytes("Photo"), blob);
    // cancel restores the stored blob. The second edit is posted and then removed, and a separate
    // static query confirms each step in the file.
    again.edit();
    again.setValue("Photo", QByteArray("new"));
    EXPECT_EQ(again.bytes("Photo"), QByteArray("new")) << "the edit buffer is what the fields show";
    again.cancel();
    EXPECT_EQ(again.bytes("Photo"), blob);
    again.edit();
    again.setValue("Photo", QByteArray("new"));
    again.post();
    EXPECT_EQ(rows(c.base, "select * from Photos where id=7"), 1);
    again.remove();
    EXPECT_EQ(again.recordCount(), 0);
    EXPECT_EQ(rows(c.base, "select * from Photos where id=7"), 0);

    // Counters come from the engine and are never reused.
    db::Query albums(&c.list, CursorType::Dynamic);
    albums.setSql("select * From Albums");
    albums.open();
    albums.append();
    albums.setValue("Name", "Family");
    albums.post();
    const qint64 first = albums.intValue("Id");
    EXPECT_GT(first, 1);
    albums.remove();
    albums.append();
    albums.setValue("Name", "Friends");
    albums.post();
    EXPECT_GT(albums.intValue("Id"), first);
}

TEST(Database, EngineErrorsCarryTheEnginesMessageAndLeaveNoTransaction)
{
    Catalogue c;
    try {
        // rows must throw here; FAIL only runs if it returned.
        rows(c.list, "select foo from Nowhere");
        FAIL() << "no error";
    } catch (const db::Error &e) {
        EXPECT_NE(e.message().indexOf("no such table"), -1) << e.message().toStdString();
    }
    // Duplicate key: the statement fails by itself, later ones still work.
    EXPECT_THROW(c.list.execute("insert into ListPhoto (id) values (1)"), db::Error);
    EXPECT_NO_THROW(c.list.execute("insert into ListPhoto (id) values (10)"));
    EXPECT_EQ(rows(c.list, "select * from ListPhoto"), 4);

    db::Query q(&c.list, CursorType::Static);
    q.setSql("select * from ListPhoto where id=1");
    q.open();
    // Both an unknown field name and an edit on a static cursor throw db::Error.
    EXPECT_THROW(q.text("NoSuchField"), db::Error);
    EXPECT_THROW(q.edit(), db::Error) << "static cursors are read-only";
}

TEST(Database, FilesThatAreNotDatabasesFailAtOpenAndStayUntouched)
{
    test::ProgramFolder folder;
    // A text file at the list's path must fail to open with the engine's "not a database", leave
    // the connection closed and keep its bytes unchanged.
    const QByteArray garbage("this is no database at all, just some text bytes.................");
    const QString path = folder.file("PhotoList.mdb");
    ASSERT_TRUE(test::writeFile(path, garbage));
    db::Connection c(db::connectionText(path));
    try {
        c.open();
        FAIL() << "opened garbage";
    } catch (const db::Error &e) {
        EXPECT_NE(e.message().indexOf("not a database"), -1) << e.message().toStdString();
    }
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(test::readFile(path), garbage);

    // An empty path and a missing file also throw, and the missing file is not created.
    db::Connection none(db::connectionText(QString()));
    EXPECT_THROW(none.open(), db::Error);
    db::Connection missing(db::connectionText(folder.file("missing.mdb")));
    EXPECT_THROW(missing.open(), db::Error);
    EXPECT_FALSE(QFile::exists(folder.file("missing.mdb"))) << "opening never creates a file";
}

TEST(Database, UcaseAndLikeFollowTheCatalogueRules)
{
    Catalogue c;
    // UCASE maps Ä to its upper case. '%S_A%' matches only 'BLUE SEA', since '_' stands for one
    // character. Video=false leaves photos 1 and 2.
    c.list.execute(QString::fromUtf8("update ListPhoto set Text='Ärger am Strand' where id=2"));
    EXPECT_EQ(rows(c.list, QString::fromUtf8("select id from ListPhoto where UCASE(Text) Like '%ÄRGER%'")), 1);
    EXPECT_EQ(rows(c.list, "select id from ListPhoto where UCASE(Text) Like '%S_A%'"), 1) << "_ is a wildcard";
    EXPECT_EQ(rows(c.list, "select id from ListPhoto where Video=false"), 2);
}

// A photo read whole for handing on is the stored value, whatever is stored:
// a long binary, an empty one, NULL, a text; and an edit in progress wins.
TEST(Database, LongBytesAreTheStoredValue)
{
    Catalogue c;
    // Spans many overflow pages and ends inside one.
    QByteArray big(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 131) % 251);
    c.base.execute("insert into Photos (Id, Photo) values (7, x'" + QString::fromLatin1(big.toHex()) +
                   "'), (8, x''), (9, NULL), (10, 'text')");
    struct Case {
        int id;
        QVariant stored;
    } cases[] = {{1, QByteArray("\xFF\xD8\xFF\xD9")}, {7, big}, {8, QByteArray("")}, {9, QVariant()}, {10, QByteArray("text")}};
    for (const Case &k : cases) {
        db::Query q(&c.base, CursorType::Static);
        q.setSql(QString("select * from Photos where id=%1").arg(k.id));
        q.open();
        ASSERT_FALSE(q.eof()) << k.id;
        const QByteArray got = q.longBytes("Photo");
        EXPECT_EQ(got, k.stored.toByteArray()) << k.id;
        EXPECT_EQ(got.isNull(), k.stored.isNull()) << k.id;
        EXPECT_EQ(got, q.bytes("Photo")) << k.id;
    }
    // During an edit, longBytes returns the edit buffer and not the stored value.
    db::Query edit(&c.base, CursorType::Dynamic);
    edit.setSql("select * from Photos where id=7");
    edit.open();
    edit.edit();
    edit.setValue("Photo", QByteArray("changed"));
    EXPECT_EQ(edit.longBytes("Photo"), "changed");
}

// Kept connections: one per file for as long as the file stays; a file that
// goes offline fails as a fresh open fails, one put in its place is read anew.
TEST(Database, KeptConnectionsFollowTheFileBehindThePath)
{
    Catalogue c;
    const QString path = c.folder.file("PhotoBase1.mdb");
    // Returns "none" when no row has the id, so a missing row differs from an empty photo.
    auto photo = [](db::Connection &on, int id) {
        db::Query q(&on, CursorType::Static);
        q.setSql(QString("select * from Photos where id=%1").arg(id));
        q.open();
        return q.eof() ? QByteArray("none") : q.longBytes("Photo");
    };
    db::Connections kept;
    // A second open of the same path returns the same connection object.
    db::Connection &first = kept.open(path);
    EXPECT_EQ(&kept.open(path), &first);
    EXPECT_EQ(photo(first, 2), QByteArray("\xFF\xD8", 2));
    // Written through another connection meanwhile: seen, not a stale copy.
    c.base.execute("update Photos set Photo=x'FFD8AA' where id=2");
    EXPECT_EQ(photo(kept.open(path), 2), QByteArray("\xFF\xD8\xAA", 3));

    const QString away = c.folder.file("away.mdb");
    // Once the file is moved away, the kept open must fail with exactly the error text of a fresh
    // open.
    ASSERT_TRUE(QFile::rename(path, away));
    std::string fresh, keptError;
    try {
        db::Connection own(db::connectionText(path));
        own.open();
    } catch (const db::Error &e) {
        fresh = e.what();
    }
    try {
        kept.open(path);
    } catch (const db::Error &e) {
        keptError = e.what();
    }
    EXPECT_FALSE(fresh.empty());
    EXPECT_EQ(keptError, fresh);

    // Another file under the same name: its rows, not the old file's.
    ASSERT_TRUE(QFile::copy(c.folder.file("FB.mdd"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        db::Connection other(db::connectionText(path));
        other.open();
        other.execute("insert into Photos (Id, Photo) values (2, x'FFD8BB')");
    }
    EXPECT_EQ(photo(kept.open(path), 2), QByteArray("\xFF\xD8\xBB", 3));
    EXPECT_EQ(photo(kept.open(path), 1), "none");
}
