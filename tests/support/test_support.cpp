#include "tests/support/test_support.h"

#include "platform/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <random>

namespace mv::test {

void isolateUserConfig()
{
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    static QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
}

ProgramFolder::ProgramFolder() : ProgramFolder(QDir::tempPath()) {}

ProgramFolder::ProgramFolder(const QString &parent)
    : dir_(std::make_unique<QTemporaryDir>(parent + QStringLiteral("/marvisto-test-XXXXXX")))
{
    const QString dist = QStringLiteral(MARVISTO_SOURCE_DIR "/dist/Marvisto/");
    for (const char *name : {"FL.mdd", "FB.mdd"}) {
        const QString from = dist + QLatin1String(name);
        if (QFile::exists(from))
            QFile::copy(from, path() + QLatin1String(name));
    }
}

QString ProgramFolder::path() const { return dir_->path() + QLatin1Char('/'); }

QString scratchFolder()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
}

QString corpusDir() { return QStringLiteral(MARVISTO_CORPUS_DIR "/"); }

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

std::map<qint64, QByteArray> storedPhotos(const QString &photoBaseFile)
{
    db::Connection c(db::connectionText(photoBaseFile));
    c.open();
    db::Query q(&c, db::CursorType::Static);
    q.setSql(QStringLiteral("select Id, Photo from Photos"));
    q.open();
    std::map<qint64, QByteArray> out;
    for (q.first(); !q.eof(); q.next())
        out[q.intValue("Id")] = q.bytes("Photo");
    return out;
}

Bitmap randomBitmap(int width, int height, unsigned seed)
{
    Bitmap b(width, height);
    std::mt19937 gen(seed);
    for (int y = 0; y < height; ++y) {
        uint8_t *p = b.row(y);
        for (int x = 0; x < width * 3; ++x)
            p[x] = uint8_t(gen() >> 24);
    }
    return b;
}

namespace {

QString integrityOf(db::Connection &c)
{
    db::Query q(&c, db::CursorType::Static);
    q.setSql(QStringLiteral("pragma integrity_check"));
    q.open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next())
        lines << q.value(0).toString();
    return lines.join(QLatin1Char(' '));
}

} // namespace

QStringList catalogueFaults(const QString &programFolder, const std::map<qint64, QByteArray> &reported)
{
    QStringList faults;
    const QString listFile = programFolder + QStringLiteral("PhotoList.mdb");
    db::Connection list(db::connectionText(listFile));
    list.open();
    if (const QString r = integrityOf(list); r != QLatin1String("ok"))
        faults << listFile + QStringLiteral(": ") + r;

    std::map<qint64, std::unique_ptr<db::Connection>> bases;
    {
        db::Query q(&list, db::CursorType::Static);
        q.setSql(QStringLiteral("select Id, File from Bases"));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString file = q.text("File");
            if (!QFile::exists(file))
                continue;
            auto c = std::make_unique<db::Connection>(db::connectionText(file));
            c->open();
            if (const QString r = integrityOf(*c); r != QLatin1String("ok"))
                faults << file + QStringLiteral(": ") + r;
            bases[q.intValue("Id")] = std::move(c);
        }
    }
    auto image = [&](qint64 base, qint64 id, bool *found) {
        *found = false;
        const auto it = bases.find(base);
        if (it == bases.end())
            return QByteArray();
        db::Query q(it->second.get(), db::CursorType::Static);
        q.setSql(QStringLiteral("select Photo from Photos where Id=") + QString::number(id));
        q.open();
        *found = !q.eof();
        return *found ? q.bytes("Photo") : QByteArray();
    };

    std::map<qint64, qint64> baseOf;
    db::Query entries(&list, db::CursorType::Static);
    entries.setSql(QStringLiteral("select id, Base, Video from ListPhoto"));
    entries.open();
    for (entries.first(); !entries.eof(); entries.next()) {
        const qint64 id = entries.intValue("id"), base = entries.intValue("Base");
        baseOf[id] = base;
        bool found = false;
        if (!entries.boolValue("Video") && (image(base, id, &found), !found))
            faults << QStringLiteral("entry %1 has no image in PhotoBase %2").arg(id).arg(base);
    }
    for (const auto &[id, bytes] : reported) {
        const auto it = baseOf.find(id);
        if (it == baseOf.end()) {
            faults << QStringLiteral("photo %1 was reported stored but has no entry").arg(id);
            continue;
        }
        bool found = false;
        const QByteArray stored = image(it->second, id, &found);
        if (found && !bytes.isEmpty() && stored != bytes)
            faults << QStringLiteral("photo %1 holds another image than the one stored").arg(id);
    }
    return faults;
}

QByteArray withDeclaredSize(QByteArray jpeg, int width, int height)
{
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const auto m = uchar(jpeg[i + 1]);
        if (uchar(jpeg[i]) == 0xFF && m >= 0xC0 && m <= 0xC2) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    }
    return {};
}

} // namespace mv::test
