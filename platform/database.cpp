/*
 * Wraps SQLite for the rest of the program. A Connection opens the file named after "Data
 * Source=", prepares statements, and caches each table's column list and one prepared statement
 * per long-binary column. Connections keeps one Connection per path and reuses it while the file
 * on disc is still the same one. Query reads a whole select into memory column by column. A simple
 * one-table select is rewritten to also fetch rowids and to leave long binaries out, so they are
 * read later by rowid. Edits wait in a buffer until post() writes them by rowid and reads the row
 * back.
 */
#include "platform/database.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>
#include <sys/stat.h>

namespace mv::db {

namespace {

// The prefix of a connection text; pathOfConnectionText finds it in any letter case.
const QString kSource = QStringLiteral("Data Source=");
// The name a rewritten select gives the rowid. It is result column 0, which is why Query::open
// starts its column list at offset 1.
const char *const kRowidAlias = "mv_rowid__";

// UCASE(text): the engine's upper-casing, the same rule the program applies
// to search text before it goes into a Like pattern.
void ucaseFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // A NULL argument gives NULL rather than an empty text.
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    // The byte count is passed so an embedded zero does not cut the text. The result is bound
    // TRANSIENT because `upper` is freed when this returns.
    const QByteArray upper = QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).toUpper().toUtf8();
    sqlite3_result_text(ctx, upper.constData(), int(upper.size()), SQLITE_TRANSIENT);
}

// Maps the storage class of one result cell to a QVariant: integers as qint64, texts as QString,
// blobs as QByteArray, and NULL as an invalid QVariant.
QVariant columnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                          sqlite3_column_bytes(stmt, i)));
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(stmt, i);
        return QVariant(QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(stmt, i)));
    }
    default:
        return QVariant();
    }
}

// `v` must outlive the statement's last step: a long binary is bound where it
// lies, because copying a photo of several megabytes into SQLite first costs
// as much as a good part of writing it.
void bindValue(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    // An invalid or null variant binds NULL.
    if (v.isNull() || !v.isValid()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        // Every integer-like type, Bool included, is stored as a 64-bit integer, so true becomes
        // 1.
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const auto &b = *static_cast<const QByteArray *>(v.constData());
        // SQLITE_STATIC: the engine reads the QByteArray inside `v` in place, which is the reason
        // for the lifetime rule above.
        sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_STATIC);
        return;
    }
    default: {
        // Any other type, such as a QString or a date, is bound as its toString() text. That text
        // is copied (TRANSIENT) because `t` dies on return.
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text64(stmt, index, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    }
}

// Quotes an identifier and doubles any quote inside it, so my"col becomes "my""col".
QString quoteIdent(const QString &name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }

// A select over one table with a plain column list: the shape that can be
// rewritten to carry rowids (for updates and deferred long binaries).
struct SimpleSelect {
    QStringList columns; // "*" or plain names
    QString table;
    QString rest;
};

// Example: "select id, Photo from Photos where id=3" gives columns [id, Photo], table Photos and
// rest " where id=3". "select count(*) from X" fails the identifier test, and its SQL then runs
// unchanged.
bool parseSimpleSelect(const QString &sql, SimpleSelect &out)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*select\\s+(.+?)\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)(\\s.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql);
    if (!m.hasMatch())
        return false;
    const QString rest = m.captured(3);
    // The rest begins right after the table name, so "from a, b" shows up as a leading comma.
    static const QRegularExpression joinish(QStringLiteral("^\\s*,|\\bjoin\\b|\\bunion\\b|\\bgroup\\s+by\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (joinish.match(rest).hasMatch())
        return false;
    static const QRegularExpression ident(QStringLiteral("^(\\*|[A-Za-z_][A-Za-z0-9_]*)$"));
    const QStringList cols = m.captured(1).split(QLatin1Char(','));
    for (const QString &c : cols) {
        const QString t = c.trimmed();
        if (!ident.match(t).hasMatch() || t.compare(QLatin1String("distinct"), Qt::CaseInsensitive) == 0)
            return false;
        out.columns << t;
    }
    out.table = m.captured(2);
    out.rest = rest;
    return true;
}

// Owns one prepared statement and finalizes it in its destructor, so a throwing step leaks
// nothing.
class Statement {
public:
    Statement(Connection &c, const QString &sql) : c_(c), stmt_(c.prepare(sql)) {}
    ~Statement() { sqlite3_finalize(stmt_); }
    sqlite3_stmt *get() const { return stmt_; }
    // SQLITE_ROW or SQLITE_DONE; anything else throws.
    int step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            // The statement is reset before fail() throws, and fail() also rolls back any open
            // transaction.
            sqlite3_reset(stmt_);
            c_.fail(rc);
        }
        return rc;
    }

private:
    Connection &c_;
    sqlite3_stmt *stmt_;
};

} // namespace

QString connectionText(const QString &path) { return kSource + path; }

// "Data Source=x.db" gives "x.db". A text without the prefix gives an empty path, and open() then
// refuses it.
QString pathOfConnectionText(const QString &text)
{
    const int at = text.indexOf(kSource, 0, Qt::CaseInsensitive);
    return at < 0 ? QString() : text.mid(at + kSource.size());
}

Connection::~Connection() { close(); }

void Connection::setConnectionText(const QString &text)
{
    // Closing first keeps the connection from staying open on a file other than the one its text
    // names.
    close();
    text_ = text;
}

void Connection::open()
{
    close();
    const QString file = path();
    // A missing path or a directory fails here with the engine's cannot-open text followed by the
    // path.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        throw Error(QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)) + QLatin1String(": ") + file);
    const QByteArray name = QFile::encodeName(file);
    // A file the user cannot write is opened read-only, so reading still works and writes fail in
    // the engine.
    readOnly_ = !QFileInfo(file).isWritable();
    // NOMUTEX leaves it to callers to use one connection from one thread at a time.
    int flags = (readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(name.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error(msg);
    }
    // Extended codes are off, so result codes compare equal to the primary constants used
    // throughout.
    sqlite3_extended_result_codes(db_, 0);
    // A locked database is retried for up to 5 seconds before a step fails with a busy error.
    sqlite3_busy_timeout(db_, 5000);
    // UCASE is registered on every connection opened here; its return code is not checked.
    sqlite3_create_function_v2(db_, "UCASE", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, ucaseFunction,
                               nullptr, nullptr, nullptr);
    try {
        // Reading the schema is what tells a database from any other file.
        Statement check(*this, QStringLiteral("select count(*) from sqlite_master"));
        // Any failure closes the handle and throws the error on, so the connection is left closed.
        check.step();
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
    // Saving an edited photo replaces a long binary of several megabytes.
    // Some SQLite builds zero every freed page by default, which journals and
    // rewrites the old photo in full before the new one is written; FAST
    // still clears freed content inside table pages but leaves whole free
    // pages as they are. The larger page cache keeps the photo just read, so
    // freeing its pages reads nothing back, and the new photo's pages do not
    // spill (with a journal sync each time) before the commit.
    sqlite3_exec(db_, "pragma secure_delete=FAST; pragma cache_size=-32768", nullptr, nullptr, nullptr);
}

void Connection::close()
{
    // Cached blob statements belong to this handle and must be finalized before it closes.
    for (sqlite3_stmt *st : std::as_const(blobStatements_))
        sqlite3_finalize(st);
    blobStatements_.clear();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    // The cached column lists go too, because the next file opened may have another schema.
    tables_.clear();
}

sqlite3 *Connection::handle() const
{
    // Every use of the engine passes through here, so a closed connection throws instead of
    // handing out a null handle.
    if (!db_)
        throw Error(QStringLiteral("Connection is not open."));
    return db_;
}

void Connection::fail(int code)
{
    // When the handle holds no useful message ("not an error"), the text for the code is used. The
    // result looks like "disk I/O error (path)".
    QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
    if (msg.isEmpty() || msg == QLatin1String("not an error"))
        msg = QString::fromUtf8(sqlite3_errstr(code));
    // A failed statement must not leave a transaction open behind it.
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // With several files open ("disk is full", "disk I/O error") the user
    // must learn which one failed.
    throw Error(QStringLiteral("%1 (%2)").arg(msg, path()));
}

// A failed prepare finalizes whatever was returned and throws through fail(). SQL holding only
// whitespace or comments yields no statement, which is reported as "Empty statement."
sqlite3_stmt *Connection::prepare(const QString &sql)
{
    sqlite3 *db = handle();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(rc);
    }
    if (!stmt)
        throw Error(QStringLiteral("Empty statement."));
    return stmt;
}

// Steps through every row and discards them. The count returned is the number of rows changed by
// the latest insert, update or delete on this connection.
int Connection::execute(const QString &sql)
{
    Statement st(*this, sql);
    while (st.step() == SQLITE_ROW) {
    }
    return sqlite3_changes(db_);
}

// Results are cached under the lower-cased table name until close(). An unknown table gives an
// empty list, which is cached as well.
const std::vector<Connection::ColumnInfo> &Connection::tableColumns(const QString &table)
{
    const QString key = table.toLower();
    auto it = tables_.find(key);
    if (it != tables_.end())
        return *it;
    std::vector<ColumnInfo> cols;
    Statement st(*this, QStringLiteral("pragma table_info(%1)").arg(quoteIdent(table)));
    while (st.step() == SQLITE_ROW) {
        ColumnInfo c;
        c.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 1)));
        const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 2))).toUpper();
        // A declared type containing BLOB or BINARY marks a long binary, e.g. "blob" or
        // "LONGBINARY".
        c.longBinary = type.contains(QLatin1String("BLOB")) || type.contains(QLatin1String("BINARY"));
        cols.push_back(c);
    }
    return *tables_.insert(key, cols);
}

// Copies this database into `path`, creating that file if needed; the target is closed whether or
// not the copy worked.
void Connection::backupInto(const QString &path)
{
    sqlite3 *target = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int rc = sqlite3_open_v2(name.constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        // One step copies every page under a single read lock: a snapshot.
        if (sqlite3_backup *b = sqlite3_backup_init(target, "main", handle(), "main")) {
            rc = sqlite3_backup_step(b, -1);
            sqlite3_backup_finish(b);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        } else {
            rc = sqlite3_errcode(target);
        }
    }
    // While the target handle exists its own message is used, so a failed open reports the
    // engine's reason, followed by the path.
    const QString msg = QString::fromUtf8(target && rc != SQLITE_OK ? sqlite3_errmsg(target) : sqlite3_errstr(rc));
    sqlite3_close(target);
    if (rc != SQLITE_OK)
        throw Error(msg + QLatin1String(": ") + path);
}

// The statement is bound with the rowid and reset after each read, so it can be used again. A
// missing row or a NULL cell gives a null QByteArray.
QByteArray Connection::readBlob(const QString &table, const QString &column, int64_t rowid)
{
    // Painting a grid reads thousands of these: keep one prepared statement each.
    const QString key = table.toLower() + QLatin1Char('.') + column.toLower();
    sqlite3_stmt *st = blobStatements_.value(key);
    if (!st) {
        st = prepare(QStringLiteral("select %1 from %2 where rowid=?").arg(quoteIdent(column), quoteIdent(table)));
        blobStatements_.insert(key, st);
    }
    sqlite3_bind_int64(st, 1, rowid);
    const int rc = sqlite3_step(st);
    QByteArray out;
    if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) {
        const void *p = sqlite3_column_blob(st, 0);
        out = QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(st, 0));
    }
    // The reset comes before the error check, so a failure leaves the cached statement ready for
    // the next call.
    sqlite3_reset(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(rc);
    return out;
}

// Incremental blob I/O reads the value straight into one buffer of its exact size.
QByteArray Connection::readLongBlob(const QString &table, const QString &column, int64_t rowid)
{
    sqlite3_blob *blob = nullptr;
    // Only long binaries and texts open this way; NULL and numbers, and the
    // engine's errors, take the road that reports them as it always has.
    if (sqlite3_blob_open(handle(), "main", table.toUtf8().constData(), column.toUtf8().constData(), rowid, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return readBlob(table, column, rowid);
    }
    // The buffer is left uninitialised because the read overwrites all of it.
    QByteArray out(sqlite3_blob_bytes(blob), Qt::Uninitialized);
    const int rc = sqlite3_blob_read(blob, out.data(), int(out.size()), 0);
    sqlite3_blob_close(blob);
    if (rc != SQLITE_OK)
        fail(rc);
    return out;
}

// A kept connection together with the device and inode of the file as it was opened.
struct Connections::Kept {
    Connection connection;
    dev_t device = 0;
    ino_t inode = 0;
};

Connections::Connections() = default;
Connections::~Connections() = default;

namespace {

// False when the path cannot be stat'ed, e.g. when the file is gone.
bool identify(const QString &path, dev_t &device, ino_t &inode)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

} // namespace

// A kept connection is reused only when the path exists, still has the same device and inode, and
// the connection is open. Example: when a file is copied over the old one it gets a new inode, so
// the old connection is dropped and the file is opened again.
Connection &Connections::open(const QString &path)
{
    dev_t device = 0;
    ino_t inode = 0;
    const bool there = identify(path, device, inode);
    if (const auto it = kept_.find(path); it != kept_.end()) {
        const Kept &k = **it;
        if (there && k.device == device && k.inode == inode && k.connection.isOpen()) {
            // Without this the connection would hold the pages of every
            // photo read so far, up to its cache size; a batch reads each
            // photo once, as a connection of its own per photo did.
            sqlite3_db_release_memory(k.connection.handle());
            return (*it)->connection;
        }
        // Removing the entry releases this object's hold on the stale connection before a new one
        // is made.
        kept_.erase(it);
    }
    auto k = std::make_shared<Kept>();
    k->connection.setConnectionText(connectionText(path));
    // Fails, when the file is gone, exactly as a connection of its own would.
    k->connection.open();
    // The file as opened, should it have been replaced since the look above;
    // left unknown, the next use opens it again.
    identify(path, k->device, k->inode);
    kept_.insert(path, k);
    return k->connection;
}

// ---------------------------------------------------------------------------

Query::Query(Connection *connection, CursorType type) : connection_(connection), type_(type) {}

Query::~Query() = default;

// Every navigation and read method calls this first.
void Query::requireOpen() const
{
    if (!open_)
        throw Error(QStringLiteral("Cursor is not open."));
}

void Query::requireDynamic() const
{
    // Only a Dynamic cursor whose select was rewritten onto a table can write, because writes need
    // table_ and rowids_.
    requireOpen();
    if (type_ != CursorType::Dynamic || table_.isEmpty())
        throw Error(QStringLiteral("Cursor is not updatable."));
}

// Clears every per-result structure, so the next open() builds columns, rowids and indexes from
// scratch.
void Query::close()
{
    open_ = false;
    table_.clear();
    rowids_.clear();
    columns_.clear();
    byName_.clear();
    rowCount_ = 0;
    current_ = 0;
    state_ = State::Browse;
    buffer_.clear();
    changed_.clear();
}

// Example: "select * from Photos where x", on a table Photos(Id INTEGER, Photo BLOB), runs as:
// select rowid as mv_rowid__, "Id", NULL as "Photo" from "Photos" where x. The long binary is not
// fetched here.
void Query::open()
{
    close();
    if (!connection_ || !connection_->isOpen())
        throw Error(QStringLiteral("Connection is not open."));

    QString sql = sql_;
    SimpleSelect simple;
    std::vector<bool> lazy;
    int offset = 0;
    // SQL that is not a simple select, or that names an unknown table, keeps offset 0 and an empty
    // table_. The cursor is then read-only and has no deferred columns.
    if (parseSimpleSelect(sql_, simple)) {
        const auto &info = connection_->tableColumns(simple.table);
        if (!info.empty()) {
            QStringList list;
            QStringList names;
            auto addColumn = [&](const QString &name) {
                bool blob = false;
                // Names are compared case-insensitively. A name missing from the table is not
                // deferred, and prepare reports it.
                for (const auto &c : info)
                    if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                        blob = c.longBinary;
                lazy.push_back(blob);
                names << name;
                list << (blob ? QStringLiteral("NULL as %1").arg(quoteIdent(name)) : quoteIdent(name));
            };
            for (const QString &c : simple.columns) {
                if (c == QLatin1String("*")) {
                    for (const auto &ci : info)
                        addColumn(ci.name);
                } else {
                    addColumn(c);
                }
            }
            table_ = simple.table;
            offset = 1;
            sql = QStringLiteral("select rowid as %1, %2 from %3%4")
                      .arg(QLatin1String(kRowidAlias), list.join(QLatin1String(", ")), quoteIdent(table_), simple.rest);
        }
    }

    Statement st(*connection_, sql);
    const int n = sqlite3_column_count(st.get());
    columns_.resize(std::size_t(n - offset));
    for (int i = offset; i < n; ++i) {
        Column &c = columns_[std::size_t(i - offset)];
        c.name = QString::fromUtf8(sqlite3_column_name(st.get(), i));
        c.lazyBlob = !lazy.empty() && lazy[std::size_t(i - offset)];
        // With a repeated name, the first column keeps the name, e.g. "select id, id" finds index
        // 0.
        if (!byName_.contains(c.name.toLower()))
            byName_.insert(c.name.toLower(), i - offset);
    }
    while (st.step() == SQLITE_ROW) {
        if (offset)
            rowids_.push_back(sqlite3_column_int64(st.get(), 0));
        // Every row is read into memory now. Only deferred long binaries are read from the file
        // later.
        storeRow(st.get(), offset);
        ++rowCount_;
    }
    open_ = true;
    current_ = 0;
}

// While a column is in integer form, its integers and NULLs go into the compact integers/nulls
// pair. The first value of another type turns all earlier rows into QVariants, and the column
// stays general after that. Example: 5, NULL, "a" ends as values [5, invalid, "a"].
void Query::storeRow(sqlite3_stmt *stmt, int offset)
{
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        Column &c = columns_[i];
        if (c.lazyBlob)
            continue;
        const int si = int(i) + offset;
        const int t = sqlite3_column_type(stmt, si);
        // A NULL is stored as 0 with its null flag set.
        if (c.ints && (t == SQLITE_INTEGER || t == SQLITE_NULL)) {
            c.integers.push_back(t == SQLITE_NULL ? 0 : sqlite3_column_int64(stmt, si));
            c.nulls.push_back(t == SQLITE_NULL);
            continue;
        }
        if (c.ints) {
            // The column holds more than integers: keep it as general values.
            c.values.reserve(c.integers.size() + 1);
            for (std::size_t r = 0; r < c.integers.size(); ++r)
                c.values.push_back(c.nulls[r] ? QVariant() : QVariant(qint64(c.integers[r])));
            c.integers.clear();
            c.nulls.clear();
            c.ints = false;
        }
        c.values.push_back(columnValue(stmt, si));
    }
}

// A deferred column costs one read by rowid on every call. Stored columns are read from memory,
// with NULL as an invalid QVariant.
QVariant Query::cell(int row, int col) const
{
    const Column &c = columns_[std::size_t(col)];
    if (c.lazyBlob) {
        const QByteArray b = connection_->readBlob(table_, c.name, rowids_[std::size_t(row)]);
        return b.isNull() ? QVariant() : QVariant(b);
    }
    if (c.ints)
        return c.nulls[std::size_t(row)] ? QVariant() : QVariant(qint64(c.integers[std::size_t(row)]));
    return c.values[std::size_t(row)];
}

// Deferred columns are not held in memory, so a value for one is ignored here.
void Query::setCell(int row, int col, const QVariant &v)
{
    Column &c = columns_[std::size_t(col)];
    if (c.lazyBlob)
        return;
    // Only null, LongLong, Int and Bool keep the integer form. A double, for one, turns the column
    // general.
    const bool isInt = v.isNull() || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int ||
                       v.typeId() == QMetaType::Bool;
    if (c.ints && !isInt) {
        for (std::size_t r = 0; r < c.integers.size(); ++r)
            c.values.push_back(c.nulls[r] ? QVariant() : QVariant(qint64(c.integers[r])));
        c.integers.clear();
        c.nulls.clear();
        c.ints = false;
    }
    if (c.ints) {
        c.integers[std::size_t(row)] = v.isNull() ? 0 : v.toLongLong();
        c.nulls[std::size_t(row)] = v.isNull();
    } else {
        c.values[std::size_t(row)] = v;
    }
}

// Called after rows change, so locate() builds its indexes again on next use.
void Query::dropIndexes()
{
    for (auto &c : columns_) {
        c.index.clear();
        c.indexed = false;
    }
}

void Query::first()
{
    requireOpen();
    current_ = 0;
}

void Query::next()
{
    requireOpen();
    // current_ runs from 0 to rowCount_, and rowCount_ itself means end of file; next() stops
    // there.
    if (current_ < rowCount_)
        ++current_;
}

void Query::prior()
{
    requireOpen();
    if (current_ > 0)
        --current_;
}

void Query::last()
{
    requireOpen();
    // On an empty result this gives 0, which equals rowCount_, so the cursor is at end of file.
    current_ = rowCount_ > 0 ? rowCount_ - 1 : 0;
}

void Query::moveTo(int row)
{
    requireOpen();
    // Example with 10 rows: moveTo(-3) goes to 0, and moveTo(99) goes to 10, which is end of file.
    current_ = std::clamp(row, 0, rowCount_);
}

// Case-insensitive; -1 for an unknown name.
int Query::fieldIndex(const QString &name) const { return byName_.value(name.toLower(), -1); }

// Moves to the first row whose field equals `value` and tells whether one was found.
bool Query::locate(const QString &field, const QVariant &value)
{
    requireOpen();
    const int col = fieldIndex(field);
    if (col < 0)
        throw Error(QStringLiteral("Field '%1' not found.").arg(field));
    Column &c = columns_[std::size_t(col)];
    if (c.ints && !c.lazyBlob) {
        bool ok = false;
        const qint64 key = value.toLongLong(&ok);
        // A value that does not convert to an integer, e.g. "abc", finds nothing without a scan.
        if (!ok)
            return false;
        if (!c.indexed) {
            c.index.reserve(rowCount_);
            // Rows go in from last to first, and insert replaces, so each key maps to its first
            // row. Example: key 7 at rows 2 and 5 is inserted for 5, then 2, and 2 is found. NULL
            // rows are left out.
            for (int r = rowCount_ - 1; r >= 0; --r)
                if (!c.nulls[std::size_t(r)])
                    c.index.insert(c.integers[std::size_t(r)], r);
            c.indexed = true;
        }
        const auto it = c.index.constFind(key);
        if (it == c.index.constEnd())
            return false;
        current_ = *it;
        return true;
    }
    // Other columns are scanned in order and compared as QVariants. A deferred column reads one
    // blob per row.
    for (int r = 0; r < rowCount_; ++r) {
        if (cell(r, col) == value) {
            current_ = r;
            return true;
        }
    }
    return false;
}

QVariant Query::value(int index) const
{
    requireOpen();
    if (index < 0 || index >= int(columns_.size()))
        throw Error(QStringLiteral("Field index %1 out of range.").arg(index));
    // In Edit, a changed field comes from the buffer and the rest from the stored row. In Insert,
    // every field comes from the buffer, so unset fields are invalid.
    if (state_ != State::Browse) {
        if (changed_[std::size_t(index)] || state_ == State::Insert)
            return buffer_[std::size_t(index)];
    }
    if (current_ < 0 || current_ >= rowCount_)
        throw Error(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    return cell(current_, index);
}

QVariant Query::value(const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw Error(QStringLiteral("Field '%1' not found.").arg(field));
    return value(i);
}

// Checks neither open state nor ranges; callers pass a valid row and column.
QVariant Query::valueAt(int row, int index) const { return cell(row, index); }

// Calls sink once for each entry of `rows`, with that entry's position. The data pointer is valid
// only during that call.
void Query::bytesOfRows(int index, const std::vector<int> &rows,
                        const std::function<void(std::size_t i, const char *data, int size)> &sink) const
{
    requireOpen();
    const Column &c = columns_[std::size_t(index)];
    if (!c.lazyBlob) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QByteArray b = cell(rows[i], index).toByteArray();
            sink(i, b.constData(), int(b.size()));
        }
        return;
    }
    // One statement for them all: a thousand lookups by rowid cost the
    // engine far less than a thousand statements run one by one.
    std::vector<std::pair<int64_t, std::size_t>> wanted(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        wanted[i] = {rowids_[std::size_t(rows[i])], i};
    std::sort(wanted.begin(), wanted.end());
    QString list;
    list.reserve(int(wanted.size()) * 8);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (i > 0 && wanted[i].first == wanted[i - 1].first)
            continue;
        if (!list.isEmpty())
            list += QLatin1Char(',');
        list += QString::number(wanted[i].first);
    }
    std::vector<bool> delivered(rows.size(), false);
    if (!list.isEmpty()) {
        Statement st(*connection_, QStringLiteral("select rowid, %1 from %2 where rowid in (%3)")
                                       .arg(quoteIdent(c.name), quoteIdent(table_), list));
        // Calls come in rowid order, not in the order of `rows`.
        while (st.step() == SQLITE_ROW) {
            const int64_t rowid = sqlite3_column_int64(st.get(), 0);
            const char *data = static_cast<const char *>(sqlite3_column_blob(st.get(), 1));
            const int size = sqlite3_column_bytes(st.get(), 1);
            // Pairing with position 0 finds the first entry of that rowid, since positions are
            // never below 0.
            auto it = std::lower_bound(wanted.begin(), wanted.end(), std::make_pair(rowid, std::size_t(0)));
            for (; it != wanted.end() && it->first == rowid; ++it) {
                delivered[it->second] = true;
                sink(it->second, data, size);
            }
        }
    }
    // A row deleted since the snapshot was taken reads as an empty value, as
    // it does one at a time.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!delivered[i])
            sink(i, nullptr, 0);
}

// Only a deferred column of a stored row, read while browsing, goes through incremental blob
// reads. Every other case falls back to bytes(field).
QByteArray Query::longBytes(const QString &field) const
{
    const int i = fieldIndex(field);
    const bool stored = i >= 0 && state_ == State::Browse && current_ >= 0 && current_ < rowCount_;
    if (!stored || !columns_[std::size_t(i)].lazyBlob)
        return bytes(field);
    return connection_->readLongBlob(table_, columns_[std::size_t(i)].name, rowids_[std::size_t(current_)]);
}

// For an integer column a NULL reads as the stored 0; for other columns the value goes through
// toLongLong.
qint64 Query::intAt(int row, int index) const
{
    const Column &c = columns_[std::size_t(index)];
    if (c.ints && !c.lazyBlob)
        return c.integers[std::size_t(row)];
    return cell(row, index).toLongLong();
}

void Query::append()
{
    // A pending edit or insert is posted first, so it is written rather than lost.
    requireDynamic();
    if (state_ != State::Browse)
        post();
    state_ = State::Insert;
    buffer_.assign(columns_.size(), QVariant());
    changed_.assign(columns_.size(), false);
}

void Query::edit()
{
    requireDynamic();
    // A second edit() while editing keeps the buffer as it is.
    if (state_ != State::Browse)
        return;
    if (eof())
        throw Error(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    state_ = State::Edit;
    buffer_.assign(columns_.size(), QVariant());
    changed_.assign(columns_.size(), false);
}

void Query::setValue(const QString &field, const QVariant &v)
{
    requireDynamic();
    const int i = fieldIndex(field);
    if (i < 0)
        throw Error(QStringLiteral("Field '%1' not found.").arg(field));
    // Setting a field while browsing starts an edit of the current row, so setValue followed by
    // post() updates that row.
    if (state_ == State::Browse)
        edit();
    buffer_[std::size_t(i)] = v;
    changed_[std::size_t(i)] = true;
}

// Drops the buffer; neither the file nor the stored row changes.
void Query::cancel()
{
    state_ = State::Browse;
    buffer_.clear();
    changed_.clear();
}

// Refreshes the row's cells from the file, so values the engine gave (defaults, type conversions)
// show in the cursor. Deferred columns are selected as NULL to keep positions aligned. A missing
// row leaves the cells as they are.
void Query::readBackRow(int row, int64_t rowid)
{
    QStringList list;
    for (const auto &c : columns_)
        list << (c.lazyBlob ? QStringLiteral("NULL") : quoteIdent(c.name));
    Statement st(*connection_, QStringLiteral("select %1 from %2 where rowid=?").arg(list.join(QLatin1String(", ")), quoteIdent(table_)));
    sqlite3_bind_int64(st.get(), 1, rowid);
    if (st.step() != SQLITE_ROW)
        return;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (!columns_[i].lazyBlob)
            setCell(row, int(i), columnValue(st.get(), int(i)));
}

// Writes only the fields marked as changed. `values` lives until the step, as bindValue requires.
// A failing step throws before the cursor changes, so the buffer stays and the row can be posted
// again or cancelled.
void Query::post()
{
    requireDynamic();
    if (state_ == State::Browse)
        return;
    QStringList names;
    std::vector<QVariant> values;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (changed_[i]) {
            names << quoteIdent(columns_[i].name);
            values.push_back(buffer_[i]);
        }
    }
    if (state_ == State::Insert) {
        QString sql;
        if (names.isEmpty()) {
            // An insert with no field set takes the table's defaults for every column.
            sql = QStringLiteral("insert into %1 default values").arg(quoteIdent(table_));
        } else {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(quoteIdent(table_), names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        }
        Statement st(*connection_, sql);
        for (std::size_t i = 0; i < values.size(); ++i)
            bindValue(st.get(), int(i) + 1, values[i]);
        st.step();
        const int64_t rowid = sqlite3_last_insert_rowid(connection_->handle());
        // The new row joins the cursor at its end, with the values the engine gave it.
        rowids_.push_back(rowid);
        for (auto &c : columns_) {
            if (c.lazyBlob)
                continue;
            if (c.ints) {
                c.integers.push_back(0);
                c.nulls.push_back(true);
            } else {
                c.values.push_back(QVariant());
            }
        }
        ++rowCount_;
        current_ = rowCount_ - 1;
        readBackRow(current_, rowid);
    } else {
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString &n : names)
                sets << n + QLatin1String(" = ?");
            Statement st(*connection_, QStringLiteral("update %1 set %2 where rowid = ?").arg(quoteIdent(table_), sets.join(QLatin1String(", "))));
            for (std::size_t i = 0; i < values.size(); ++i)
                bindValue(st.get(), int(i) + 1, values[i]);
            // The rowid is the last parameter, after the set values: "set a = ?, b = ? where rowid
            // = ?" binds 3.
            sqlite3_bind_int64(st.get(), int(values.size()) + 1, rowids_[std::size_t(current_)]);
            st.step();
            readBackRow(current_, rowids_[std::size_t(current_)]);
        }
    }
    // Values or the row count may have changed, so locate() indexes are rebuilt on next use.
    dropIndexes();
    state_ = State::Browse;
    buffer_.clear();
    changed_.clear();
}

void Query::remove()
{
    requireDynamic();
    // A row not yet inserted is just dropped.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    // Unposted edits of the current row are discarded, not written.
    cancel();
    if (eof())
        throw Error(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    Statement st(*connection_, QStringLiteral("delete from %1 where rowid = ?").arg(quoteIdent(table_)));
    sqlite3_bind_int64(st.get(), 1, rowids_[std::size_t(current_)]);
    st.step();
    // The row leaves every column store only after the delete succeeded. The cursor keeps its
    // position, which now holds the next row, or end of file after the last row.
    const std::size_t r = std::size_t(current_);
    rowids_.erase(rowids_.begin() + std::ptrdiff_t(r));
    for (auto &c : columns_) {
        if (c.lazyBlob)
            continue;
        if (c.ints) {
            c.integers.erase(c.integers.begin() + std::ptrdiff_t(r));
            c.nulls.erase(c.nulls.begin() + std::ptrdiff_t(r));
        } else {
            c.values.erase(c.values.begin() + std::ptrdiff_t(r));
        }
    }
    --rowCount_;
    if (current_ > rowCount_)
        current_ = rowCount_;
    dropIndexes();
}

} // namespace mv::db
