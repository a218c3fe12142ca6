#pragma once
// While a photo is shown, the photos before and after it in the grid are
// decoded in the background, so that stepping to one of them (or the slide
// show's next tick) finds its picture ready. A picture is handed out only for
// exactly the bytes it was decoded from: a photo stored anew in between, or
// one whose file went offline, is read and decoded afresh by the caller.
//
// They are decoded one after the other, the next photo first, each on every
// core. At most two pictures are kept (with their JPEG bytes): for a
// 24-megapixel photo about 2 x 72 MB of pixels. A picture dropped while its
// decode still runs is freed when that decode ends; one whose decode has not
// begun is never decoded.

#include "platform/bitmap.h"

#include <QByteArray>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

namespace mv {

class Catalog;

class NeighbourPrefetch {
public:
    explicit NeighbourPrefetch(Catalog &catalog) : catalog_(catalog) {}
    ~NeighbourPrefetch();
    NeighbourPrefetch(const NeighbourPrefetch &) = delete;
    NeighbourPrefetch &operator=(const NeighbourPrefetch &) = delete;

    // Keeps (or starts decoding) the pictures of these photos and drops every
    // other. Reads each photo's record and stored bytes on this thread; a
    // photo that cannot be read (a video, a file offline) is left out.
    void keep(const std::vector<qint64> &ids);

    // The picture decoded from exactly these bytes, waiting for its decode if
    // it still runs; nothing when no kept picture came from them. A decode
    // error comes back as the jpeg::Error the decode threw. The picture is
    // handed over and no longer kept.
    std::optional<Bitmap> take(const QByteArray &bytes);

    // Drops everything kept.
    void clear();
    // Whether a picture of this photo is kept (decoded or decoding).
    bool holds(qint64 id) const;

    struct Slot;

private:
    QByteArray storedBytes(qint64 id) const;

    Catalog &catalog_;
    std::vector<std::shared_ptr<Slot>> slots_;
};

} // namespace mv
