// ReadExif on any bytes: it must never fail or read outside the input, and
// what it returns stays single-byte text.
#include "fuzz/fuzz_support.h"
#include "import/exif.h"

#include <QString>

namespace {

bool singleByte(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString date = QStringLiteral("unchanged"), summary;
    mv::ReadExif(data, size, date, summary);
    mv::fuzz::check(singleByte(date) && singleByte(summary), "ReadExif returns single-byte texts");
    return 0;
}
