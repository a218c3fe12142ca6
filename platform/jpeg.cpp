#include "platform/jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

namespace mv::jpeg {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return.
// We longjmp back to the setjmp in the one function that drives libjpeg
// (run*() below). Those functions hold no object with a destructor between
// setjmp and any libjpeg call, and everything that needs cleaning up lives in
// the caller's frame (Decompressor / Compressor), which the jump never
// crosses; so the jump skips only libjpeg's own C frames. Throwing out of the
// callback instead would unwind through C code built without exceptions.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void errorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    err->message[0] = '\0';
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (corrupt data, premature end of file) are counted but not printed:
// the program has no console, and a damaged photo still decodes as far as
// libjpeg can take it.
extern "C" void emitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        cinfo->err->num_warnings++;
}

void initErrors(ErrorManager &err)
{
    std::memset(&err, 0, sizeof err);
    jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.emit_message = emitMessage;
}

// libjpeg-turbo hands every 8 x 8 block to its inverse DCT through this table
// (struct jpeg_inverse_dct of its uninstalled jpegint.h, the same since
// libjpeg 6b); jpeglib.h gives only an opaque pointer to it.
using InverseDct = void (*)(j_decompress_ptr, jpeg_component_info *, JCOEFPTR, JSAMPARRAY, JDIMENSION);
struct InverseDctTable {
    void (*startPass)(j_decompress_ptr);
    InverseDct method[MAX_COMPONENTS];
};

// A decode whose reader looks at a few columns of a few rows (the import's
// thumbnail picks 100 pixels of a row several thousand wide) needs only the
// blocks under those pixels and under the colour samples that fancy
// upsampling blends into them; libjpeg's own inverse DCT runs for those and
// the rest are left out (about 3 of the 36 ms of processor time a 12 MP
// photo's thumbnail takes; libjpeg's entropy decoding is most of the rest).
// The pixels that are looked at come from the same calls as in a whole
// decode, so they stay the same byte for byte.
struct PickedBlocks {
    struct Component {
        InverseDct inverseDct = nullptr;
        std::vector<char> blockRows, blockColumns; // needed where both are set
        int blockRowsPerIMcuRow = 1;
        JDIMENSION iMcuRow = ~JDIMENSION(0);
        JSAMPARRAY firstRows = nullptr; // where this iMCU row's top block row goes
    };
    Component components[MAX_COMPONENTS];
    // Set when libjpeg handed out a block in a way the picking does not
    // expect; the decode is then repeated without it.
    bool lost = false;
};

extern "C" void pickBlock(j_decompress_ptr cinfo, jpeg_component_info *component, JCOEFPTR coefficients,
                          JSAMPARRAY output, JDIMENSION column)
{
    auto *pick = static_cast<PickedBlocks *>(cinfo->client_data);
    PickedBlocks::Component &c = pick->components[component->component_index];
    // Within an iMCU row libjpeg hands out a component's top block row first
    // (the first MCU's first block), then each lower block row 8 output rows on.
    if (c.iMcuRow != cinfo->output_iMCU_row) {
        c.iMcuRow = cinfo->output_iMCU_row;
        c.firstRows = output;
    }
    const std::ptrdiff_t rowsDown = output - c.firstRows;
    if (pick->lost || rowsDown < 0 || rowsDown % DCTSIZE != 0 || rowsDown / DCTSIZE >= c.blockRowsPerIMcuRow) {
        pick->lost = true;
        c.inverseDct(cinfo, component, coefficients, output, column);
        return;
    }
    const std::size_t blockRow = std::size_t(c.iMcuRow) * std::size_t(c.blockRowsPerIMcuRow) + std::size_t(rowsDown / DCTSIZE);
    const std::size_t blockColumn = column / DCTSIZE;
    if (blockRow < c.blockRows.size() && blockColumn < c.blockColumns.size() &&
        !(c.blockRows[blockRow] && c.blockColumns[blockColumn]))
        return;
    c.inverseDct(cinfo, component, coefficients, output, column);
}

struct Decompressor {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    PickedBlocks pick;
    std::vector<uint8_t> scratch; // CMYK row
    std::vector<uint8_t> rowOut; // holds the row of rowOffBoundary
    bool created = false;

    Decompressor()
    {
        std::memset(&cinfo, 0, sizeof cinfo);
        initErrors(err);
        cinfo.err = &err.pub;
    }
    // Safe also when jpeg_create_decompress never ran or failed half-way:
    // libjpeg frees only what its memory manager holds.
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor &) = delete;
    Decompressor &operator=(const Decompressor &) = delete;
};

// libjpeg-turbo's SIMD colour conversion writes a row that starts on a
// 32-byte boundary with non-temporal stores, which go past the cache: right
// for a photo of many megabytes, wrong for a picture that is read again at
// once. The grid picks its cells from each thumbnail just decoded, and a
// reader's row is looked at as soon as it is delivered; a thumbnail whose
// rows all met the boundary took four times as long, and a 100-pixel-wide
// one (every eighth row on it) a fifth longer. Such rows are decoded into a
// row of our own off the boundary and copied where they belong.
constexpr std::size_t kPictureReadAtOnceBytes = 1 << 20;

uint8_t *rowOffBoundary(std::vector<uint8_t> &buffer, std::size_t bytes)
{
    buffer.resize(bytes + 80);
    const auto at = reinterpret_cast<std::uintptr_t>(buffer.data());
    return buffer.data() + (80 - at % 64) % 64; // 16 past a 64-byte boundary
}

// What one decode delivers: either a whole Bitmap or rows to a RowReader.
struct Target {
    Bitmap *bitmap = nullptr;
    bool reuseBitmap = false; // kept when the size stays, and never cleared
    const RowReader *reader = nullptr;
    bool pickBlocks = true; // where the reader names its columns
};

// Adobe writes CMYK inverted (and says so in its APP14 marker); other
// writers store plain ink values. Either way this is the naive conversion
// without a colour profile, which is what a photo catalogue needs to show
// such a file at all.
void cmykToBgr(const uint8_t *cmyk, uint8_t *bgr, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Now c = 255 - cyan ink etc.; red = (1 - cyan) * (1 - black).
        bgr[0] = uint8_t((y * k + 127) / 255);
        bgr[1] = uint8_t((m * k + 127) / 255);
        bgr[2] = uint8_t((c * k + 127) / 255);
    }
}

bool skipIsExact(const jpeg_decompress_struct &cinfo)
{
    if (cinfo.num_components == 3 && cinfo.out_color_space != JCS_EXT_BGR)
        return false;
    int h[4] = {}, v[4] = {};
    for (int c = 0; c < cinfo.num_components && c < 4; ++c) {
        h[c] = cinfo.comp_info[c].h_samp_factor;
        v[c] = cinfo.comp_info[c].v_samp_factor;
    }
    return skipKeepsRows(cinfo.num_components, h, v);
}

// Marks the blocks of each component under the reader's wanted pixels and
// routes libjpeg's inverse DCT through pickBlock. A component at half the
// rate across or down is upsampled from each sample's neighbours as well.
void startPicking(jpeg_decompress_struct &cinfo, PickedBlocks &pick, const RowReader &reader)
{
    auto *table = static_cast<InverseDctTable *>(static_cast<void *>(cinfo.idct));
    for (int c = 0; c < cinfo.num_components; ++c)
        if (!table || !table->method[c])
            return;
    std::vector<char> rows(cinfo.output_height), columns(cinfo.output_width);
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = reader.wanted(int(y));
    for (std::size_t x = 0; x < columns.size(); ++x)
        columns[x] = reader.wantedColumn(int(x));
    auto mark = [](const std::vector<char> &wanted, int rate, std::vector<char> &blocks) {
        const int reach = rate > 1 ? 1 : 0;
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            if (!wanted[i])
                continue;
            const int sample = int(i) / rate;
            for (int s = std::max(0, sample - reach); s <= sample + reach; ++s)
                if (std::size_t(s / DCTSIZE) < blocks.size())
                    blocks[std::size_t(s / DCTSIZE)] = 1;
        }
    };
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info &info = cinfo.comp_info[c];
        PickedBlocks::Component &component = pick.components[c];
        component.blockRows.assign(info.height_in_blocks, 0);
        component.blockColumns.assign(info.width_in_blocks, 0);
        mark(rows, cinfo.max_v_samp_factor / info.v_samp_factor, component.blockRows);
        mark(columns, cinfo.max_h_samp_factor / info.h_samp_factor, component.blockColumns);
        component.blockRowsPerIMcuRow = info.v_samp_factor;
        component.iMcuRow = ~JDIMENSION(0);
        component.firstRows = nullptr;
        component.inverseDct = table->method[c];
        table->method[c] = pickBlock;
    }
    cinfo.client_data = &pick;
}

bool runDecode(Decompressor &d, const uint8_t *data, std::size_t size, const Target &target)
{
    jpeg_decompress_struct &cinfo = d.cinfo;
    if (setjmp(d.err.jump))
        return false;

    if (!d.created) {
        jpeg_create_decompress(&cinfo);
        d.created = true;
    }
    d.pick.lost = false;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // A header of a few bytes may declare billions of pixels; refusing here
    // keeps a hostile or broken file from costing gigabytes and minutes.
    if (!withinDecodeLimit(QSize(int(cinfo.image_width), int(cinfo.image_height)))) {
        std::snprintf(d.err.message, sizeof d.err.message,
                      "The picture is %u x %u pixels, larger than the %lld megapixels (or %d pixels a side) "
                      "that are decoded.",
                      unsigned(cinfo.image_width), unsigned(cinfo.image_height), kMaxDecodePixels / 1000000,
                      kMaxDecodeSide);
        return false;
    }

    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    jpeg_start_decompress(&cinfo);

    const int width = int(cinfo.output_width);
    const int height = int(cinfo.output_height);
    const bool inverted = cinfo.saw_Adobe_marker;
    if (cmyk)
        d.scratch.resize(std::size_t(width) * 4);
    if (target.bitmap && target.reuseBitmap) {
        if (target.bitmap->width() != width || target.bitmap->height() != height)
            *target.bitmap = Bitmap::forOverwrite(width, height);
    } else if (target.bitmap) {
        target.bitmap->resize(width, height);
    } else {
        if (target.reader->started)
            target.reader->started(width, height);
    }

    const std::size_t rowBytes = std::size_t(width) * 3;
    const bool bitmapViaOwnRow = target.bitmap && !cmyk && rowBytes * std::size_t(height) <= kPictureReadAtOnceBytes;
    // A large picture is written in place; a reader's rows may need the row.
    uint8_t *const ownRow = target.bitmap && !bitmapViaOwnRow ? nullptr : rowOffBoundary(d.rowOut, rowBytes);
    // (CMYK files never skip: skipIsExact refuses them.)
    const bool maySkip = target.reader && target.reader->wanted && skipIsExact(cinfo);
    if (maySkip && target.pickBlocks && target.reader->wantedColumn && !jpeg_has_multiple_scans(&cinfo))
        startPicking(cinfo, d.pick, *target.reader);
    const int last = target.reader && target.reader->rows >= 0 ? std::min(height, target.reader->rows) : height;
    const int skipEnd = last < height ? last : height - 1;
    int y = 0;
    while (y < last) {
        const bool wanted = !target.reader || !target.reader->wanted || target.reader->wanted(y);
        // The last row is always read: skipping to the bottom makes libjpeg
        // stop without reading what follows the picture data, so a broken
        // tail (a second SOF or SOS marker) that fails the full decode would
        // pass unnoticed here.
        if (!wanted && maySkip && y < skipEnd) {
            int run = 1;
            while (y + run < skipEnd && !target.reader->wanted(y + run))
                ++run;
            const JDIMENSION skipped = jpeg_skip_scanlines(&cinfo, JDIMENSION(run));
            if (skipped == 0)
                break; // cannot happen before the last row; guards the loop
            y += int(skipped);
            continue;
        }
        uint8_t *out = target.bitmap ? target.bitmap->row(y) : nullptr;
        if (!out && target.reader->into)
            out = target.reader->into(y);
        if (!out)
            out = ownRow;
        JSAMPROW row = cmyk ? d.scratch.data() : bitmapViaOwnRow ? ownRow : out;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            break; // suspending source; the memory source never suspends
        if (cmyk)
            cmykToBgr(d.scratch.data(), out, width, inverted);
        else if (row != out)
            std::memcpy(out, row, rowBytes);
        if (target.reader && wanted && target.reader->sink)
            target.reader->sink(y, out);
        ++y;
    }
    // A reused picture still holds the previous one where no row came.
    if (target.bitmap && target.reuseBitmap)
        for (int r = y; r < height; ++r)
            std::memset(target.bitmap->row(r), 0, std::size_t(target.bitmap->stride()));
    // Rows are missing only if libjpeg stopped delivering them, and then
    // jpeg_finish_decompress would complain of too few scanlines: abort.
    if (y < height || cinfo.output_scanline < cinfo.output_height)
        jpeg_abort_decompress(&cinfo);
    else
        jpeg_finish_decompress(&cinfo);
    return true;
}

Bitmap decodeBitmap(const uint8_t *data, std::size_t size)
{
    Decompressor d;
    Bitmap out;
    Target target;
    target.bitmap = &out;
    if (!runDecode(d, data, size, target))
        throw Error(d.err.message);
    return out;
}

} // namespace

struct Decoder::State {
    Decompressor d;
    Bitmap picture;
};

Decoder::Decoder() : state_(std::make_unique<State>()) {}

Decoder::~Decoder() = default;

const Bitmap &Decoder::decode(const uint8_t *data, std::size_t size)
{
    Decompressor &d = state_->d;
    // After a failure libjpeg is left half way through a picture; aborting
    // makes it ready for the next one and keeps what it holds for good.
    if (d.created)
        jpeg_abort_decompress(&d.cinfo);
    Target target;
    target.bitmap = &state_->picture;
    target.reuseBitmap = true;
    if (!runDecode(d, data, size, target))
        throw Error(d.err.message);
    return state_->picture;
}

const Bitmap &Decoder::decode(const QByteArray &bytes)
{
    return decode(reinterpret_cast<const uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
}

namespace {

// The destination grows a malloc'd buffer held in Compressor, so that a
// longjmp out of the middle of compression leaks nothing.
struct Destination {
    jpeg_destination_mgr pub;
    JOCTET *buffer = nullptr;
    std::size_t capacity = 0;
    std::size_t used = 0;
};

extern "C" void initDestination(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<Destination *>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = dest->capacity;
    dest->used = 0;
}

extern "C" boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<Destination *>(cinfo->dest);
    // libjpeg calls this only when the buffer is completely full.
    const std::size_t used = dest->capacity;
    const std::size_t bigger = dest->capacity * 2;
    auto *grown = static_cast<JOCTET *>(std::realloc(dest->buffer, bigger));
    if (!grown)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
    dest->buffer = grown;
    dest->capacity = bigger;
    dest->pub.next_output_byte = grown + used;
    dest->pub.free_in_buffer = bigger - used;
    return TRUE;
}

extern "C" void termDestination(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<Destination *>(cinfo->dest);
    dest->used = dest->capacity - dest->pub.free_in_buffer;
}

struct Compressor {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    Destination dest;

    Compressor()
    {
        std::memset(&cinfo, 0, sizeof cinfo);
        initErrors(err);
        cinfo.err = &err.pub;
        std::memset(&dest.pub, 0, sizeof dest.pub);
        dest.pub.init_destination = initDestination;
        dest.pub.empty_output_buffer = emptyOutputBuffer;
        dest.pub.term_destination = termDestination;
    }
    ~Compressor()
    {
        jpeg_destroy_compress(&cinfo);
        std::free(dest.buffer);
    }
    Compressor(const Compressor &) = delete;
    Compressor &operator=(const Compressor &) = delete;
};

bool runEncode(Compressor &c, const Bitmap &bitmap, int quality, int restartRows)
{
    jpeg_compress_struct &cinfo = c.cinfo;
    if (setjmp(c.err.jump))
        return false;

    jpeg_create_compress(&cinfo);
    cinfo.dest = &c.dest.pub;
    cinfo.image_width = JDIMENSION(bitmap.width());
    cinfo.image_height = JDIMENSION(bitmap.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR; // before set_defaults: it picks YCbCr from this
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.restart_in_rows = std::clamp(restartRows, 0, 65535);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes non-const rows but only reads them.
        JSAMPROW row = const_cast<JSAMPROW>(bitmap.row(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

bool runReadSize(Decompressor &d, const uint8_t *data, std::size_t size, QSize &result)
{
    jpeg_decompress_struct &cinfo = d.cinfo;
    if (setjmp(d.err.jump))
        return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    result = QSize(int(cinfo.image_width), int(cinfo.image_height));
    return true;
}

const uint8_t *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const uint8_t *>(bytes.constData());
}

} // namespace

// The sampling layouts the tests compare row by row. One-component files
// with two-row sampling come out different after a skip (libjpeg-turbo 2.1),
// and CMYK is rare enough not to matter; those are decoded in full.
bool skipKeepsRows(int components, const int *h, const int *v)
{
    if (components == 1)
        return v[0] == 1;
    return components == 3 && h[0] <= 2 && v[0] <= 2 && h[1] == 1 && v[1] == 1 && h[2] == 1 && v[2] == 1;
}

bool withinDecodeLimit(QSize size)
{
    return size.width() <= kMaxDecodeSide && size.height() <= kMaxDecodeSide &&
           qint64(size.width()) * size.height() <= kMaxDecodePixels;
}

Bitmap decode(const QByteArray &bytes) { return decodeBitmap(bytesOf(bytes), std::size_t(bytes.size())); }

Bitmap decode(const uint8_t *data, std::size_t size) { return decodeBitmap(data, size); }

void decodeRows(const QByteArray &bytes, const RowReader &reader)
{
    Decompressor d;
    Target target;
    target.reader = &reader;
    bool done = runDecode(d, bytesOf(bytes), std::size_t(bytes.size()), target);
    if (d.pick.lost) {
        jpeg_abort_decompress(&d.cinfo);
        target.pickBlocks = false;
        done = runDecode(d, bytesOf(bytes), std::size_t(bytes.size()), target);
    }
    if (!done)
        throw Error(d.err.message);
}

QByteArray encode(const Bitmap &bitmap, int quality, int restartRows)
{
    Compressor c;
    c.dest.capacity = std::max<std::size_t>(4096, std::size_t(bitmap.width()) * std::size_t(bitmap.height()) / 4);
    c.dest.buffer = static_cast<JOCTET *>(std::malloc(c.dest.capacity));
    if (!c.dest.buffer)
        throw std::bad_alloc();
    if (!runEncode(c, bitmap, quality, restartRows))
        throw Error(c.err.message);
    return QByteArray(reinterpret_cast<const char *>(c.dest.buffer), qsizetype(c.dest.used));
}

QSize readSize(const QByteArray &bytes)
{
    Decompressor d;
    QSize result;
    if (!runReadSize(d, bytesOf(bytes), std::size_t(bytes.size()), result))
        throw Error(d.err.message);
    return result;
}

} // namespace mv::jpeg
