#include "platform/jpeg_bands.h"

#include "platform/jpeg.h"

#include <algorithm>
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

// Maps a band's part of the fresh output in one call instead of one page
// fault per 4 KB as the decoder first writes there: on this kind of machine
// the faults cost about a quarter of a whole decode. Where the kernel cannot
// (before Linux 5.14) the pages simply fault in as they are written.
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

} // namespace

bool planBands(const QByteArray &bytes, BandPlan &plan)
{
    plan = BandPlan();
    const auto *d = reinterpret_cast<const uint8_t *>(bytes.constData());
    const int n = int(bytes.size());
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return false;
    int components = 0, hMax = 1, vMax = 1;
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
            if (components || segLength < 6 || seg[0] != 8)
                return false;
            plan.height = be16(seg + 1);
            plan.width = be16(seg + 3);
            components = seg[5];
            if (components < 1 || components > 4 || segLength < 6 + 3 * components)
                return false;
            for (int c = 0; c < components; ++c) {
                const int h = seg[7 + 3 * c] >> 4, v = seg[7 + 3 * c] & 15;
                if (h < 1 || h > 4 || v < 1 || v > 4)
                    return false;
                hMax = std::max(hMax, h);
                vMax = std::max(vMax, v);
            }
            plan.sofHeightOffset = i + 3;
        } else if ((marker >= 0xC2 && marker <= 0xCF && marker != 0xC4) || marker == 0xDC) {
            return false; // progressive, lossless, arithmetic, hierarchical, DNL
        } else if (marker == 0xDD) {
            if (segLength < 2)
                return false;
            plan.restartInterval = be16(seg);
        } else if (marker == 0xDA) {
            if (!components || segLength < 1 || seg[0] != components)
                return false;
            plan.headerEnd = i + length;
            break;
        }
        i += length;
    }
    if (plan.width <= 0 || plan.height <= 0 || plan.restartInterval <= 0)
        return false;
    if (components == 1)
        hMax = vMax = 1; // a lone component is coded block by block
    plan.mcusPerRow = (plan.width + 8 * hMax - 1) / (8 * hMax);
    plan.mcuHeight = 8 * vMax;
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

Bitmap decodeInBands(const QByteArray &bytes, int threads, int *bandCount)
{
    if (bandCount)
        *bandCount = 1;
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    BandPlan plan;
    if (threads < 2 || !planBands(bytes, plan))
        return decode(bytes);
    const std::vector<Band> bands = chooseBands(plan, threads);
    if (bands.size() < 2)
        return decode(bytes);

    // Every byte of `out` is written by exactly one band (a band that fails
    // or falls short sends the whole file to the plain decode), so it is not
    // blackened first, and each band's pages are first touched on its own core.
    Bitmap out = Bitmap::forOverwrite(plan.width, plan.height);
    std::vector<char> failed(bands.size(), 0);
    auto run = [&](std::size_t k) {
        const Band &b = bands[k];
        const int top = std::max(0, b.first - 1) * plan.mcuHeight;
        const int keepFrom = b.first * plan.mcuHeight;
        const int keepTo = std::min(plan.height, b.end * plan.mcuHeight);
        const std::size_t rowBytes = std::size_t(plan.width) * 3;
        const std::size_t padding = std::size_t(out.stride()) - rowBytes;
        int kept = 0;
        RowReader reader;
        reader.started = [&](int w, int h) {
            if (w != plan.width || h != std::min(plan.height, std::min(plan.mcuRows, b.end + 1) * plan.mcuHeight) - top)
                failed[k] = 1;
        };
        // The overlap rows only give the upsampling its neighbours; they go
        // to the decoder's own row.
        reader.into = [&](int y) -> uint8_t * {
            const int row = top + y;
            if (failed[k] || row < keepFrom || row >= keepTo)
                return nullptr;
            uint8_t *p = out.row(row);
            std::memset(p + rowBytes, 0, padding);
            return p;
        };
        reader.sink = [&](int y, const uint8_t *) {
            const int row = top + y;
            if (row >= keepFrom && row < keepTo)
                ++kept;
        };
        if (keepTo > keepFrom)
            prefault(out.row(keepFrom), out.row(keepTo - 1) + out.stride());
        try {
            decodeRows(bandStream(bytes, plan, b), reader);
        } catch (const std::exception &) {
            failed[k] = 1;
        }
        if (kept != keepTo - keepFrom)
            failed[k] = 1;
    };
    std::vector<std::thread> pool;
    for (std::size_t k = 1; k < bands.size(); ++k)
        pool.emplace_back(run, k);
    run(0);
    for (auto &t : pool)
        t.join();
    if (std::find(failed.begin(), failed.end(), 1) != failed.end())
        return decode(bytes); // its own result and its own error text
    if (bandCount)
        *bandCount = int(bands.size());
    return out;
}

} // namespace mv::jpeg
