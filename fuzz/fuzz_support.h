#pragma once
// Shared by the fuzz targets: what makes an input worth decoding, and how a
// broken promise is reported (libFuzzer keeps the input that aborts).

#include "platform/jpeg.h"
#include "tests/support/jpeg_error.h"

#include <QByteArray>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace mv::fuzz {

// A header may declare 65500 x 65500 pixels in a few bytes; decoding that
// would only test the allocator and trip libFuzzer's memory limit, so such
// inputs stop after the header. The cap still lets every sampling layout,
// restart interval and cut-off point through.
constexpr qint64 kMaxPixels = 4 * 1024 * 1024;

inline QByteArray bytesOf(const uint8_t *data, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

// True when the header reads and declares more pixels than kMaxPixels.
inline bool tooLargeToDecode(const QByteArray &bytes)
{
    try {
        const QSize size = jpeg::readSize(bytes);
        return qint64(size.width()) * size.height() > kMaxPixels;
    } catch (const jpeg::Error &) {
        return false;
    }
}

using test::jpegErrorOf;

[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

inline void check(bool condition, const char *what)
{
    if (!condition)
        fail(what);
}

} // namespace mv::fuzz
