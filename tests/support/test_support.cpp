#include "tests/support/test_support.h"

#include "platform/database.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <jpeglib.h>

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

QByteArray encodeJpegWith(const Bitmap &b, const JpegEncoding &e)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(b.width());
    cinfo.image_height = JDIMENSION(b.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    if (e.grey)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    jpeg_set_quality(&cinfo, e.quality, TRUE);
    cinfo.comp_info[0].h_samp_factor = e.h;
    cinfo.comp_info[0].v_samp_factor = e.v;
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
    QByteArray out(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

} // namespace mv::test
