/*
 * Extracts page sizes and image placements from a PDF's bytes using regular expressions rather
 * than a full parser. objects() splits the file into numbered objects, and readPdfPages() picks
 * out the page objects, reads each MediaBox and follows its single Contents reference.
 * streamData() unpacks that stream, and imagesOf() replays the graphics-state operators to place
 * every Do. Pages come back in object-number order, as the map keeps them, not in page-tree order.
 */
#include "tests/support/pdf_pages.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTransform>
#include <QtEndian>
#include <map>

namespace mv::test {

namespace {

// Object number -> the object's text between "obj" and "endobj".
std::map<int, QByteArray> objects(const QByteArray &pdf)
{
    std::map<int, QByteArray> out;
    static const QRegularExpression head(QStringLiteral("(\\d+) 0 obj"));
    // Latin-1 maps each byte to one character, so offsets found in the text are also valid byte
    // offsets into `pdf`.
    const QString text = QString::fromLatin1(pdf);
    auto it = head.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const qsizetype start = m.capturedEnd();
        const qsizetype end = pdf.indexOf("endobj", start);
        if (end < 0)
            break;
        // Only generation 0 objects match the pattern; a later object with the same number
        // replaces the earlier one.
        out[m.captured(1).toInt()] = pdf.mid(start, end - start);
    }
    return out;
}

QByteArray streamData(const QByteArray &object)
{
    qsizetype start = object.indexOf("stream");
    if (start < 0)
        return {};
    // Skips the six letters of "stream" and then the end of line that follows it, either CRLF or
    // LF.
    start += 6;
    if (object.mid(start, 2) == "\r\n")
        start += 2;
    else if (object.at(start) == '\n')
        ++start;
    qsizetype end = object.lastIndexOf("endstream");
    if (end < 0)
        return {};
    QByteArray data = object.mid(start, end - start);
    if (object.contains("/FlateDecode")) {
        // qUncompress wants the expected size in front; it grows as needed.
        QByteArray sized(4, '\0');
        // For example, 1000 compressed bytes give a size hint of 1000 * 4 + 1024 = 5024.
        qToBigEndian<quint32>(quint32(data.size() * 4 + 1024), sized.data());
        data = qUncompress(sized + data);
    }
    return data;
}

// Follows q, Q and cm and records the unit square of every Do.
std::vector<QRectF> imagesOf(const QByteArray &content)
{
    std::vector<QRectF> out;
    QTransform ctm;
    std::vector<QTransform> saved;
    std::vector<double> operands;
    const QStringList tokens = QString::fromLatin1(content).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                   Qt::SkipEmptyParts);
    for (const QString &t : tokens) {
        bool number = false;
        const double v = t.toDouble(&number);
        if (number) {
            operands.push_back(v);
            continue;
        }
        if (t == QLatin1String("q")) {
            saved.push_back(ctm);
        } else if (t == QLatin1String("Q")) {
            if (!saved.empty()) {
                ctm = saved.back();
                saved.pop_back();
            }
        } else if (t == QLatin1String("cm") && operands.size() >= 6) {
            const double *m = operands.data() + operands.size() - 6;
            // QTransform's six arguments follow PDF's a b c d e f order, and cm puts the new
            // matrix in front of the current one, so a later cm acts inside an earlier one.
            ctm = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]) * ctm;
        } else if (t == QLatin1String("Do")) {
            // An image fills the unit square of its own space, so its placement is that square
            // mapped by the current matrix; "q 200 0 0 100 50 60 cm /Im0 Do Q" gives x 50, y 60,
            // 200 x 100.
            out.push_back(ctm.mapRect(QRectF(0, 0, 1, 1)));
        }
        // Names such as /Im0 keep the numbers collected before them; any other operator ends its
        // operand list.
        if (!t.startsWith(QLatin1Char('/')))
            operands.clear();
    }
    return out;
}

} // namespace

std::vector<PdfPage> readPdfPages(const QByteArray &pdf)
{
    const auto all = objects(pdf);
    // The look-ahead keeps /Type /Pages, the page-tree node, from counting as a page.
    static const QRegularExpression pageType(QStringLiteral("/Type\\s*/Page(?!s)"));
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)"));
    static const QRegularExpression contents(QStringLiteral("/Contents\\s+(\\d+) 0 R"));
    std::vector<PdfPage> pages;
    for (const auto &[number, object] : all) {
        // Only the object's first 4096 bytes are searched for its keys, so a key beyond them is
        // not seen.
        const QString text = QString::fromLatin1(object.left(4096));
        if (!pageType.match(text).hasMatch())
            continue;
        PdfPage page;
        if (const auto m = box.match(text); m.hasMatch())
            page.size = QSizeF(m.captured(3).toDouble() - m.captured(1).toDouble(),
                               m.captured(4).toDouble() - m.captured(2).toDouble());
        // Only a single indirect reference matches: a Contents array leaves the page without
        // images, just as a missing MediaBox leaves its size empty.
        if (const auto m = contents.match(text); m.hasMatch()) {
            const auto c = all.find(m.captured(1).toInt());
            // PDF's origin is bottom-left, so each rect is flipped; on an 842-point page, a rect
            // at y 60 with height 100 ends at 160 and lands 682 points from the top.
            if (c != all.end())
                for (const QRectF &r : imagesOf(streamData(c->second)))
                    page.images.push_back(QRectF(r.x(), page.size.height() - r.bottom(), r.width(), r.height()));
        }
        pages.push_back(page);
    }
    return pages;
}

} // namespace mv::test
