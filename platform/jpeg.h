#pragma once
// JPEG coding through libjpeg(-turbo). Every libjpeg failure comes back as a
// mv::jpeg::Error carrying libjpeg's own message text, so the command in
// progress can stop and show it; nothing here ever ends the process.

#include "platform/bitmap.h"

#include <QByteArray>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

namespace mv::jpeg {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decoding refuses (with an Error naming the size) any picture whose header
// declares more pixels than this, or a longer side: a few bytes of header
// must not cost gigabytes of memory.
constexpr long long kMaxDecodePixels = 250'000'000;
constexpr int kMaxDecodeSide = 65000;
bool withinDecodeLimit(QSize size);

// Whether libjpeg-turbo's jpeg_skip_scanlines leaves the rows after a skip
// exactly as a whole decode makes them, for a picture of `components` whose
// sampling factors are h[] and v[] (the first component's first). Where it
// does not, a decode that skips rows decodes them instead.
bool skipKeepsRows(int components, const int *h, const int *v);

// Full-size decode with the best-quality settings (accurate integer DCT,
// fancy upsampling). Colour, greyscale and CMYK/YCCK files all come out as
// B,G,R. A file cut short is not an error as long as libjpeg itself can go
// on: libjpeg pads the missing data (the rows it never saw come out as a
// flat fill) and the partial picture is returned.
Bitmap decode(const QByteArray &bytes);
Bitmap decode(const uint8_t *data, std::size_t size);

// Decodes picture after picture on one thread, each exactly as decode()
// does, keeping libjpeg's decoder and the picture's memory from one to the
// next: a screen of the grid is a thousand small thumbnails, and a fresh
// decoder and a cleared picture for each cost allocations, zeroing and page
// faults that a busy machine makes dear (bench_catalogue's floor line). One
// per thread; never shared between threads.
class Decoder {
public:
    Decoder();
    ~Decoder();
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;
    // The picture is valid until the next decode (or the Decoder's end).
    // Throws Error as decode() does; the Decoder stays usable after it.
    const Bitmap &decode(const uint8_t *data, std::size_t size);
    const Bitmap &decode(const QByteArray &bytes);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Decodes exactly as decode() does, but hands each output row to `sink`
// (row index, B,G,R bytes) instead of keeping the whole picture; `wanted`
// tells, before a row is decoded, whether its pixels are needed at all. Rows
// that are not wanted may be skipped only where libjpeg's output for the rows
// that are wanted stays byte-identical. `started` is called once with the
// picture size before the first row. `into`, when set, names the memory a
// row is decoded into (width * 3 bytes), so a caller that keeps the rows
// saves copying them; where it gives nullptr the row goes to a buffer of the
// decoder's own. `sink` may be empty. `rows`, when not negative, ends the
// decode after that many rows from the top, unread what follows them (so an
// error further down the file goes unnoticed). `wantedColumn`, asked after
// `started`, narrows it further: the sink looks only at those columns of a
// wanted row, and the decoder may leave the other pixels wrong (it then skips
// the blocks under none of the wanted pixels). Should libjpeg hand out its
// blocks in a way that picking does not expect, the picture is decoded again
// without it, and `started` and `sink` see it a second time.
struct RowReader {
    std::function<void(int width, int height)> started;
    std::function<bool(int y)> wanted;
    std::function<void(int y, const uint8_t *bgr)> sink;
    std::function<uint8_t *(int y)> into;
    int rows = -1;
    std::function<bool(int x)> wantedColumn;
};
void decodeRows(const QByteArray &bytes, const RowReader &reader);

// Baseline three-component colour JPEG, library defaults otherwise.
// restartRows > 0 puts a restart marker after every that many MCU rows, as
// many cameras do.
QByteArray encode(const Bitmap &bitmap, int quality = 90, int restartRows = 0);

// The picture size from the header alone; no pixel is decoded.
QSize readSize(const QByteArray &bytes);

} // namespace mv::jpeg
