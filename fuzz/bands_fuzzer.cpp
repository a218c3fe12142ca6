// The decode on several cores on any bytes. Cutting a file at its restart
// markers, or parting one that has none, must give the picture of one whole
// decode, byte for byte, and fail exactly when that fails, with its message:
// a band that reads past its interval, a plan built from a lying header, a
// marker in the wrong place or rows that a skip left different shows here as
// a different picture or a memory error.
#include "fuzz/fuzz_support.h"
#include "platform/jpeg_bands.h"

using namespace mv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    if (fuzz::tooLargeToDecode(bytes))
        return 0;

    Bitmap whole, banded;
    const std::string wholeError = fuzz::jpegErrorOf([&] { whole = jpeg::decode(bytes); });
    // More bands than the machine has cores, so even small pictures get cut.
    const int threads = 2 + int(size % 3);
    int bands = 0;
    const std::string bandedError = fuzz::jpegErrorOf([&] { banded = jpeg::decodeInBands(bytes, threads, &bands); });
    fuzz::check(bandedError == wholeError, "the banded decode fails exactly when the whole decode fails, with its message");
    fuzz::check(banded == whole, "the banded decode gives the whole decode's picture");
    fuzz::check(bands >= 1 && bands <= 2 * threads, "the bands reported are between one and two for each thread asked for");
    return 0;
}
