/*
 * Pure arithmetic for a page picture at 400 pixels per inch: paper sizes in millimetres, the
 * picture left inside the outer border, the position and size of each photo slot, and how a photo
 * is framed to 2:3. CheckLayout refuses borders that leave no page or slot; the other functions
 * assume a layout that passed it.
 */
#include "print/layout.h"

#include <algorithm>
#include <cstdint>

namespace mv::print {

// For example, 5 mm gives 5 x 400 / 25.4 = 78.74, truncated to 78.
int MillimetresToPixels(int mm) { return int(double(mm) * kPixelsPerInch / 25.4); }

QSize PaperSize(Paper paper) { return paper == Paper::A4 ? QSize(210, 297) : QSize(100, 150); }

double PaperHeightPixels(Paper paper) { return double(PaperSize(paper).height()) * kPixelsPerInch / 25.4; }

QSize PageSize(Paper paper, int outer)
{
    const QSize mm = PaperSize(paper);
    // A4 with a 5 mm border is 200 x 287 mm, which gives 3149 x 4519 pixels.
    return {MillimetresToPixels(mm.width() - 2 * outer), MillimetresToPixels(mm.height() - 2 * outer)};
}

int PageCount(int marked, int perPage)
{
    if (marked <= 0 || perPage <= 0)
        return 0;
    // Rounds up: 5 photos at 4 a page gives 2 pages.
    return (marked + perPage - 1) / perPage;
}

QRect SlotRect(const PageLayout &layout, int slot)
{
    const QSize page = PageSize(layout.paper, layout.outer);
    const int W = page.width(), H = page.height();
    const int i = MillimetresToPixels(layout.inner);
    // Where the second column and row begin. With W 3149 and a 78 pixel inner border: 2993 / 2 +
    // 156 - 1 = 1651.
    const int x2 = (W - 2 * i) / 2 + 2 * i - 1;
    const int y2 = (H - 2 * i) / 2 + 2 * i - 1;
    int w = 0, h = 0;
    switch (layout.perPage) {
    case 1:
        w = W;
        // An upright 2:3 slot the full width; at 3149 wide it is 4723 tall, which reaches past a
        // 4519 page.
        h = int(1.5 * W);
        break;
    case 2: {
        // Two lying slots a page, each half the height less the gaps. With H 4519 this gives s
        // 2181 and a slot 3271 wide.
        const int s = (H - 2 * i) / 2;
        w = int(1.5 * s);
        h = s;
        break;
    }
    default: {
        const int s = (W - 2 * i) / 2;
        w = s;
        h = int(1.5 * s);
        break;
    }
    }
    // Slot 0 is top-left, 1 below it, 2 to the right and 3 bottom-right; with two per page only
    // slots 0 and 1 are used.
    const int x = (slot == 2 || slot == 3) ? x2 : 0;
    const int y = (slot == 1 || slot == 3) ? y2 : 0;
    return {x, y, w, h};
}

void CheckLayout(const PageLayout &layout)
{
    if (layout.outer < 0 || layout.inner < 0)
        throw LayoutError("A border cannot be negative.");
    // Borders are typed freely; whatever reaches past the paper is refused
    // here, before the sums and the pixel conversion could overflow.
    const QSize paper = PaperSize(layout.paper);
    const int shorter = std::min(paper.width(), paper.height());
    // The 64-bit product keeps a huge typed border from overflowing.
    if (int64_t(layout.outer) * 2 >= shorter || layout.inner >= shorter)
        throw LayoutError("The borders leave no room for the photos.");
    const QSize page = PageSize(layout.paper, layout.outer);
    const QRect slot = SlotRect(layout, 0);
    if (page.width() <= 0 || page.height() <= 0 || slot.width() <= 0 || slot.height() <= 0)
        throw LayoutError("The borders leave no room for the photos.");
}

bool TurnsForSlot(int width, int height, int perPage)
{
    return perPage == 2 ? height > width : width > height;
}

Framing FrameFor(int w, int h, int perPage, Conversion conversion)
{
    // One side is kept; the other gets the target length T, and the photo is
    // centred on it with p pixels of white (or of cut) at both ends.
    const bool upright = perPage != 2;
    // Shrink on an upright slot, or Expand on a lying one, sets the height. For example, a 400 x
    // 300 photo with Shrink on an upright slot gets T 600 and p 150.
    const bool changeHeight = upright == (conversion == Conversion::Shrink);
    Framing f{w, h, 0, 0};
    if (changeHeight) {
        const int T = upright ? int(1.5 * w) : w * 2 / 3;
        const int p = (T - h) / 2;
        f.height = h + 2 * p;
        f.top = p;
    } else {
        // With Expand on the same 400 x 300 photo, T is 200 and p is -100: the framed picture is
        // 200 wide and 100 pixels are cut from each side.
        const int T = upright ? h * 2 / 3 : int(1.5 * h);
        const int p = (T - w) / 2;
        f.width = w + 2 * p;
        f.left = p;
    }
    return f;
}

int SlotResolution(int framedWidth, int slotWidth)
{
    if (slotWidth <= 0)
        return 0;
    // A 3000 pixel framed width over a 1496 pixel slot gives 802 dpi.
    return int(int64_t(framedWidth) * kPixelsPerInch / slotWidth);
}

QPageLayout PrintedPageLayout(Paper paper, int outer)
{
    const QPageSize size = paper == Paper::A4
                               ? QPageSize(QPageSize::A4)
                               : QPageSize(QSizeF(100, 150), QPageSize::Millimeter, QStringLiteral("100 x 150"),
                                           QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(outer, outer, outer, outer), QPageLayout::Millimeter);
}

QRectF PageTarget(QSize page, QSizeF area)
{
    if (page.isEmpty() || area.isEmpty())
        return {};
    // The smaller of the two ratios, so the whole page fits.
    const double scale = std::min(area.width() / page.width(), area.height() / page.height());
    const QSizeF size(page.width() * scale, page.height() * scale);
    return {QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size};
}

} // namespace mv::print
