#pragma once
// What a printed PDF file holds, page by page: the page size and where each
// image lands, in points from the page's top-left corner. Reads the page
// objects and follows the content streams' transformations (q, Q, cm) up to
// each image drawn with Do; enough for the files Qt's PDF printer writes.

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <vector>

namespace mv::test {

struct PdfPage {
    QSizeF size;                // points
    std::vector<QRectF> images; // points, origin top-left
};

std::vector<PdfPage> readPdfPages(const QByteArray &pdf);

} // namespace mv::test
