#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace mv {

namespace {

std::size_t bytesFor(int stride, int height) { return std::size_t(stride) * std::size_t(height); }

// Photo-sized rasters come straight from the kernel, aligned to and marked
// for transparent huge pages. Memory no program has touched yet costs a page
// fault, clearing and accounting per page on its first write: for 72 MB in
// 4 KB pages that is about a quarter of a 24-megapixel decode on this kind of
// machine, in 2 MB pages under half of that (bench_viewer). Such memory also
// comes zeroed, so a black raster needs no pass of its own. Under the address
// sanitizer everything comes from the heap, where overruns are caught.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kMapFrom = std::numeric_limits<std::size_t>::max();
#else
constexpr std::size_t kMapFrom = std::size_t(8) << 20;
#endif

uint8_t *mapAligned(std::size_t length)
{
    const std::size_t reserve = length + kHugePage;
    void *m = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        throw std::bad_alloc();
    const auto begin = reinterpret_cast<uintptr_t>(m);
    const uintptr_t aligned = (begin + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > begin)
        munmap(m, aligned - begin);
    const uintptr_t end = begin + reserve;
    if (end > aligned + length)
        munmap(reinterpret_cast<void *>(aligned + length), end - (aligned + length));
    auto *p = reinterpret_cast<uint8_t *>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(p, length, MADV_HUGEPAGE); // only advice: without it the pages are small
#endif
    return p;
}

// The last photo-sized raster let go, kept for the next one that is to be
// overwritten whole: a picture opened after another then writes into memory
// that is already mapped instead of paying for fresh pages. The kernel may
// take the kept pages back whenever it needs memory (MADV_FREE), and they
// then come back zeroed on their next write, which is all the same here.
struct KeptRaster {
    std::mutex mutex;
    uint8_t *p = nullptr;
    std::size_t length = 0;

    uint8_t *take(std::size_t wanted)
    {
        std::lock_guard lock(mutex);
        if (!p || length != wanted)
            return nullptr;
        return std::exchange(p, nullptr);
    }
    void keep(uint8_t *q, std::size_t qLength)
    {
#ifdef MADV_FREE
        // Before it is handed out: advice given after a new owner's writes
        // would let the kernel drop them.
        madvise(q, qLength, MADV_FREE);
#endif
        uint8_t *drop = nullptr;
        std::size_t dropLength = 0;
        {
            std::lock_guard lock(mutex);
            drop = std::exchange(p, q);
            dropLength = std::exchange(length, qLength);
        }
        if (drop)
            munmap(drop, dropLength);
    }
};

KeptRaster &kept()
{
    static KeptRaster *k = new KeptRaster; // outlives every static Bitmap
    return *k;
}

// Beyond this (about 44 megapixels) a picture is rare enough not to be kept.
constexpr std::size_t kKeepUpTo = std::size_t(128) << 20;

} // namespace

void Bitmap::PixelMemory::operator()(uint8_t *p) const
{
    if (mapped && mapped <= kKeepUpTo)
        kept().keep(p, mapped);
    else if (mapped)
        munmap(p, mapped);
    else
        delete[] p;
}

Bitmap::Pixels Bitmap::allocate(std::size_t bytes, bool zeroed, bool *isZero)
{
    bool fresh = zeroed;
    Pixels p;
    if (bytes >= kMapFrom) {
        const std::size_t length = (bytes + kHugePage - 1) & ~(kHugePage - 1);
        uint8_t *reused = zeroed ? nullptr : kept().take(length);
        fresh = !reused;
        p = Pixels(reused ? reused : mapAligned(length), PixelMemory{length});
    } else {
        p = Pixels(zeroed ? new uint8_t[bytes]() : new uint8_t[bytes], PixelMemory{});
    }
    if (isZero)
        *isZero = fresh;
    return p;
}

Bitmap::Bitmap(int width, int height) { resize(width, height); }

Bitmap::Bitmap(const Bitmap &other) : width_(other.width_), height_(other.height_), stride_(other.stride_)
{
    const std::size_t n = bytesFor(stride_, height_);
    if (n) {
        data_ = allocate(n, false);
        std::memcpy(data_.get(), other.data_.get(), n);
    }
}

Bitmap &Bitmap::operator=(const Bitmap &other)
{
    if (this == &other)
        return *this;
    const std::size_t n = bytesFor(other.stride_, other.height_);
    if (n != bytesFor(stride_, height_) || !data_) {
        data_.reset(); // never three photo-sized rasters at once
        width_ = height_ = stride_ = 0;
        if (n)
            data_ = allocate(n, false);
    }
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    if (n)
        std::memcpy(data_.get(), other.data_.get(), n);
    return *this;
}

// A moved-from Bitmap is empty, not a size without pixels.
Bitmap::Bitmap(Bitmap &&other) noexcept
    : width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)),
      stride_(std::exchange(other.stride_, 0)), data_(std::move(other.data_))
{
}

Bitmap &Bitmap::operator=(Bitmap &&other) noexcept
{
    if (this != &other) {
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        stride_ = std::exchange(other.stride_, 0);
        data_ = std::move(other.data_);
    }
    return *this;
}

Bitmap Bitmap::forOverwrite(int width, int height)
{
    Bitmap b;
    b.width_ = std::max(0, width);
    b.height_ = std::max(0, height);
    b.stride_ = strideFor(b.width_);
    const std::size_t n = bytesFor(b.stride_, b.height_);
    bool zero = false;
    if (n)
        b.data_ = allocate(n, false, &zero);
    const std::size_t rowBytes = std::size_t(b.width_) * 3, padding = std::size_t(b.stride_) - rowBytes;
    if (n && padding && !zero)
        for (int y = 0; y < b.height_; ++y)
            std::memset(b.row(y) + rowBytes, 0, padding);
    return b;
}

void Bitmap::resize(int width, int height)
{
    const int w = std::max(0, width), h = std::max(0, height);
    const std::size_t n = bytesFor(strideFor(w), h);
    if (n == bytesFor(stride_, height_) && data_) {
        std::memset(data_.get(), 0, n); // memory already touched is cheaper to reuse
    } else {
        // The old pixels go first, so a photo-sized Bitmap is never held twice.
        *this = Bitmap();
        if (n)
            data_ = allocate(n, true);
    }
    width_ = w;
    height_ = h;
    stride_ = strideFor(w);
}

void Bitmap::fill(uint8_t blue, uint8_t green, uint8_t red)
{
    for (int y = 0; y < height_; ++y) {
        uint8_t *p = row(y);
        for (int x = 0; x < width_; ++x, p += 3) {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    }
}

QImage Bitmap::view() const
{
    if (isEmpty())
        return QImage();
    return QImage(data_.get(), width_, height_, stride_, QImage::Format_BGR888);
}

Bitmap Bitmap::fromImage(const QImage &image)
{
    Bitmap b(image.width(), image.height());
    if (b.isEmpty())
        return b;
    const QImage src = image.convertToFormat(QImage::Format_BGR888);
    for (int y = 0; y < b.height_; ++y)
        std::memcpy(b.row(y), src.constScanLine(y), std::size_t(b.width_) * 3);
    return b;
}

bool operator==(const Bitmap &a, const Bitmap &b)
{
    if (a.width_ != b.width_ || a.height_ != b.height_)
        return false;
    for (int y = 0; y < a.height_; ++y)
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width_) * 3) != 0)
            return false;
    return true;
}

} // namespace mv
