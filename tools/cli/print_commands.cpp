// print: the print dialog's pages, written to a PDF file instead of a printer.
#include "tools/cli/cli.h"

#include "catalog/catalog.h"
#include "platform/files.h"
#include "imaging/orientation.h"
#include "print/compose.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QThread>
#include <deque>
#include <future>

namespace mv::cli {

namespace {

print::PageLayout layoutFrom(QStringList &args)
{
    print::PageLayout l;
    if (auto v = takeOption(args, QStringLiteral("--paper"))) {
        if (*v == QLatin1String("a4"))
            l.paper = print::Paper::A4;
        else if (*v == QLatin1String("10x15"))
            l.paper = print::Paper::Photo100x150;
        else
            throw usage(QStringLiteral("--paper must be a4 or 10x15, not '%1'").arg(*v));
    }
    if (auto v = takeOption(args, QStringLiteral("--per-page"))) {
        l.perPage = toInt(*v, "--per-page");
        if (l.perPage != 1 && l.perPage != 2 && l.perPage != 4)
            throw usage(QStringLiteral("--per-page must be 1, 2 or 4, not %1").arg(l.perPage));
    }
    if (auto v = takeOption(args, QStringLiteral("--fit"))) {
        if (*v == QLatin1String("shrink"))
            l.conversion = print::Conversion::Shrink;
        else if (*v == QLatin1String("expand"))
            l.conversion = print::Conversion::Expand;
        else
            throw usage(QStringLiteral("--fit must be shrink or expand, not '%1'").arg(*v));
    }
    if (auto v = takeOption(args, QStringLiteral("--outer")))
        l.outer = toInt(*v, "--outer");
    if (auto v = takeOption(args, QStringLiteral("--inner")))
        l.inner = toInt(*v, "--inner");
    // The dialog offers only one photo a page on 100 x 150 paper.
    if (l.paper == print::Paper::Photo100x150 && l.perPage != 1)
        throw usage(QStringLiteral("10x15 paper takes one photo a page"));
    try {
        print::CheckLayout(l);
    } catch (const print::LayoutError &e) {
        throw usage(QString::fromUtf8(e.what()));
    }
    return l;
}

// Hands a page's photos to the composer in slot order. Their bytes are read
// here, one after another (the connections stay on this thread); decoding,
// the bulk of a page's work, runs on as many threads as there are cores, so
// the next photo is ready while one is drawn.
class PhotoPrefetch {
public:
    PhotoPrefetch(db::Connection &photoList, std::vector<qint32> ids, bool honourOrientation)
        : photoList_(photoList), ids_(std::move(ids)), upright_(honourOrientation), ahead_(std::size_t(std::max(1, QThread::idealThreadCount())))
    {
    }
    std::optional<Bitmap> next()
    {
        launch();
        std::future<std::optional<Bitmap>> f = std::move(running_.front());
        running_.pop_front();
        std::optional<Bitmap> photo = f.get();
        launch();
        return photo;
    }

private:
    void launch()
    {
        while (running_.size() < ahead_ && launched_ < ids_.size()) {
            std::optional<QByteArray> bytes = print::ReadPhotoBytes(photoList_, ids_[launched_++]);
            running_.push_back(std::async(std::launch::async, [bytes = std::move(bytes), upright = upright_]() -> std::optional<Bitmap> {
                if (!bytes)
                    return std::nullopt;
                return imaging::DecodeUpright(*bytes, upright);
            }));
        }
    }

    db::Connection &photoList_;
    std::vector<qint32> ids_;
    bool upright_;
    std::size_t ahead_;
    std::size_t launched_ = 0;
    std::deque<std::future<std::optional<Bitmap>>> running_;
};

int runPrint(Context &c, QStringList args)
{
    const print::PageLayout layout = layoutFrom(args);
    const QString pdf = needOption(args, QStringLiteral("--pdf"), "print", "OUT.pdf");
    const std::vector<qint64> ids = photoIds(args);
    Catalog &cat = c.catalog();

    // Every photo is found before the first page is drawn, so a wrong id or a
    // missing disc costs no composing and leaves no PDF behind.
    const std::vector<BaseFile> bases = registeredBases(cat);
    std::vector<ThumbEntry> marked;
    for (qint64 id : ids) {
        if (!cat.pointRecordAt(id))
            throw Failure(QStringLiteral("photo %1: there is no photo with this id").arg(id));
        const BaseFile *b = findBase(bases, cat.QEListF.intValue(QStringLiteral("Base")));
        if (!b || cat.QEListF.boolValue(QStringLiteral("Video")))
            throw Failure(QStringLiteral("photo %1: has no stored image to print").arg(id));
        if (!b->present)
            throw Failure(QStringLiteral("photo %1: %2").arg(id).arg(missingDisc(*b)));
        marked.push_back({qint32(id), true});
    }

    // The PDF is made in memory (the page pictures are embedded compressed)
    // and then written whole or not at all.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Marvisto"));
    // The page picture's own resolution: it lands on the page pixel for pixel.
    writer.setResolution(print::kPixelsPerInch);
    if (!writer.setPageLayout(print::PrintedPageLayout(layout.paper, layout.outer)))
        throw Failure(QStringLiteral("the page layout cannot be set"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Failure(QStringLiteral("the PDF cannot be started"));
    Bitmap page;
    const int pages = print::PageCount(int(marked.size()), layout.perPage);
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            writer.newPage();
        print::PreparePage(page, layout);
        qint32 missing = 0;
        PhotoPrefetch photos(cat.ADOConnection1, print::PagePhotos(marked, p, layout.perPage), cat.cameraOrientation());
        print::ComposePage(page, layout, marked, p, [&](qint32 id) {
            std::optional<Bitmap> photo = photos.next();
            if (!photo && !missing)
                missing = id;
            return photo;
        });
        if (missing)
            throw Failure(QStringLiteral("photo %1: has no stored image to print").arg(missing));
        painter.drawImage(print::PageTarget(QSize(page.width(), page.height()), QSizeF(writer.width(), writer.height())),
                          page.view());
        err(QStringLiteral("print: page %1 of %2").arg(p + 1).arg(pages));
    }
    if (!painter.end())
        throw Failure(QStringLiteral("the PDF cannot be finished"));
    files::writeWhole(pdf, bytes);
    out(QStringLiteral("%1\t%2").arg(pdf).arg(pages));
    return 0;
}

} // namespace

std::vector<Command> printCommands()
{
    return {
        {"print", "[--paper a4|10x15] [--per-page 1|2|4] [--fit shrink|expand] [--outer MM] [--inner MM] --pdf OUT.pdf ID...",
         "As the print dialog, with the given ids as the marked photos in their order: one PDF page per composed\n"
         "page, the page picture placed on A4 or 100 x 150 mm paper inside the outer border. Defaults: a4, 1 a\n"
         "page, shrink, borders of 5 mm. 10x15 paper takes one photo a page. The PDF is written whole or not at\n"
         "all. Prints the PDF and its page count; progress on stderr.",
         runPrint},
    };
}

} // namespace mv::cli
