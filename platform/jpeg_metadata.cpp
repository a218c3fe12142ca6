/*
 * Finds the Exif, XMP and ICC segments of a JPEG file, reads its EXIF Orientation, and copies
 * those segments into a newly encoded file. forEachSegment walks the marker chain up to the image
 * data and hands each segment to a callback, which returns false to stop; readOrientation and
 * carryMetadata both drive it this way. Tiff reads and patches the TIFF block inside an Exif
 * payload in its own byte order. Every read is bounds-checked, so a field outside the buffer reads
 * as 0 and a write there does nothing. Patching never changes existing offsets, so the copied
 * segments stay consistent.
 */
#include "platform/jpeg_metadata.h"

#include <cstdint>
#include <cstring>
#include <functional>

namespace mv::jpeg {

namespace {

constexpr uint8_t kApp0 = 0xE0, kApp1 = 0xE1, kApp2 = 0xE2;
// TIFF tag numbers looked up in a directory; kTypeShort is the TIFF field type of an unsigned
// 16-bit value.
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kThumbnailOffsetTag = 0x0201;
constexpr uint16_t kThumbnailLengthTag = 0x0202;
constexpr uint16_t kTypeShort = 3;

// sizeof here counts the literal's own terminating NUL, so isExif passes 6 explicitly; the other
// headers pass sizeof, which makes their NUL part of the comparison.
const char kExifHeader[] = "Exif\0\0";                              // 6 bytes
const char kXmpHeader[] = "http://ns.adobe.com/xap/1.0/";           // + NUL
const char kXmpExtensionHeader[] = "http://ns.adobe.com/xmp/extension/"; // + NUL
const char kIccHeader[] = "ICC_PROFILE";                            // + NUL

// All positions are offsets into the whole file buffer; payload is always start + 4.
struct Segment {
    uint8_t marker;
    qsizetype start;   // the 0xFF of the marker
    qsizetype payload; // after the two length bytes
    qsizetype size;    // payload bytes
};

bool startsWith(const QByteArray &bytes, const Segment &s, const char *header, qsizetype headerSize)
{
    // The size test comes first, so memcmp never reads beyond the segment's payload, which
    // forEachSegment has already checked lies inside the buffer.
    return s.size >= headerSize && std::memcmp(bytes.constData() + s.payload, header, std::size_t(headerSize)) == 0;
}

bool isExif(const QByteArray &b, const Segment &s) { return s.marker == kApp1 && startsWith(b, s, kExifHeader, 6); }

// Decides which segments carryMetadata copies: APP1 holding Exif or either XMP header, and APP2
// holding an ICC profile. Other APPn segments are left out.
bool isCarried(const QByteArray &b, const Segment &s)
{
    if (s.marker == kApp1)
        return isExif(b, s) || startsWith(b, s, kXmpHeader, sizeof kXmpHeader)
               || startsWith(b, s, kXmpExtensionHeader, sizeof kXmpExtensionHeader);
    return s.marker == kApp2 && startsWith(b, s, kIccHeader, sizeof kIccHeader);
}

// Calls `visit` for each segment with a length before the image data; stops
// at the first byte that does not continue a well-formed structure.
void forEachSegment(const QByteArray &bytes, const std::function<bool(const Segment &)> &visit)
{
    const auto *d = reinterpret_cast<const uint8_t *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 2 || d[0] != 0xFF || d[1] != 0xD8)
        return;
    qsizetype pos = 2;
    // Each step needs four bytes (marker and length); a byte other than 0xFF where a marker should
    // be ends the walk.
    while (pos + 4 <= n && d[pos] == 0xFF) {
        const uint8_t marker = d[pos + 1];
        // 0xFF fill bytes may come before a marker; moving one byte lets the next 0xFF act as the
        // marker's prefix.
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        // Markers without a length field end the walk, and so does SOS, after which the
        // entropy-coded data follows, so nothing past the first scan is visited.
        if (marker == 0xDA || marker == 0xD9 || marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            return;
        // The big-endian length counts its own two bytes: 0x00 0x10 gives 16, so the payload is 14
        // bytes at pos + 4 and the next marker is at pos + 18.
        const qsizetype length = qsizetype(d[pos + 2]) << 8 | d[pos + 3];
        // A length under 2 could never move pos forward, and one running past the buffer marks a
        // truncated file; both stop the walk.
        if (length < 2 || pos + 2 + length > n)
            return;
        if (!visit(Segment{marker, pos, pos + 4, length - 2}))
            return;
        pos += 2 + length;
    }
}

// The TIFF structure inside an Exif segment, read and patched in place.
class Tiff {
public:
    // Keeps a reference to the buffer, which must outlive this object. "II" selects little-endian
    // and "MM" big-endian; the block counts as valid only when the 16-bit word at offset 2 reads
    // 42 in that order.
    explicit Tiff(QByteArray &data) : d_(data)
    {
        if (d_.size() < 8)
            return;
        if (d_.startsWith("II"))
            big_ = false;
        else if (d_.startsWith("MM"))
            big_ = true;
        else
            return;
        valid_ = u16(2) == 42;
    }
    bool valid() const { return valid_; }
    // Compares length against size - offset instead of adding, so large offsets cannot wrap. With
    // size 100, offset 98 and length 4, the test is 4 <= 2, which is false.
    bool has(uint64_t offset, uint64_t length) const
    {
        return offset <= uint64_t(d_.size()) && length <= uint64_t(d_.size()) - offset;
    }
    uint16_t u16(uint64_t at) const
    {
        if (!has(at, 2))
            return 0;
        const auto *p = reinterpret_cast<const uint8_t *>(d_.constData()) + at;
        return big_ ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
    }
    uint32_t u32(uint64_t at) const
    {
        if (!has(at, 4))
            return 0;
        return big_ ? uint32_t(u16(at)) << 16 | u16(at + 2) : uint32_t(u16(at + 2)) << 16 | u16(at);
    }
    void put16(uint64_t at, uint16_t v)
    {
        if (!has(at, 2))
            return;
        d_[qsizetype(at)] = char(big_ ? v >> 8 : v & 0xFF);
        d_[qsizetype(at + 1)] = char(big_ ? v & 0xFF : v >> 8);
    }
    void put32(uint64_t at, uint32_t v)
    {
        put16(at + (big_ ? 0 : 2), uint16_t(v >> 16));
        put16(at + (big_ ? 2 : 0), uint16_t(v & 0xFFFF));
    }
    // The offset of the first directory (IFD0) is the 32-bit value at byte 4 of the block.
    uint32_t firstDirectory() const { return u32(4); }
    // The entry of `tag` in the directory at `dir`, or 0.
    uint64_t entry(uint64_t dir, uint16_t tag) const
    {
        if (!has(dir, 2))
            return 0;
        const unsigned count = u16(dir);
        for (unsigned i = 0; i < count; ++i) {
            const uint64_t at = dir + 2 + 12 * uint64_t(i);
            if (!has(at, 12))
                return 0;
            if (u16(at) == tag)
                return at;
        }
        return 0;
    }
    // Where the offset of the next directory is kept, or 0.
    uint64_t nextLink(uint64_t dir) const
    {
        if (!has(dir, 2))
            return 0;
        // The next-directory link follows the last entry: a directory at 8 with 5 entries keeps it
        // at 8 + 2 + 60 = 70.
        const uint64_t at = dir + 2 + 12 * uint64_t(u16(dir));
        return has(at, 4) ? at : 0;
    }

private:
    QByteArray &d_;
    bool big_ = false;
    bool valid_ = false;
};

// Sets Orientation to 1 and/or unlinks (and, where it is the tail, cuts) the
// thumbnail directory; the TIFF offsets of everything else stay as they are.
void patchExif(QByteArray &tiffBytes, const CarryOptions &options)
{
    // An invalid block is copied through untouched.
    Tiff tiff(tiffBytes);
    if (!tiff.valid())
        return;
    const uint32_t ifd0 = tiff.firstDirectory();
    if (options.pixelsUpright) {
        const uint64_t e = tiff.entry(ifd0, kOrientationTag);
        // A SHORT value sits in the first two bytes of the entry's value field at entry + 8. It is
        // written only when the type really is SHORT.
        if (e && tiff.u16(e + 2) == kTypeShort)
            tiff.put16(e + 8, 1);
    }
    if (!options.pictureChanged)
        return;
    // The link after IFD0 is zeroed before IFD1's tags are examined, so the thumbnail directory is
    // unlinked even when its offset or length tag is missing.
    const uint64_t link = tiff.nextLink(ifd0);
    if (!link)
        return;
    const uint32_t ifd1 = tiff.u32(link);
    tiff.put32(link, 0);
    if (ifd1 == 0)
        return;
    const uint64_t offsetEntry = tiff.entry(ifd1, kThumbnailOffsetTag);
    const uint64_t lengthEntry = tiff.entry(ifd1, kThumbnailLengthTag);
    if (!offsetEntry || !lengthEntry)
        return;
    const uint64_t start = tiff.u32(offsetEntry + 8);
    const uint64_t length = tiff.u32(lengthEntry + 8);
    // Only the thumbnail's own bytes are dropped, and only when nothing lies
    // behind them: any other layout would move data that offsets point at.
    if (start >= 8 && tiff.has(start, length) && start + length == uint64_t(tiffBytes.size()))
        tiffBytes.truncate(qsizetype(start));
}

// XMP repeats the tag as tiff:Orientation="6" or <tiff:Orientation>6<...;
// the one digit becomes 1, so the segment keeps its length.
void patchXmpOrientation(QByteArray &xmp)
{
    static const QByteArray name("tiff:Orientation");
    // Each search resumes after the previous match's name, so every occurrence is visited once.
    for (qsizetype at = xmp.indexOf(name); at >= 0; at = xmp.indexOf(name, at + name.size())) {
        qsizetype digit = at + name.size();
        // Skipping '=', quotes, '>' and spaces reaches the value in both the attribute and the
        // element form.
        while (digit < xmp.size() && (xmp[digit] == '=' || xmp[digit] == '"' || xmp[digit] == '\'' || xmp[digit] == '>'
                                      || xmp[digit] == ' '))
            ++digit;
        // Only a single digit 2 to 8 not followed by another digit is replaced; "1", "10" and
        // other values are left as they are.
        if (digit < xmp.size() && xmp[digit] >= '2' && xmp[digit] <= '8'
            && (digit + 1 >= xmp.size() || xmp[digit + 1] < '0' || xmp[digit + 1] > '9'))
            xmp[digit] = '1';
    }
}

// Writes the marker and then the length (payload plus its own two bytes), high byte first, in the
// same layout that forEachSegment reads.
void appendSegment(QByteArray &out, uint8_t marker, const QByteArray &payload)
{
    const qsizetype length = payload.size() + 2;
    out.append(char(0xFF)).append(char(marker)).append(char(length >> 8)).append(char(length & 0xFF));
    out.append(payload);
}

} // namespace

int readOrientation(const QByteArray &bytes)
{
    // Stays 1 when no Exif segment is found or its TIFF block is invalid.
    int orientation = 1;
    forEachSegment(bytes, [&](const Segment &s) {
        if (!isExif(bytes, s))
            return true;
        // The TIFF block starts after the 6-byte Exif header. Its offsets are relative to that
        // start, so the block is copied out on its own.
        QByteArray tiffBytes = bytes.mid(s.payload + 6, s.size - 6);
        const Tiff tiff(tiffBytes);
        if (tiff.valid()) {
            const uint64_t e = tiff.entry(tiff.firstDirectory(), kOrientationTag);
            const uint16_t v = e && tiff.u16(e + 2) == kTypeShort ? tiff.u16(e + 8) : 1;
            orientation = v >= 1 && v <= 8 ? v : 1;
        }
        // Returning false ends the walk after the first Exif segment, whether or not it was
        // readable.
        return false; // only the first Exif segment counts, as for the reader
    });
    return orientation;
}

QByteArray carryMetadata(const QByteArray &encoded, const QByteArray &original, const CarryOptions &options)
{
    QByteArray carried;
    bool exifSeen = false;
    forEachSegment(original, [&](const Segment &s) {
        if (!isCarried(original, s))
            return true;
        QByteArray payload = original.mid(s.payload, s.size);
        // Only the first Exif segment is patched; any later Exif segments are copied unchanged.
        if (isExif(original, s) && !exifSeen) {
            exifSeen = true;
            QByteArray tiff = payload.mid(6);
            patchExif(tiff, options);
            // The 6 header bytes are kept, and the payload may now be shorter if patchExif cut off
            // a trailing thumbnail.
            payload = payload.left(6) + tiff;
        } else if (options.pixelsUpright && startsWith(original, s, kXmpHeader, sizeof kXmpHeader)) {
            patchXmpOrientation(payload);
        }
        appendSegment(carried, s.marker, payload);
        return true;
    });
    if (carried.isEmpty())
        return encoded;
    // Insertion defaults to just after SOI. The visitor returns false at once, so only the first
    // segment is examined; an APP0 there moves the point past it. For example, APP0 at 2 with
    // length 16 has payload 6 and size 14, giving 20.
    qsizetype insertAt = 2;
    forEachSegment(encoded, [&](const Segment &s) {
        if (s.marker == kApp0 && s.start == 2)
            insertAt = s.payload + s.size;
        return false;
    });
    if (encoded.size() < insertAt)
        return encoded;
    return encoded.left(insertAt) + carried + encoded.mid(insertAt);
}

} // namespace mv::jpeg
