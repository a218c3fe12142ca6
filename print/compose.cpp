/*
 * Composes print pages. PreparePage sizes and whitens the page. ComposePage takes the ids of the
 * marked photos for one page, reads each one through a callback, and DrawSlot turns it when the
 * slot needs that, frames it and stretches it into the slot rectangle. Stretching picks the
 * nearest source pixel through per-column and per-row tables computed once per call. Scratch
 * memory is released after each page.
 */
#include "print/compose.h"

#include "imaging/orientation.h"
#include "imaging/primitives.h"
#include "platform/jpeg.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace mv::print {

void PreparePage(Bitmap &page, const PageLayout &layout)
{
    const QSize size = PageSize(layout.paper, layout.outer);
    // A reused bitmap keeps its storage when the size already matches; the page is whitened either
    // way.
    if (page.width() != size.width() || page.height() != size.height())
        page.resize(size.width(), size.height());
    page.fill(255, 255, 255);
}

namespace {

// The turned picture T (counter-clockwise) is photo.height() wide and
// photo.width() high, T(c, r) = photo(W - 1 - r, c). A target row then walks
// down a photo column, so the target is drawn in tiles whose photo pixels
// stay in the cache.
void stretchTurned(Bitmap &dst, const Bitmap &photo, const Framing &f, const QRect &target, const QRect &visible)
{
    const int tw = target.width(), th = target.height();
    const int turnedWidth = photo.height(), turnedHeight = photo.width();
    std::vector<int> photoRow(std::size_t(visible.width())); // per target column, -1 outside
    for (int x = visible.left(); x <= visible.right(); ++x) {
        // Each target column maps to a column of the turned picture, which is a photo row. With
        // f.width 300, tw 600 and f.left 0, a column 10 pixels into the target gives c = 5.
        const int c = int(int64_t(x - target.left()) * f.width / tw) - f.left;
        photoRow[std::size_t(x - visible.left())] = c >= 0 && c < turnedWidth ? c : -1;
    }
    std::vector<int> photoColumn(std::size_t(visible.height())); // byte offset per target row, -1 outside
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const int r = int(int64_t(y - target.top()) * f.height / th) - f.top;
        // Turned row r is photo column W - 1 - r, stored as a byte offset. With a photo width of
        // 4000, r = 0 gives 3 * 3999 = 11997.
        photoColumn[std::size_t(y - visible.top())] = r >= 0 && r < turnedHeight ? 3 * (photo.width() - 1 - r) : -1;
    }
    // 64 x 64 target tiles keep the photo rows a tile reads within a small working set.
    constexpr int kTile = 64;
    const int vw = visible.width(), vh = visible.height();
    for (int y0 = 0; y0 < vh; y0 += kTile) {
        const int y1 = std::min(vh, y0 + kTile);
        for (int x0 = 0; x0 < vw; x0 += kTile) {
            const int x1 = std::min(vw, x0 + kTile);
            for (int y = y0; y < y1; ++y) {
                const int sx = photoColumn[std::size_t(y)];
                if (sx < 0)
                    continue;
                uint8_t *d = dst.row(visible.top() + y) + 3 * (visible.left() + x0);
                for (int x = x0; x < x1; ++x, d += 3) {
                    const int sy = photoRow[std::size_t(x)];
                    if (sy < 0)
                        continue;
                    // Pixels are 3 bytes each, so the photo row sy plus the byte offset sx gives
                    // the source pixel.
                    const uint8_t *p = photo.row(sy) + sx;
                    d[0] = p[0];
                    d[1] = p[1];
                    d[2] = p[2];
                }
            }
        }
    }
}

} // namespace

void StretchFramed(Bitmap &dst, const Bitmap &photo, const Framing &f, const QRect &target, bool turned)
{
    const int tw = target.width(), th = target.height();
    // Returning here also keeps the later divisions by tw and th from ever seeing zero.
    if (tw <= 0 || th <= 0 || f.width <= 0 || f.height <= 0 || photo.isEmpty())
        return;
    // Only the part of the target inside dst is drawn.
    const QRect visible = target & QRect(0, 0, dst.width(), dst.height());
    if (visible.isEmpty())
        return;
    if (turned) {
        stretchTurned(dst, photo, f, target, visible);
        return;
    }
    // Source byte offset of each visible column, -1 where the framed picture is white.
    std::vector<int> columns(std::size_t(visible.width()));
    for (int x = visible.left(); x <= visible.right(); ++x) {
        // Example: with tw 600, f.width 900 and f.left 50, a column 100 pixels in maps to 150 - 50
        // = 100, which is byte 300.
        const int px = int(int64_t(x - target.left()) * f.width / tw) - f.left;
        columns[std::size_t(x - visible.left())] = px >= 0 && px < photo.width() ? 3 * px : -1;
    }
    // The photo's columns form one run; the white around it stays untouched.
    const auto firstIt = std::find_if(columns.begin(), columns.end(), [](int c) { return c >= 0; });
    if (firstIt == columns.end())
        return;
    const auto lastIt = std::find_if(columns.rbegin(), columns.rend(), [](int c) { return c >= 0; });
    const int first = int(firstIt - columns.begin());
    const int last = int(columns.size() - 1 - std::size_t(lastIt - columns.rbegin()));
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const int py = int(int64_t(y - target.top()) * f.height / th) - f.top;
        if (py < 0 || py >= photo.height())
            continue;
        const uint8_t *s = photo.row(py);
        uint8_t *d = dst.row(y) + 3 * (visible.left() + first);
        for (int c = first; c <= last; ++c, d += 3) {
            const uint8_t *p = s + columns[std::size_t(c)];
            d[0] = p[0];
            d[1] = p[1];
            d[2] = p[2];
        }
    }
}

int DrawSlot(Bitmap &page, const Bitmap &photo, const PageLayout &layout, int slot)
{
    const bool turn = TurnsForSlot(photo.width(), photo.height(), layout.perPage);
    // w and h are the photo's dimensions after any turn, and the framing is computed for them.
    const int w = turn ? photo.height() : photo.width(), h = turn ? photo.width() : photo.height();
    const Framing f = FrameFor(w, h, layout.perPage, layout.conversion);
    const QRect rect = SlotRect(layout, slot);
    StretchFramed(page, photo, f, rect, turn);
    // The resolution comes from the framed width against the slot's width in page pixels.
    return SlotResolution(f.width, rect.width());
}

std::vector<qint32> PagePhotos(const std::vector<ThumbEntry> &thumbs, int page, int perPage)
{
    std::vector<qint32> ids;
    if (page < 0 || perPage <= 0)
        return ids;
    // The first page * perPage marked entries belong to earlier pages. For page 2 with 4 per page,
    // 8 are skipped, and unmarked entries never count.
    int skip = page * perPage;
    for (const ThumbEntry &e : thumbs) {
        if (!e.marked)
            continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        ids.push_back(e.id);
        if (int(ids.size()) == perPage)
            break;
    }
    return ids;
}

SlotResolutions ComposePage(Bitmap &page, const PageLayout &layout, const std::vector<ThumbEntry> &thumbs, int pageNo,
                            const PhotoReader &read)
{
    SlotResolutions resolutions;
    // Slots with no id, or whose read fails, keep kNoResolution.
    resolutions.fill(kNoResolution);
    const std::vector<qint32> ids = PagePhotos(thumbs, pageNo, layout.perPage);
    for (std::size_t slot = 0; slot < ids.size(); ++slot) {
        // Each decoded photo goes out of scope at the end of its iteration, so only one is held at
        // a time.
        std::optional<Bitmap> photo = read(ids[slot]);
        if (photo)
            resolutions[slot] = DrawSlot(page, *photo, layout, int(slot));
    }
    // Turning a photo upright may leave a spare raster as large as a photo.
    imaging::ReleaseScratchMemory();
    return resolutions;
}

std::optional<Bitmap> ReadPhoto(db::Connection &photoList, qint32 id, bool honourOrientation)
{
    const std::optional<QByteArray> bytes = ReadPhotoBytes(photoList, id);
    if (!bytes)
        return std::nullopt;
    // A missing photo gives nullopt before any decoding happens.
    return imaging::DecodeUpright(*bytes, honourOrientation);
}

std::optional<QByteArray> ReadPhotoBytes(db::Connection &photoList, qint32 id) { return StoredImage(photoList, id); }

} // namespace mv::print
