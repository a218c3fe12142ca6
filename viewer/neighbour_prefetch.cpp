#include "viewer/neighbour_prefetch.h"

#include "catalog/catalog.h"
#include "catalog/statements.h"
#include "platform/database.h"
#include "platform/jpeg.h"
#include "platform/jpeg_bands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace mv {

// Shared between the viewer and the decoding thread, so dropping a slot never
// waits for its decode.
struct NeighbourPrefetch::Slot {
    qint64 id = 0;
    QByteArray bytes;
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    Bitmap picture;
    std::exception_ptr error;
    std::atomic<bool> dropped{false}; // a decode not yet begun is then left out
};

namespace {

void drop(const std::vector<std::shared_ptr<NeighbourPrefetch::Slot>> &gone)
{
    for (const auto &s : gone)
        s->dropped = true;
}

} // namespace

NeighbourPrefetch::~NeighbourPrefetch() { drop(slots_); }

QByteArray NeighbourPrefetch::storedBytes(qint64 id) const
{
    db::Query record(&catalog_.ADOConnection1, db::CursorType::Static);
    record.setSql(sql::recordWithFile(id));
    record.open();
    if (record.eof() || record.boolValue(QStringLiteral("Video")))
        return {};
    db::Connection base(db::connectionText(record.text(QStringLiteral("File"))));
    base.open(); // throws for a file that is offline
    db::Query photo(&base, db::CursorType::Static);
    photo.setSql(sql::photo(id));
    photo.open();
    return photo.eof() ? QByteArray() : photo.longBytes(QStringLiteral("Photo"));
}

void NeighbourPrefetch::keep(const std::vector<qint64> &ids)
{
    std::vector<std::shared_ptr<Slot>> kept;
    // The photos are decoded one after the other, in the order asked (the
    // next one first), each on every core: a step soon after a photo opened
    // then waits for half a decode at most, where two decodes side by side,
    // a core each, made it wait for a whole one.
    std::shared_ptr<Slot> before;
    for (qint64 id : ids) {
        std::shared_ptr<Slot> slot;
        for (const auto &s : slots_)
            if (s->id == id)
                slot = s;
        // A kept picture is checked against the stored bytes when it is taken,
        // so it need not be read again here.
        if (!slot) {
            QByteArray bytes;
            try {
                bytes = storedBytes(id);
            } catch (const std::exception &) {
                continue; // stepping there reads it and reports as it always did
            }
            if (bytes.isEmpty())
                continue;
            slot = std::make_shared<Slot>();
            slot->id = id;
            slot->bytes = bytes;
            std::thread([slot, before]() mutable {
                if (before) {
                    std::unique_lock<std::mutex> lock(before->mutex);
                    before->ready.wait(lock, [&] { return before->done; });
                }
                before.reset(); // a picture dropped meanwhile is not held on to
                Bitmap picture;
                std::exception_ptr error;
                if (!slot->dropped) {
                    try {
                        picture = jpeg::decodeInBands(slot->bytes);
                    } catch (...) {
                        error = std::current_exception();
                    }
                }
                const std::lock_guard<std::mutex> lock(slot->mutex);
                slot->picture = std::move(picture);
                slot->error = error;
                slot->done = true;
                slot->ready.notify_all();
            }).detach();
        }
        kept.push_back(slot);
        before = slot;
    }
    for (const auto &s : slots_)
        if (std::find(kept.begin(), kept.end(), s) == kept.end())
            s->dropped = true;
    slots_ = std::move(kept);
}

std::optional<Bitmap> NeighbourPrefetch::take(const QByteArray &bytes)
{
    for (auto it = slots_.begin(); it != slots_.end(); ++it) {
        const std::shared_ptr<Slot> slot = *it;
        if (slot->bytes != bytes)
            continue;
        slots_.erase(it);
        std::unique_lock<std::mutex> lock(slot->mutex);
        slot->ready.wait(lock, [&] { return slot->done; });
        if (slot->error)
            std::rethrow_exception(slot->error);
        return std::move(slot->picture);
    }
    return std::nullopt;
}

void NeighbourPrefetch::clear()
{
    drop(slots_);
    slots_.clear();
}

bool NeighbourPrefetch::holds(qint64 id) const
{
    for (const auto &s : slots_)
        if (s->id == id)
            return true;
    return false;
}

} // namespace mv
