// The JPEG layer on any bytes: readSize, decode, the row decode and encode.
// Besides memory errors it checks that the three readers agree: the header
// size is the decoded size, and the row decode delivers exactly the wanted
// pixels of the full decode (every stride-th row, every column-stride-th
// column), or fails with the same message.
#include "fuzz/fuzz_support.h"

#include <cstring>
#include <string>

using namespace mv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    if (fuzz::tooLargeToDecode(bytes))
        return 0;
    QSize header;
    if (!fuzz::jpegErrorOf([&] { header = jpeg::readSize(bytes); }).empty()) {
        // decode reads the same header first.
        fuzz::check(!fuzz::jpegErrorOf([&] { jpeg::decode(data, size); }).empty(),
                    "decode refuses a header that readSize refuses");
        return 0;
    }

    Bitmap full;
    const std::string fullError = fuzz::jpegErrorOf([&] { full = jpeg::decode(data, size); });
    if (fullError.empty())
        fuzz::check(full.width() == header.width() && full.height() == header.height(),
                    "decode gives the size readSize reads");

    // Every stride-th row, the stride taken from the input so that runs of
    // skipped rows of every length occur.
    const int stride = 1 + int(size % 13);
    const int columnStride = 1 + int(size / 13 % 29);
    int startedCalls = 0, nextRow = 0;
    bool rowsMatch = true;
    jpeg::RowReader reader;
    reader.started = [&](int width, int height) {
        ++startedCalls;
        rowsMatch = rowsMatch && width == header.width() && height == header.height();
    };
    reader.wanted = [&](int y) { return y % stride == 0; };
    reader.wantedColumn = [&](int x) { return x % columnStride == 0; };
    reader.sink = [&](int y, const uint8_t *bgr) {
        // Rows come in order, each wanted one once, none that was not wanted.
        while (nextRow % stride != 0)
            ++nextRow;
        rowsMatch = rowsMatch && y == nextRow;
        for (int x = 0; fullError.empty() && rowsMatch && x < full.width(); x += columnStride)
            rowsMatch = std::memcmp(bgr + 3 * x, full.row(y) + 3 * x, 3) == 0;
        nextRow = y + 1;
    };
    const std::string rowsError = fuzz::jpegErrorOf([&] { jpeg::decodeRows(bytes, reader); });
    fuzz::check(rowsError == fullError, "the row decode fails exactly when decode fails, with its message");
    fuzz::check(rowsMatch, "the row decode delivers the wanted pixels of decode");
    if (!fullError.empty())
        return 0;
    // More than once only where picking the wanted columns' blocks found
    // libjpeg working otherwise than it expects.
    fuzz::check(startedCalls == 1, "started is called once");
    while (nextRow < full.height() && nextRow % stride != 0)
        ++nextRow;
    fuzz::check(nextRow >= full.height(), "every wanted row is delivered");

    // Whatever decodes can be stored again.
    const QByteArray again = jpeg::encode(full);
    fuzz::check(jpeg::readSize(again) == header, "encode keeps the size");
    return 0;
}
