/*
 * Makes the 100-pixel thumbnails by nearest-pixel picking and encodes them as JPEG. ThumbnailSize
 * fixes the thumbnail's dimensions, and pickTable turns them into a source index for each
 * thumbnail column and row. The bitmap path copies those pixels from an already decoded picture.
 * The JPEG path builds the same tables in upright coordinates, maps each picked pixel back to its
 * stored row and column, and lets the row decoder hand over only the rows and columns that feed
 * the thumbnail.
 */
#include "import/thumbnail.h"

#include "imaging/orientation.h"
#include "platform/jpeg.h"
#include "platform/jpeg_metadata.h"

#include <algorithm>
#include <vector>

namespace mv {

namespace {

constexpr int kThumbnailSide = 100;
constexpr int kThumbnailQuality = 90;

// sourceIndex[d] = d * source / target, the pick of one axis.
std::vector<int> pickTable(int source, int target)
{
    // A negative target gives an empty table rather than a negative size.
    std::vector<int> table(std::size_t(std::max(0, target)));
    for (int d = 0; d < target; ++d)
        table[std::size_t(d)] = int(int64_t(d) * source / target);
    return table;
}

void pickRow(const uint8_t *source, uint8_t *target, const std::vector<int> &columns)
{
    // Each entry is a pixel index at three bytes per pixel, so its bytes start at 3 * sx.
    for (int sx : columns) {
        const uint8_t *p = source + 3 * sx;
        target[0] = p[0];
        target[1] = p[1];
        target[2] = p[2];
        target += 3;
    }
}

} // namespace

QSize ThumbnailSize(QSize source)
{
    const int w = source.width(), h = source.height();
    if (w <= 0 || h <= 0)
        return QSize(0, 0);
    // The comparison is strict, so a square source takes the second branch: 4000 x 3000 gives 100
    // x 75, and 3000 x 3000 gives 100 x 100.
    if (h < w)
        return QSize(kThumbnailSide, std::max(1, int(int64_t(h) * kThumbnailSide / w)));
    return QSize(std::max(1, int(int64_t(w) * kThumbnailSide / h)), kThumbnailSide);
}

Bitmap MakeThumbnailBitmap(const Bitmap &picture, QSize ruleSize)
{
    // An empty picture gets a 0 x 0 thumbnail whatever ruleSize says, so none of its rows is read.
    const QSize size = picture.isEmpty() ? QSize(0, 0) : ThumbnailSize(ruleSize);
    Bitmap thumb(size.width(), size.height());
    if (thumb.isEmpty())
        return thumb;
    const std::vector<int> columns = pickTable(picture.width(), thumb.width());
    const std::vector<int> rows = pickTable(picture.height(), thumb.height());
    for (int dy = 0; dy < thumb.height(); ++dy)
        pickRow(picture.row(rows[std::size_t(dy)]), thumb.row(dy), columns);
    return thumb;
}

Bitmap MakeThumbnailBitmap(const Bitmap &photo) { return MakeThumbnailBitmap(photo, QSize(photo.width(), photo.height())); }

QByteArray MakeThumbnail(const Bitmap &photo) { return jpeg::encode(MakeThumbnailBitmap(photo), kThumbnailQuality); }

QByteArray MakeThumbnail(const Bitmap &picture, QSize ruleSize)
{
    return jpeg::encode(MakeThumbnailBitmap(picture, ruleSize), kThumbnailQuality);
}

Bitmap MakeThumbnailBitmapFromJpeg(const QByteArray &jpegBytes, int orientation)
{
    Bitmap thumb;
    // For each stored row, the thumbnail pixels it feeds: (stored column,
    // byte offset of the thumbnail pixel). A quarter-turned photo picks its
    // thumbnail columns from stored rows, so the pairs are kept per pixel.
    std::vector<std::vector<std::pair<int, std::size_t>>> feeds;
    std::vector<char> pickedColumns;
    jpeg::RowReader reader;
    reader.started = [&](int width, int height) {
        // The tables are built on the upright picture the thumbnail shows, while width and height
        // here stay the stored ones that feeds and pickedColumns are indexed by.
        const QSize upright = imaging::UprightSize(orientation, QSize(width, height));
        const QSize size = ThumbnailSize(upright);
        thumb.resize(size.width(), size.height());
        const std::vector<int> columns = pickTable(upright.width(), size.width());
        const std::vector<int> rows = pickTable(upright.height(), size.height());
        feeds.assign(std::size_t(height), {});
        pickedColumns.assign(std::size_t(width), 0);
        for (int dy = 0; dy < size.height(); ++dy) {
            for (int dx = 0; dx < size.width(); ++dx) {
                int sx = 0, sy = 0;
                imaging::UprightSource(orientation, columns[std::size_t(dx)], rows[std::size_t(dy)], width, height, sx, sy);
                // The offset is measured from row 0 so that the sink can reach any thumbnail pixel
                // through one base pointer.
                const std::size_t target = std::size_t(thumb.pixel(dx, dy) - thumb.row(0));
                feeds[std::size_t(sy)].emplace_back(sx, target);
                pickedColumns[std::size_t(sx)] = 1;
            }
        }
    };
    // A stored row that feeds no thumbnail pixel is reported unwanted, so the decoder may skip it.
    reader.wanted = [&](int y) { return !feeds[std::size_t(y)].empty(); };
    reader.wantedColumn = [&](int x) { return pickedColumns[std::size_t(x)] != 0; };
    reader.sink = [&](int y, const uint8_t *bgr) {
        uint8_t *base = thumb.row(0);
        for (const auto &[sx, target] : feeds[std::size_t(y)]) {
            const uint8_t *p = bgr + 3 * sx;
            base[target] = p[0];
            base[target + 1] = p[1];
            base[target + 2] = p[2];
        }
    };
    jpeg::decodeRows(jpegBytes, reader);
    return thumb;
}

QByteArray MakeThumbnailFromJpeg(const QByteArray &jpegBytes, int orientation)
{
    return jpeg::encode(MakeThumbnailBitmapFromJpeg(jpegBytes, orientation), kThumbnailQuality);
}

QByteArray MakePhotoThumbnail(const QByteArray &jpegBytes, bool honourOrientation)
{
    // Orientation 1 keeps the picture as stored when the file's tag is not honoured.
    return MakeThumbnailFromJpeg(jpegBytes, honourOrientation ? jpeg::readOrientation(jpegBytes) : 1);
}

} // namespace mv
