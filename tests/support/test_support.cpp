/*
 * Builds the fixtures the test binaries share: temporary program and config folders, JPEG and
 * video files made to order, and Exif orientation pictures together with a way to read their
 * quadrants back. It also holds a checker that reads a program folder's catalogue through the
 * program's own db layer and lists what is broken in it. No state is kept between calls, apart
 * from the two temporary folders that isolateUserConfig() holds for the life of the process.
 */
#include "tests/support/test_support.h"

#include "platform/database.h"
#include "platform/jpeg.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <random>
#include <utility>

#include <jpeglib.h>

namespace mv::test {

void isolateUserConfig()
{
    // Static, so the folder lives until the process ends and a later call reuses it rather than
    // making another.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    static QTemporaryDir runtime;
    // Qt's QStandardPaths expects the runtime folder to be readable, writable and searchable by
    // its owner alone.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
}

ProgramFolder::ProgramFolder() : ProgramFolder(QDir::tempPath()) {}

ProgramFolder::ProgramFolder(const QString &parent)
    : dir_(std::make_unique<QTemporaryDir>(parent + QStringLiteral("/marvisto-test-XXXXXX")))
{
    const QString dist = distDir();
    // A template missing from the build is left out and a failed copy is ignored, so the folder
    // can come up without it.
    for (const char *name : {"FL.mdd", "FB.mdd"}) {
        const QString from = dist + QLatin1String(name);
        if (QFile::exists(from))
            QFile::copy(from, path() + QLatin1String(name));
    }
}

QString ProgramFolder::path() const { return dir_->path() + QLatin1Char('/'); }

QString distDir() { return QStringLiteral(MARVISTO_DIST_DIR "/"); }

QString scratchFolder()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    // The path has no trailing separator, unlike path() and distDir().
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

QByteArray encodeJpegWith(const Bitmap &b, const JpegEncoding &e)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // With libjpeg's standard error manager, a failed call ends the process instead of returning
    // or throwing.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(b.width());
    cinfo.image_height = JDIMENSION(b.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    // jpeg_set_defaults reads in_color_space, so that must be set before this call; the colour
    // space, quality and sampling set below then override its choices.
    jpeg_set_defaults(&cinfo);
    if (e.grey)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    jpeg_set_quality(&cinfo, e.quality, TRUE);
    // Set after jpeg_set_colorspace, which rewrites the component table. Only the first (luma)
    // component is changed here, so chroma keeps its 1 x 1 default.
    cinfo.comp_info[0].h_samp_factor = e.h;
    cinfo.comp_info[0].v_samp_factor = e.v;
    // libjpeg derives the interval from restart_in_rows whenever that is nonzero, so restartMcus
    // only takes effect while restartRows is 0.
    cinfo.restart_in_rows = e.restartRows;
    if (e.restartMcus > 0)
        cinfo.restart_interval = unsigned(e.restartMcus);
    if (e.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(b.row(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_mem_dest allocated the buffer with malloc; it is copied out here and then released with
    // free.
    QByteArray out(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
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
    // A sound file gives a single row reading "ok", which is what callers compare against;
    // otherwise each problem is its own row, joined here with spaces.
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

    // Each PhotoBase file listed in Bases that exists gets one connection, kept open for the image
    // lookups below. A listed file that is gone is skipped, so its entries later show up as having
    // no image.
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
    // Sets *found only when the base's connection is open and a Photos row with that id exists;
    // otherwise the bytes returned are empty.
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
        // Video entries are not looked up. For the others, the comma operator runs the lookup
        // first and then tests what it found.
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
        // A missing image is not reported again here, since the entry loop has already named it;
        // an empty `bytes` accepts whatever image is stored.
        if (found && !bytes.isEmpty() && stored != bytes)
            faults << QStringLiteral("photo %1 holds another image than the one stored").arg(id);
    }
    return faults;
}

QByteArray withDeclaredSize(QByteArray jpeg, int width, int height)
{
    // Starts after the 2-byte SOI; the bound i + 9 < size keeps the bytes written at i + 5 to i +
    // 8 inside the buffer.
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const auto m = uchar(jpeg[i + 1]);
        // After an SOF0 to SOF2 marker come length (2 bytes), precision (1), height (2) and width
        // (2), big-endian. So height sits at i + 5 and width at i + 7; a width of 640 writes 0x02
        // 0x80. The first match wins.
        if (uchar(jpeg[i]) == 0xFF && m >= 0xC0 && m <= 0xC2) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    }
    // Without a frame header the result is an empty array.
    return {};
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
    // The IFD starts right after the 8-byte header; with one 12-byte entry and the 4-byte
    // next-directory link, the TIFF part is 26 bytes.
    QByteArray tiff(bigEndian ? "MM" : "II");
    u16(tiff, 42);
    u32(tiff, 8);
    u16(tiff, 1); // one entry: Orientation, SHORT, count 1
    u16(tiff, 0x0112);
    u16(tiff, 3);
    u32(tiff, 1);
    // A SHORT value fits inside the 4-byte value field, so it is written first and then padded
    // with a zero SHORT.
    u16(tiff, orientation);
    u16(tiff, 0);
    u32(tiff, 0); // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment;
    segment.append(char(0xFF)).append(char(0xE1));
    // The length counts its own two bytes but not the marker: 6 bytes of Exif header plus 26 of
    // TIFF plus 2 gives 34.
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF));
    segment.append(payload);
    // The segment goes straight after the 2-byte SOI, ahead of every other segment.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

Bitmap quadrants(int width, int height, const QString &colours)
{
    // Pixels are stored in BGR order; any letter other than R, G or B paints white.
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
            // The index runs 0 top left, 1 top right, 2 bottom left, 3 bottom right, so `colours`
            // needs four letters. With an odd size the right or bottom quadrants take the middle
            // column or row; height 5 gives rows 2 to 4 to the bottom.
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
    // Samples the centre of each quadrant, away from the borders where JPEG blurs the colours; for
    // 32 x 16 these are (8, 4), (24, 4), (8, 12) and (24, 12).
    for (const auto &[x, y] : {std::pair{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}}) {
        const uint8_t *p = picture.pixel(x, y);
        // Each channel counts as on above 160; pixels are BGR, so p[2] is red. A mix that matches
        // none of the four colours gives ?.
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
    // Index 0 answers orientations outside 1 to 8 and equals index 1, the picture as stored.
    return QString::fromLatin1(orientation >= 1 && orientation <= 8 ? table[orientation] : table[0]);
}

bool makeVideo(const QString &path, const VideoRecipe &recipe, QString *why)
{
    const QString gst = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (gst.isEmpty()) {
        *why = QStringLiteral("gst-launch-1.0 is not installed (Debian: gstreamer1.0-tools)");
        return false;
    }
    // "name=m" names the muxer so the audio branch can link to it as "m."; num-buffers sets the
    // video's length in frames.
    QStringList args{"-q", "videotestsrc", "num-buffers=" + QString::number(recipe.frames), "!",
                     "video/x-raw,width=160,height=120,framerate=20/1", "!", recipe.encoder, "!", recipe.muxer, "name=m",
                     "!", "filesink", "location=" + path};
    if (recipe.sound)
        args << "audiotestsrc" << "num-buffers=" + QString::number(recipe.frames / 2) << "!"
             << "audio/x-raw,rate=22050,channels=1,format=S16LE" << "!" << "m.";
    QProcess p;
    p.start(gst, args);
    // A run that does not finish within 30 s, or that exits with a nonzero code, fails, and the
    // reason quotes GStreamer's standard error.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        *why = "GStreamer cannot make a video with " + recipe.encoder + " and " + recipe.muxer + ": " +
               QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

bool setFileTime(const QString &path, const QDateTime &time)
{
    QFile file(path);
    // QFileDevice::setFileTime needs an open file; opening with ReadWrite creates an empty file if
    // the path does not exist.
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

} // namespace mv::test
