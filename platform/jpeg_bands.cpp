#include "platform/jpeg_bands.h"

#include "platform/jpeg.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <thread>

#include <sys/mman.h>

namespace mv::jpeg {

namespace {

int be16(const uint8_t *p) { return (p[0] << 8) | p[1]; }

// One band: the MCU rows [first, end) of the picture come out of a stream
// that starts one row earlier (unless first is 0) and ends one row later
// (unless end is the last row).
struct Band {
    int first = 0, end = 0;
};

QByteArray bandStream(const QByteArray &bytes, const BandPlan &p, const Band &b)
{
    const int startRow = std::max(0, b.first - 1);
    const int endRow = std::min(p.mcuRows, b.end + 1);
    const int j0 = startRow * p.mcusPerRow / p.restartInterval;
    const int lastMcu = endRow * p.mcusPerRow - 1;
    const int jl = lastMcu / p.restartInterval;
    const int dataEnd = jl + 1 < int(p.intervalStart.size()) ? p.markerAt[std::size_t(jl + 1)] : p.eoi;
    const int dataBegin = p.intervalStart[std::size_t(j0)];

    QByteArray s;
    s.reserve(p.headerEnd + (dataEnd - dataBegin) + 2);
    s.append(bytes.constData(), p.headerEnd);
    s.append(bytes.constData() + dataBegin, dataEnd - dataBegin);
    s.append("\xFF\xD9", 2);
    char *d = s.data();
    const int height = std::min(p.height, endRow * p.mcuHeight) - startRow * p.mcuHeight;
    d[p.sofHeightOffset] = char(height >> 8);
    d[p.sofHeightOffset + 1] = char(height & 0xff);
    // libjpeg expects the markers of a stream to count from RST0.
    for (int m = j0 + 1; m <= jl; ++m)
        d[p.headerEnd + (p.markerAt[std::size_t(m)] + 1 - dataBegin)] = char(0xD0 + (m - j0 - 1) % 8);
    return s;
}

// Maps a band's part of the fresh output in one call instead of a page fault
// per page as the decoder first writes there, and on the band's own core.
// Where the kernel cannot (before Linux 5.14) the pages simply fault in as
// they are written.
void prefault(uint8_t *begin, uint8_t *end)
{
#ifdef MADV_POPULATE_WRITE
    const auto page = uintptr_t(4096);
    const uintptr_t from = reinterpret_cast<uintptr_t>(begin) & ~(page - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(end);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)end;
#endif
}

// Rows where a band may begin: the row before it starts at a restart marker.
std::vector<Band> chooseBands(const BandPlan &p, int threads)
{
    std::vector<int> cuts; // first MCU row of each band after the first
    for (int k = 1; k < threads; ++k) {
        const int target = int(qint64(p.mcuRows) * k / threads);
        int best = -1;
        for (int r = 1; r + 1 < p.mcuRows; ++r) {
            if (qint64(r - 1) * p.mcusPerRow % p.restartInterval != 0)
                continue;
            if (!cuts.empty() && r <= cuts.back())
                continue;
            if (best < 0 || std::abs(r - target) < std::abs(best - target))
                best = r;
        }
        if (best > 0)
            cuts.push_back(best);
    }
    std::vector<Band> bands;
    int first = 0;
    for (int c : cuts) {
        bands.push_back({first, c});
        first = c;
    }
    bands.push_back({first, p.mcuRows});
    return bands;
}

// What the headers before the first scan say, for a file that may be decoded
// in parts: a single baseline or extended sequential frame of one to four
// components whose first scan interleaves them all.
struct Frame {
    int width = 0, height = 0, components = 0;
    int h[4] = {}, v[4] = {};
    int hMax = 1, vMax = 1;
    int restartInterval = 0;
    int sofHeightOffset = 0;
    int headerEnd = 0;
};

bool readFrame(const QByteArray &bytes, Frame &f)
{
    f = Frame();
    const auto *d = reinterpret_cast<const uint8_t *>(bytes.constData());
    const int n = int(bytes.size());
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return false;
    int i = 2;
    for (;;) {
        if (i >= n || d[i] != 0xFF)
            return false;
        while (i < n && d[i] == 0xFF)
            ++i;
        if (i + 3 > n)
            return false;
        const int marker = d[i++];
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 || marker == 0xD9)
            return false;
        const int length = be16(d + i);
        if (length < 2 || i + length > n)
            return false;
        const uint8_t *seg = d + i + 2;
        const int segLength = length - 2;
        if (marker == 0xC0 || marker == 0xC1) {
            if (f.components || segLength < 6 || seg[0] != 8)
                return false;
            f.height = be16(seg + 1);
            f.width = be16(seg + 3);
            f.components = seg[5];
            if (f.components < 1 || f.components > 4 || segLength < 6 + 3 * f.components)
                return false;
            for (int c = 0; c < f.components; ++c) {
                f.h[c] = seg[7 + 3 * c] >> 4;
                f.v[c] = seg[7 + 3 * c] & 15;
                if (f.h[c] < 1 || f.h[c] > 4 || f.v[c] < 1 || f.v[c] > 4)
                    return false;
                f.hMax = std::max(f.hMax, f.h[c]);
                f.vMax = std::max(f.vMax, f.v[c]);
            }
            f.sofHeightOffset = i + 3;
        } else if ((marker >= 0xC2 && marker <= 0xCF && marker != 0xC4) || marker == 0xDC) {
            return false; // progressive, lossless, arithmetic, hierarchical, DNL
        } else if (marker == 0xDD) {
            if (segLength < 2)
                return false;
            f.restartInterval = be16(seg);
        } else if (marker == 0xDA) {
            if (!f.components || segLength < 1 || seg[0] != f.components)
                return false;
            f.headerEnd = i + length;
            break;
        }
        i += length;
    }
    if (f.width <= 0 || f.height <= 0)
        return false;
    if (f.components == 1)
        f.hMax = f.vMax = 1; // a lone component is coded block by block
    return true;
}

} // namespace

bool planBands(const QByteArray &bytes, BandPlan &plan)
{
    plan = BandPlan();
    Frame f;
    if (!readFrame(bytes, f) || f.restartInterval <= 0)
        return false;
    const auto *d = reinterpret_cast<const uint8_t *>(bytes.constData());
    const int n = int(bytes.size());
    plan.width = f.width;
    plan.height = f.height;
    plan.restartInterval = f.restartInterval;
    plan.sofHeightOffset = f.sofHeightOffset;
    plan.headerEnd = f.headerEnd;
    plan.mcusPerRow = (plan.width + 8 * f.hMax - 1) / (8 * f.hMax);
    plan.mcuHeight = 8 * f.vMax;
    plan.mcuRows = (plan.height + plan.mcuHeight - 1) / plan.mcuHeight;
    const qint64 mcus = qint64(plan.mcusPerRow) * plan.mcuRows;
    const qint64 intervals = (mcus + plan.restartInterval - 1) / plan.restartInterval;

    // Walk the entropy-coded data: 0xFF is followed by a stuffed zero, a fill
    // byte or a marker; only RSTn in sequence and the final EOI may appear.
    plan.intervalStart.push_back(plan.headerEnd);
    plan.markerAt.push_back(-1);
    int j = plan.headerEnd;
    for (;;) {
        const void *ff = std::memchr(d + j, 0xFF, std::size_t(n - j));
        if (!ff)
            return false;
        j = int(static_cast<const uint8_t *>(ff) - d);
        if (j + 1 >= n)
            return false;
        const int m = d[j + 1];
        if (m == 0x00) {
            j += 2;
        } else if (m == 0xFF) {
            j += 1;
        } else if (m >= 0xD0 && m <= 0xD7) {
            if (m - 0xD0 != int((plan.intervalStart.size() - 1) % 8) || qint64(plan.intervalStart.size()) >= intervals)
                return false;
            plan.markerAt.push_back(j);
            plan.intervalStart.push_back(j + 2);
            j += 2;
        } else if (m == 0xD9) {
            plan.eoi = j;
            break;
        } else {
            return false;
        }
    }
    return qint64(plan.intervalStart.size()) == intervals;
}

namespace {

// One part of the picture, decoded on a core of its own: the rows
// [keepFrom, keepTo) of the picture, read from either its band's own stream
// (whose first row is picture row `top`) or the whole file.
struct Part {
    int keepFrom = 0, keepTo = 0;
    int top = 0;
    int streamHeight = 0; // the height the stream declares
    const Band *band = nullptr; // null: the whole file, rows above keepFrom read but not decoded
};

// Bands cut at restart markers, per thread: the threads share them out as
// they go, so one held up by another program leaves more to the others. Each
// band costs an extra MCU row at each cut edge (about 1 % of a 24-megapixel
// photo's rows for four bands).
constexpr int kBandsPerThread = 2;

// Where a file without restart markers to cut at (or whose markers do not
// serve) is parted: every part below the first reads the rows above it
// without decoding them, which costs about this share of decoding them
// (the entropy-coded data alone; bench_viewer), so lower parts are made
// shorter for all to end together. Part k of n then begins at s(k), where
// s(1) = T, s(k+1) = T + (1 - share) s(k) and s(n) = 1.
constexpr double kReadShare = 0.6;

std::vector<int> splitRows(const Frame &f, int threads)
{
    const int rowHeight = 8 * f.vMax;
    const int units = (f.height + rowHeight - 1) / rowHeight;
    const int n = std::min(threads, units);
    std::vector<int> firsts;
    if (n < 2)
        return firsts;
    const double keep = 1.0 - kReadShare;
    const double share = kReadShare / (1.0 - std::pow(keep, n));
    double s = 0;
    for (int k = 1; k < n; ++k) {
        s = share + keep * s;
        const int unit = std::clamp(int(std::lround(s * units)), firsts.empty() ? 1 : firsts.back() / rowHeight + 1,
                                    units - (n - k));
        firsts.push_back(unit * rowHeight);
    }
    return firsts;
}

} // namespace

Bitmap decodeInBands(const QByteArray &bytes, int threads, int *bandCount)
{
    if (bandCount)
        *bandCount = 1;
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    if (threads < 2)
        return decode(bytes);

    int width = 0, height = 0;
    std::vector<Band> bands;
    std::vector<Part> parts;
    BandPlan plan;
    Frame frame;
    if (planBands(bytes, plan) && (bands = chooseBands(plan, threads * kBandsPerThread)).size() >= 2) {
        width = plan.width;
        height = plan.height;
        for (const Band &b : bands) {
            Part p;
            p.band = &b;
            p.top = std::max(0, b.first - 1) * plan.mcuHeight;
            p.keepFrom = b.first * plan.mcuHeight;
            p.keepTo = std::min(plan.height, b.end * plan.mcuHeight);
            p.streamHeight = std::min(plan.height, std::min(plan.mcuRows, b.end + 1) * plan.mcuHeight) - p.top;
            parts.push_back(p);
        }
    } else if (readFrame(bytes, frame) && skipKeepsRows(frame.components, frame.h, frame.v)) {
        width = frame.width;
        height = frame.height;
        int from = 0;
        for (int first : splitRows(frame, threads)) {
            parts.push_back({from, first, 0, frame.height, nullptr});
            from = first;
        }
        if (!parts.empty())
            parts.push_back({from, frame.height, 0, frame.height, nullptr});
    }
    if (parts.size() < 2 || !withinDecodeLimit(QSize(width, height)))
        return decode(bytes);

    // Every pixel of `out` is written by exactly one part (a part that fails
    // or falls short sends the whole file to the plain decode), so it is not
    // blackened first, and each part's pages are first touched on its own core.
    Bitmap out = Bitmap::forOverwrite(width, height);
    std::vector<char> failed(parts.size(), 0);
    auto run = [&](std::size_t k) {
        const Part &p = parts[k];
        int kept = 0;
        RowReader reader;
        reader.started = [&](int w, int h) {
            if (w != width || h != p.streamHeight)
                failed[k] = 1;
        };
        // Rows outside the part (a band's overlap, which only gives the
        // upsampling its neighbours) go to the decoder's own row.
        reader.into = [&](int y) -> uint8_t * {
            const int row = p.top + y;
            if (failed[k] || row < p.keepFrom || row >= p.keepTo)
                return nullptr;
            return out.row(row);
        };
        reader.sink = [&](int y, const uint8_t *) {
            const int row = p.top + y;
            if (row >= p.keepFrom && row < p.keepTo)
                ++kept;
        };
        if (!p.band) {
            reader.wanted = [&](int y) { return y >= p.keepFrom; };
            if (p.keepTo < height)
                reader.rows = p.keepTo;
        }
        if (p.keepTo > p.keepFrom)
            prefault(out.row(p.keepFrom), out.row(p.keepTo - 1) + out.stride());
        try {
            decodeRows(p.band ? bandStream(bytes, plan, *p.band) : bytes, reader);
        } catch (const std::exception &) {
            failed[k] = 1;
        }
        if (kept != p.keepTo - p.keepFrom)
            failed[k] = 1;
    };
    // Each thread takes the next part not yet taken, so a core that another
    // program holds up simply decodes fewer bands. The calling thread starts
    // first and takes the top part (for a parted file, the one sized for it).
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k = next++; k < parts.size(); k = next++)
            run(k);
    };
    std::vector<std::thread> pool;
    const std::size_t helpers = std::min(std::size_t(threads), parts.size()) - 1;
    for (std::size_t i = 0; i < helpers; ++i)
        pool.emplace_back(work);
    work();
    for (auto &t : pool)
        t.join();
    if (std::find(failed.begin(), failed.end(), 1) != failed.end())
        return decode(bytes); // its own result and its own error text
    if (bandCount)
        *bandCount = int(parts.size());
    return out;
}

} // namespace mv::jpeg
