#include "tests/support/test_support.h"

#include "platform/database.h"
#include "platform/jpeg.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <array>
#include <random>
#include <utility>

namespace mv::test {

void isolateUserConfig()
{
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    static QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
}

ProgramFolder::ProgramFolder() : dir_(std::make_unique<QTemporaryDir>())
{
    const QString dist = QStringLiteral(MARVISTO_SOURCE_DIR "/dist/Marvisto/");
    for (const char *name : {"FL.mdd", "FB.mdd"}) {
        const QString from = dist + QLatin1String(name);
        if (QFile::exists(from))
            QFile::copy(from, path() + QLatin1String(name));
    }
}

QString ProgramFolder::path() const { return dir_->path() + QLatin1Char('/'); }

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

QByteArray withOrientationTag(const QByteArray &jpeg, int orientation, bool bigEndian)
{
    auto u16 = [&](QByteArray &b, int v) {
        b.append(char(bigEndian ? v >> 8 : v & 0xFF)).append(char(bigEndian ? v & 0xFF : v >> 8));
    };
    auto u32 = [&](QByteArray &b, uint32_t v) {
        if (bigEndian) {
            u16(b, int(v >> 16));
            u16(b, int(v & 0xFFFF));
        } else {
            u16(b, int(v & 0xFFFF));
            u16(b, int(v >> 16));
        }
    };
    QByteArray tiff(bigEndian ? "MM" : "II");
    u16(tiff, 42);
    u32(tiff, 8);
    u16(tiff, 1); // one entry: Orientation, SHORT, count 1
    u16(tiff, 0x0112);
    u16(tiff, 3);
    u32(tiff, 1);
    u16(tiff, orientation);
    u16(tiff, 0);
    u32(tiff, 0); // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment;
    segment.append(char(0xFF)).append(char(0xE1));
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF));
    segment.append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

Bitmap quadrants(int width, int height, const QString &colours)
{
    auto bgr = [](QChar c) -> std::array<uint8_t, 3> {
        switch (c.toLatin1()) {
        case 'R': return {0, 0, 255};
        case 'G': return {0, 255, 0};
        case 'B': return {255, 0, 0};
        default: return {255, 255, 255};
        }
    };
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto c = bgr(colours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)]);
            std::copy(c.begin(), c.end(), b.pixel(x, y));
        }
    return b;
}

QByteArray quadrantsJpeg(int orientation, bool bigEndian)
{
    const QByteArray plain = jpeg::encode(quadrants(32, 16, QStringLiteral("RGBW")), 95);
    return orientation == 0 ? plain : withOrientationTag(plain, orientation, bigEndian);
}

QString quadrantColours(const Bitmap &picture)
{
    QString out;
    const int w = picture.width(), h = picture.height();
    for (const auto &[x, y] : {std::pair{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}}) {
        const uint8_t *p = picture.pixel(x, y);
        const bool b = p[0] > 160, g = p[1] > 160, r = p[2] > 160;
        out += r && g && b ? QLatin1Char('W') : r && !g && !b ? QLatin1Char('R') : g && !r && !b ? QLatin1Char('G')
               : b && !r && !g                                ? QLatin1Char('B')
                                                              : QLatin1Char('?');
    }
    return out;
}

QString uprightQuadrants(int orientation)
{
    static const char *const table[] = {"RGBW", "RGBW", "GRWB", "WBGR", "BWRG", "RBGW", "BRWG", "WGBR", "GWRB"};
    return QString::fromLatin1(orientation >= 1 && orientation <= 8 ? table[orientation] : table[0]);
}

} // namespace mv::test
