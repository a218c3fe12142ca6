#include "app/thumbgrid.h"

#include "platform/jpeg.h"
#include "platform/pictures.h"
#include "platform/ui.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace mv {

ThumbGrid::ThumbGrid(Catalog &catalog, QWidget *parent) : QAbstractScrollArea(parent), catalog_(catalog)
{
    // Cost in kilobytes: several screens ahead at every cell size.
    cache_.setMaxCost(96 * 1024);
    setFocusPolicy(Qt::StrongFocus);
    // Narrowing the window keeps the column count until the next Go!, so the
    // columns that no longer fit are reached by scrolling.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    // paintEvent covers every pixel of what it repaints (cells, lines and
    // ground), so Qt need not fill the whole screen with the palette first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameShape(QFrame::NoFrame);
    warmTimer_.setSingleShot(true);
    warmTimer_.setInterval(0);
    connect(&warmTimer_, &QTimer::timeout, this, [this] {
        try {
            warmUp();
        } catch (const std::exception &) {
            // Warming up is only a head start; painting reports nothing either.
        }
    });
}

bool ThumbGrid::rowDecoded(int row)
{
    const auto &thumbs = catalog_.thumbs();
    const int n = std::min(catalog_.QVListF.isOpen() ? catalog_.QVListF.recordCount() : 0, int(thumbs.size()));
    for (int k = row * columns_; k < std::min(n, (row + 1) * columns_); ++k)
        if (!cache_.contains(cacheKey(thumbs[std::size_t(k)].id)))
            return false;
    return true;
}

void ThumbGrid::warmUp()
{
    // While the user looks, decode the screens just below and above the view
    // a slice at a time, so scrolling there paints from the cache.
    if (!catalog_.QVListF.isOpen() || !isVisible())
        return;
    const int pitch = cellSize_ + 1;
    const int scroll = verticalScrollBar()->value();
    const int visible = std::max(1, viewport()->height() / pitch + 1);
    const int first = scroll / pitch;
    const int last = std::min(rows_ - 1, first + visible - 1);
    for (int r = last + 1; r <= std::min(rows_ - 1, last + visible); ++r) {
        if (!rowDecoded(r)) {
            prefetch(r, std::min(rows_ - 1, r + 1));
            warmTimer_.start();
            return;
        }
    }
    for (int r = first - 1; r >= std::max(0, first - visible); --r) {
        if (!rowDecoded(r)) {
            prefetch(std::max(0, r - 1), r);
            warmTimer_.start();
            return;
        }
    }
}

void ThumbGrid::setCellSize(int size)
{
    cellSize_ = size;
    updateScrollBar();
    viewport()->update();
}

void ThumbGrid::relayout()
{
    const int n = catalog_.QVListF.isOpen() ? catalog_.QVListF.recordCount() : 0;
    columns_ = std::max(1, viewport()->width() / (cellSize_ + 2));
    rows_ = n / columns_ + 1;
    selCol_ = std::min(selCol_, columns_ - 1);
    selRow_ = std::min(selRow_, rows_ - 1);
    updateScrollBar();
    viewport()->update();
}

void ThumbGrid::updateScrollBar()
{
    const int pitch = cellSize_ + 1;
    const int content = rows_ * pitch;
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(pitch);
    horizontalScrollBar()->setRange(0, std::max(0, columns_ * pitch - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(pitch);
}

QRect ThumbGrid::cellRect(int column, int row) const
{
    const int pitch = cellSize_ + 1;
    return QRect(column * pitch - horizontalScrollBar()->value(), row * pitch - verticalScrollBar()->value(), cellSize_,
                 cellSize_);
}

int ThumbGrid::positionAt(const QPoint &p) const
{
    const int pitch = cellSize_ + 1;
    const int x = p.x() + horizontalScrollBar()->value();
    const int y = p.y() + verticalScrollBar()->value();
    if (x < 0 || y < 0)
        return -1;
    const int c = x / pitch;
    const int r = y / pitch;
    if (c >= columns_ || r >= rows_)
        return -1;
    return c + r * columns_;
}

void ThumbGrid::selectCell(int column, int row)
{
    column = std::clamp(column, 0, columns_ - 1);
    row = std::clamp(row, 0, rows_ - 1);
    selCol_ = column;
    selRow_ = row;
    ensureVisible(row);
    ensureColumnVisible(column);
    viewport()->update();
    emit cellSelected(column, row);
}

void ThumbGrid::selectPosition(int k)
{
    if (k < 0)
        return;
    selectCell(k % columns_, k / columns_);
}

void ThumbGrid::ensureVisible(int row)
{
    const int pitch = cellSize_ + 1;
    const int top = row * pitch;
    QScrollBar *sb = verticalScrollBar();
    if (top < sb->value())
        sb->setValue(top);
    else if (top + pitch > sb->value() + viewport()->height())
        sb->setValue(top + pitch - viewport()->height());
}

namespace {

// Which picture pixel each pixel of a w x h picture scaled to sw x sh shows,
// exactly as Qt's pixel-picking scaling chooses: learnt once per pair of sizes
// by scaling a picture whose pixels hold their own coordinates. Byte offsets
// into a Bitmap of width w; null where the sizes are too large to learn.
const std::vector<int> *learnPickMap(int w, int h, int sw, int sh)
{
    static std::mutex mutex;
    static std::map<std::array<int, 4>, std::vector<int>> maps;
    const std::lock_guard<std::mutex> lock(mutex);
    const std::array<int, 4> key{w, h, sw, sh};
    auto it = maps.find(key);
    if (it != maps.end())
        return &it->second;
    if (maps.size() >= 256) // odd sizes without end: scale them the slow way
        return nullptr;
    Bitmap coords(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t *p = coords.pixel(x, y);
            p[0] = uint8_t(x & 255);
            p[1] = uint8_t(y & 255);
            p[2] = uint8_t((x >> 8) | ((y >> 8) << 4));
        }
    const QImage picked = coords.view().scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    std::vector<int> offsets(std::size_t(sw) * std::size_t(sh));
    const int stride = Bitmap::strideFor(w);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const QRgb c = picked.pixel(x, y);
            const int sx = qBlue(c) | ((qRed(c) & 15) << 8), sy = qGreen(c) | ((qRed(c) >> 4) << 8);
            offsets[std::size_t(y) * std::size_t(sw) + std::size_t(x)] = sy * stride + 3 * sx;
        }
    return &maps.emplace(key, std::move(offsets)).first->second;
}

const std::vector<int> *pickMap(int w, int h, int sw, int sh)
{
    if (w > 4096 || h > 4096 || sw <= 0 || sh <= 0)
        return nullptr;
    // Thumbnails come in a few sizes: each decoding thread keeps the maps it
    // met last, so the threads do not queue for the lock a thousand times a
    // screen. Learnt maps are never dropped, so the pointers stay valid.
    struct Recent {
        std::array<int, 4> key;
        const std::vector<int> *map;
    };
    thread_local std::array<Recent, 4> recent{};
    thread_local std::size_t oldest = 0;
    const std::array<int, 4> key{w, h, sw, sh};
    for (const Recent &r : recent)
        if (r.map && r.key == key)
            return r.map;
    const std::vector<int> *map = learnPickMap(w, h, sw, sh);
    if (map) {
        recent[oldest] = {key, map};
        oldest = (oldest + 1) % recent.size();
    }
    return map;
}

// The rows of a 32-bit QImage, found once instead of a scanLine() call (and
// its detach check) for every row of every cell.
struct Pixels {
    QRgb *base;
    qsizetype stride; // in pixels
    explicit Pixels(QImage &img) : base(reinterpret_cast<QRgb *>(img.bits())), stride(img.bytesPerLine() / 4) {}
    QRgb *row(int y) const { return base + y * stride; }
};

void hline(const Pixels &img, int x0, int x1, int y, QRgb c) { std::fill(img.row(y) + x0, img.row(y) + x1 + 1, c); }

void vline(const Pixels &img, int x, int y0, int y1, QRgb c)
{
    for (int y = y0; y <= y1; ++y)
        img.row(y)[x] = c;
}

} // namespace

ThumbGrid::Placement ThumbGrid::place(int s, int w, int h)
{
    const int b = s - 6;
    Placement p;
    if (w > h) {
        p.dw = b;
        p.dh = b * h / w;
    } else {
        p.dh = b;
        p.dw = b * w / h;
    }
    p.L = (s - p.dw) / 2;
    p.T = (s - p.dh) / 2;
    return p;
}

void ThumbGrid::ensureColumnVisible(int column)
{
    const int pitch = cellSize_ + 1;
    const int left = column * pitch;
    QScrollBar *sb = horizontalScrollBar();
    if (left < sb->value())
        sb->setValue(left);
    else if (left + pitch > sb->value() + viewport()->width())
        sb->setValue(left + pitch - viewport()->width());
}

void ThumbGrid::notePaintError(const std::exception &e)
{
    // Reported after the paint, from the event loop: an error box thrown
    // through the paint code would leave the painter's state behind.
    if (!paintError_.isEmpty())
        return;
    paintError_ = QString::fromUtf8(e.what());
    QTimer::singleShot(0, this, [this] {
        const QString text = paintError_;
        ui::error(text);
        paintError_.clear();
    });
}

ThumbGrid::Decoded *ThumbGrid::decodeThumbnail(jpeg::Decoder &decoder, const QByteArray &bytes, int cellSize)
{
    const Bitmap *decoded = nullptr;
    try {
        decoded = &decoder.decode(bytes);
    } catch (const std::exception &) {
        decoded = nullptr;
    }
    Bitmap fallback;
    if (!decoded || decoded->isEmpty()) {
        fallback = pictures::noImage();
        decoded = &fallback;
    }
    const Bitmap &picture = *decoded;
    auto *d = new Decoded;
    d->w = picture.width();
    d->h = picture.height();
    // The whole cell as an unselected, unmarked cell paints on the grid's
    // background, in the surface's own 32-bit layout: painting a cell is then
    // one plain copy, and a selected or marked cell takes its picture from here.
    // The lines come with it: drawn on their own they cost a pass down the
    // whole screen a pixel at a time.
    d->tile = QImage(cellSize + 1, cellSize + 1, QImage::Format_RGB32);
    const Pixels tile(d->tile);
    const QRgb line = 0xff000000u | kLine;
    hline(tile, 0, cellSize, cellSize, line);
    vline(tile, cellSize, 0, cellSize - 1, line);
    const Placement pl = place(cellSize, d->w, d->h);
    const std::vector<int> *map = pl.dw > 0 && pl.dh > 0 ? pickMap(d->w, d->h, pl.dw, pl.dh) : nullptr;
    if (!map) {
        const QImage scaled = picture.view().scaled(std::max(1, pl.dw), std::max(1, pl.dh), Qt::IgnoreAspectRatio,
                                                    Qt::FastTransformation);
        QPainter p(&d->tile);
        p.fillRect(0, 0, cellSize, cellSize, QColor(kBackground));
        drawPicture(p, QRect(0, 0, cellSize, cellSize), cellSize, scaled, d->w, d->h);
        return d;
    }
    // The ground only around the picture, which covers the rest.
    const QRgb ground = 0xff000000u | kBackground;
    for (int y = 0; y < cellSize; ++y) {
        QRgb *row = tile.row(y);
        if (y < pl.T || y >= pl.T + pl.dh) {
            std::fill(row, row + cellSize, ground);
        } else {
            std::fill(row, row + pl.L, ground);
            std::fill(row + pl.L + pl.dw, row + cellSize, ground);
        }
    }
    const uint8_t *src = picture.row(0);
    const int *off = map->data();
    for (int y = 0; y < pl.dh; ++y) {
        QRgb *row = tile.row(pl.T + y) + pl.L;
        for (int x = 0; x < pl.dw; ++x, ++off) {
            const uint8_t *px = src + *off;
            row[x] = 0xff000000u | (QRgb(px[2]) << 16) | (QRgb(px[1]) << 8) | px[0];
        }
    }
    const int L = pl.L, T = pl.T, dw = pl.dw, dh = pl.dh;
    const QRgb frame = 0xff000000u | kFrame, outer = 0xff000000u | kOuterShadow, inner = 0xff000000u | kInnerShadow;
    hline(tile, L - 1, L + dw, T - 1, frame);
    hline(tile, L - 1, L + dw, T + dh, frame);
    vline(tile, L - 1, T - 1, T + dh, frame);
    vline(tile, L + dw, T - 1, T + dh, frame);
    hline(tile, L + 2, L + dw + 1, T + dh + 2, outer);
    vline(tile, L + dw + 2, T + 3, T + dh + 2, outer);
    hline(tile, L + 1, L + dw, T + dh + 1, inner);
    vline(tile, L + dw + 1, T + 2, T + dh + 1, inner);
    return d;
}

quint64 ThumbGrid::cacheKey(qint32 id) const { return (quint64(quint32(id)) << 8) | quint64(cellSize_); }

const ThumbGrid::Decoded *ThumbGrid::thumbnail(qint32 id)
{
    Decoded *d = cache_.object(cacheKey(id));
    if (!d) {
        db::Query &q = catalog_.QVListF;
        QByteArray bytes;
        try {
            if (!q.locate(QStringLiteral("id"), id))
                return nullptr;
            bytes = q.bytes(QStringLiteral("SmallPhoto"));
        } catch (const std::exception &e) {
            // The cell shows the NO IMG picture (kept, so the error is not
            // met again on every repaint until the next Go!).
            notePaintError(e);
        }
        d = decodeThumbnail(decoder_, bytes, cellSize_);
        cache_.insert(cacheKey(id), d, d->cost());
    }
    return d;
}

const ThumbGrid::Decoded *ThumbGrid::cached(qint32 id) const { return cache_.object(cacheKey(id)); }

void ThumbGrid::prefetch(int firstRow, int lastRow)
{
    db::Query &q = catalog_.QVListF;
    if (!q.isOpen())
        return;
    const auto &thumbs = catalog_.thumbs();
    const int n = std::min(q.recordCount(), int(thumbs.size()));
    std::vector<qint32> ids;
    std::vector<int> rows;
    for (int k = firstRow * columns_; k < std::min(n, (lastRow + 1) * columns_); ++k) {
        const qint32 id = thumbs[std::size_t(k)].id;
        if (cache_.contains(cacheKey(id)) || !q.locate(QStringLiteral("id"), id))
            continue;
        ids.push_back(id);
        rows.push_back(q.recNo());
    }
    const int field = q.fieldIndex(QStringLiteral("SmallPhoto"));
    if (ids.empty() || field < 0)
        return;
    struct Job {
        QByteArray bytes;
        Decoded *result = nullptr;
        bool fetched = false;
    };
    std::vector<Job> jobs(ids.size());
    // The database stays on this thread, which reads the thumbnails while the
    // other cores already decode the first ones; then it decodes as well.
    // order[0 .. published) are the jobs whose bytes are there, in the order
    // the database delivered them.
    std::vector<std::size_t> order(jobs.size());
    std::vector<bool> seen(jobs.size(), false);
    std::atomic<unsigned> published{0}; // 32 bits: waited on through a futex
    std::atomic<std::size_t> next{0};
    constexpr std::size_t kChunk = 8;
    const int cellSize = cellSize_;
    auto work = [&](jpeg::Decoder &decoder) {
        for (;;) {
            const std::size_t from = next.fetch_add(kChunk);
            if (from >= jobs.size())
                return;
            const std::size_t to = std::min(jobs.size(), from + kChunk);
            for (std::size_t i = from; i < to; ++i) {
                for (unsigned p = published.load(); p <= i; p = published.load())
                    published.wait(p);
                Job &j = jobs[order[i]];
                if (j.fetched)
                    j.result = decodeThumbnail(decoder, j.bytes, cellSize);
            }
        }
    };
    const unsigned helpers =
        jobs.size() < 8 ? 0u : std::clamp(std::thread::hardware_concurrency(), 1u, 4u) - 1;
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    // Nothing below throws until every helper is joined; a helper that
    // cannot start leaves its share to the others and to this thread.
    for (unsigned t = 0; t < helpers; ++t) {
        try {
            pool.emplace_back([&work] {
                jpeg::Decoder decoder;
                work(decoder);
            });
        } catch (const std::system_error &) {
            break;
        }
    }
    auto publish = [&](std::size_t i) {
        seen[i] = true;
        order[published.load(std::memory_order_relaxed)] = i;
        published.fetch_add(1, std::memory_order_release);
    };
    std::exception_ptr failure;
    try {
        std::size_t sinceWake = 0;
        q.bytesOfRows(field, rows, [&](std::size_t i, const char *data, int size) {
            if (seen[i])
                return;
            jobs[i].bytes = QByteArray(data, size);
            jobs[i].fetched = true;
            publish(i);
            if (++sinceWake == kChunk) {
                sinceWake = 0;
                published.notify_all();
            }
        });
    } catch (...) {
        // What was read is decoded and kept; the rest meets the error again
        // when its cells paint one by one.
        failure = std::current_exception();
    }
    for (std::size_t i = 0; i < jobs.size(); ++i)
        if (!seen[i])
            publish(i);
    published.notify_all();
    work(decoder_);
    for (auto &t : pool)
        t.join();
    for (std::size_t i = 0; i < jobs.size(); ++i)
        if (jobs[i].result)
            cache_.insert(cacheKey(ids[i]), jobs[i].result, jobs[i].result->cost());
    if (failure)
        std::rethrow_exception(failure);
}

void ThumbGrid::DrawGrid1DrawCell(QPainter &p, int c, int r, const QRect &R)
{
    db::Query &q = catalog_.QVListF;
    if (!q.isOpen())
        return;
    const int k = c + r * columns_;
    const int n = q.recordCount();
    if (k >= n || k >= int(catalog_.thumbs().size()))
        return;
    const ThumbEntry &entry = catalog_.thumbs()[std::size_t(k)];
    const Decoded *d = thumbnail(entry.id);
    if (!d)
        return;
    const bool selected = (c == selCol_ && r == selRow_);
    auto box = [&](QRgb fill) {
        p.setPen(QColor(kInnerShadow));
        p.setBrush(QColor(fill));
        p.drawRect(R.adjusted(0, 0, -1, -1));
    };
    if (selected)
        box(kSelected);
    if (entry.marked)
        box(kMarked);
    const Placement pl = place(cellSize_, d->w, d->h);
    drawPicture(p, R, cellSize_, d->tile.copy(pl.L, pl.T, std::max(1, pl.dw), std::max(1, pl.dh)), d->w, d->h);
}

void ThumbGrid::drawPicture(QPainter &p, const QRect &R, int s, const QImage &img, int w, int h)
{
    const Placement pl = place(s, w, h);
    const int L = R.left() + pl.L, T = R.top() + pl.T, dw = pl.dw, dh = pl.dh;
    p.drawImage(QRect(L, T, dw, dh), img);
    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(kFrame));
    p.drawRect(L - 1, T - 1, dw + 1, dh + 1); // the ring just outside the picture
    p.setPen(QColor(kOuterShadow));
    p.drawLine(L + 2, T + dh + 2, L + dw + 1, T + dh + 2);
    p.drawLine(L + dw + 2, T + dh + 2, L + dw + 2, T + 3);
    p.setPen(QColor(kInnerShadow));
    p.drawLine(L + 1, T + dh + 1, L + dw, T + dh + 1);
    p.drawLine(L + dw + 1, T + dh + 1, L + dw + 1, T + 2);
}

void ThumbGrid::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    // A denser screen has more device pixels than the cells, cached whole
    // ones included: smooth enlarging keeps thumbnails from turning into blocks.
    p.setRenderHint(QPainter::SmoothPixmapTransform, p.device()->devicePixelRatioF() > 1.0);
    const QRect area = event->rect();
    const int pitch = cellSize_ + 1;
    const int scroll = verticalScrollBar()->value();
    const int firstRow = std::max(0, (area.top() + scroll) / pitch);
    const int lastRow = std::min(rows_ - 1, (area.bottom() + scroll) / pitch);
    try {
        prefetch(firstRow, lastRow);
    } catch (const std::exception &) {
        // Only a head start: the cells below meet the error one by one.
    }
    warmTimer_.start();
    // Each cell with the lines on its right and below it covers the block of
    // cells whole, so the ground is filled only beside and below the block
    // and under the cells drawn afresh: filling the whole screen first wrote
    // most of its bytes twice.
    const QColor ground(kBackground);
    const QRect first = cellRect(0, firstRow), last = cellRect(columns_ - 1, lastRow);
    const QRect block(first.topLeft(), QPoint(last.right() + 1, last.bottom() + 1));
    if (block.right() < area.right())
        p.fillRect(QRect(QPoint(block.right() + 1, area.top()), area.bottomRight()), ground);
    if (block.bottom() < area.bottom())
        p.fillRect(QRect(QPoint(area.left(), block.bottom() + 1), QPoint(block.right(), area.bottom())), ground);
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = 0; c < columns_; ++c) {
            const QRect R = cellRect(c, r);
            if (!R.adjusted(0, 0, 1, 1).intersects(area))
                continue;
            if (!drawTile(p, c, r, R)) {
                p.fillRect(R, ground);
                p.setPen(QColor(kLine));
                p.drawLine(R.right() + 1, R.top(), R.right() + 1, R.bottom() + 1);
                p.drawLine(R.left(), R.bottom() + 1, R.right(), R.bottom() + 1);
                DrawGrid1DrawCell(p, c, r, R);
            }
            if (c == selCol_ && r == selRow_ && hasFocus()) {
                p.setPen(QPen(Qt::black, 1, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(R.adjusted(0, 0, -1, -1));
            }
        }
    }
}

bool ThumbGrid::drawTile(QPainter &p, int c, int r, const QRect &R)
{
    // The tile carries the ground around its picture and the lines beside
    // it: nothing is drawn under it.
    const int k = c + r * columns_;
    const auto &thumbs = catalog_.thumbs();
    if (k >= catalog_.QVListF.recordCount() || k >= int(thumbs.size()) || (c == selCol_ && r == selRow_) ||
        thumbs[std::size_t(k)].marked)
        return false;
    const Decoded *d = cached(thumbs[std::size_t(k)].id);
    if (!d)
        return false;
    p.drawImage(R.topLeft(), d->tile);
    return true;
}

void ThumbGrid::DrawGrid1MouseDown(QMouseEvent *event)
{
    const int n = int(catalog_.thumbs().size());
    const int k = positionAt(event->position().toPoint());
    if (k < 0 || k >= n)
        return;
    auto &thumbs = catalog_.thumbs();
    const Qt::KeyboardModifiers m = event->modifiers();
    if (m & Qt::ControlModifier) {
        thumbs[std::size_t(k)].marked = !thumbs[std::size_t(k)].marked;
    } else if ((m & Qt::ShiftModifier) && !(m & Qt::AltModifier)) {
        int f = -1;
        for (int i = 0; i < n && f < 0; ++i)
            if (thumbs[std::size_t(i)].marked)
                f = i;
        const int lo = f < 0 ? k : std::min(f, k);
        const int hi = f < 0 ? k : std::max(f, k);
        for (int i = 0; i < n; ++i)
            thumbs[std::size_t(i)].marked = (i >= lo && i <= hi);
    } else if ((m & Qt::ShiftModifier) && (m & Qt::AltModifier)) {
        for (auto &t : thumbs)
            t.marked = false;
    }
    viewport()->update();
}

void ThumbGrid::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    setFocus();
    const int k = positionAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && k >= 0)
        selectPosition(k);
    DrawGrid1MouseDown(event);
}

void ThumbGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && positionAt(event->position().toPoint()) >= 0)
        emit editRequested();
}

void ThumbGrid::DrawGrid1KeyPress(QKeyEvent *event)
{
    // Ctrl+A arrives as character code 1 where the platform composes it.
    const bool ctrlA = event->text() == QString(QChar(1)) ||
                       (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier));
    if (ctrlA) {
        for (auto &t : catalog_.thumbs())
            t.marked = !t.marked;
        viewport()->update();
    }
}

void ThumbGrid::keyPressEvent(QKeyEvent *event)
{
    const int visibleRows = std::max(1, viewport()->height() / (cellSize_ + 1));
    switch (event->key()) {
    case Qt::Key_Left: selectCell(selCol_ - 1, selRow_); return;
    case Qt::Key_Right: selectCell(selCol_ + 1, selRow_); return;
    case Qt::Key_Up: selectCell(selCol_, selRow_ - 1); return;
    case Qt::Key_Down: selectCell(selCol_, selRow_ + 1); return;
    case Qt::Key_PageUp: selectCell(selCol_, selRow_ - visibleRows); return;
    case Qt::Key_PageDown: selectCell(selCol_, selRow_ + visibleRows); return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier)
            selectCell(0, 0);
        else
            selectCell(0, selRow_);
        return;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier)
            selectCell(columns_ - 1, rows_ - 1);
        else
            selectCell(columns_ - 1, selRow_);
        return;
    default: break;
    }
    DrawGrid1KeyPress(event);
}

void ThumbGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Only the grid commands recompute the column count; a resize just
    // changes what is visible.
    updateScrollBar();
}

void ThumbGrid::scrollContentsBy(int, int) { viewport()->update(); }

} // namespace mv
