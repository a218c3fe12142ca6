// The thumbnail maker on any bytes. The import makes thumbnails with the
// row-skipping decode and promises the very bitmap a full decode would give;
// this target holds it to that, errors included.
#include "fuzz/fuzz_support.h"
#include "import/thumbnail.h"

using namespace mv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    if (fuzz::tooLargeToDecode(bytes))
        return 0;

    Bitmap expected, fast;
    const std::string expectedError = fuzz::jpegErrorOf([&] { expected = MakeThumbnailBitmap(jpeg::decode(bytes)); });
    const std::string fastError = fuzz::jpegErrorOf([&] { fast = MakeThumbnailBitmapFromJpeg(bytes); });
    fuzz::check(fastError == expectedError, "the row-skipping thumbnail fails exactly when the full decode fails");
    fuzz::check(fast == expected, "the row-skipping thumbnail equals the one picked from a full decode");
    if (expectedError.empty())
        fuzz::check(QSize(fast.width(), fast.height()) == ThumbnailSize(jpeg::readSize(bytes)),
                    "the thumbnail follows the size rule");
    return 0;
}
