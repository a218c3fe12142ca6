// The import of one file into a temporary catalogue, as the import dialog
// and the batch tool run it. Whatever the file holds, the import either
// records the photo whole (its bytes unchanged, the thumbnail the row-skipping
// decode makes) or fails with an error, and never leaves an entry without its
// image.
#include "fuzz/fuzz_support.h"
#include "catalog/catalog.h"
#include "import/import_pipeline.h"
#include "import/thumbnail.h"
#include "platform/ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>

using namespace mv;

namespace {

// Nobody to ask: questions are answered Cancel; error boxes are counted,
// since a refused file ends the import with one and nothing recorded.
class SilentUi final : public ui::Delegate {
public:
    int errors = 0;
    ui::Answer message(ui::Icon icon, const QString &, ui::Buttons) override
    {
        errors += icon == ui::Icon::Error;
        return ui::Answer::Cancel;
    }
    QStringList chooseFiles(const ui::FileRequest &) override { return {}; }
    bool choosePrinter(QPrinter &) override { return false; }
};

struct Setup {
    QTemporaryDir folder;
    SilentUi silent;
    std::unique_ptr<Catalog> catalog;
    QString photo;

    Setup()
    {
        const QString program = folder.path() + QLatin1Char('/');
        for (const char *name : {"FL.mdd", "FB.mdd"})
            if (!QFile::copy(QStringLiteral(MARVISTO_TEMPLATE_DIR "/") + QLatin1String(name), program + QLatin1String(name)))
                fuzz::fail("the catalogue templates are built (target marvisto_templates)");
        ui::setDelegate(&silent);
        catalog = std::make_unique<Catalog>(program);
        catalog->openAtStartup();
        photo = program + QStringLiteral("input.jpg");
    }
};

Setup *setup = nullptr;

std::map<qint64, QByteArray> column(db::Connection &connection, const char *sql, const char *key, const char *value)
{
    db::Query q(&connection, db::CursorType::Static);
    q.setSql(QLatin1String(sql));
    q.open();
    std::map<qint64, QByteArray> out;
    for (q.first(); !q.eof(); q.next())
        out[q.intValue(QLatin1String(key))] = q.bytes(QLatin1String(value));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static Setup s;
    setup = &s;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    if (fuzz::tooLargeToDecode(bytes))
        return 0;
    {
        QFile f(setup->photo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            fuzz::fail("the input file can be written");
    }
    Catalog &catalog = *setup->catalog;
    std::vector<qint64> recorded;
    ImportCallbacks callbacks;
    callbacks.recorded = [&](qint64 id, const QString &) { recorded.push_back(id); };
    ImportPipeline pipeline(catalog, callbacks);
    pipeline.setPrefetch(0);
    bool failed = false;
    setup->silent.errors = 0;
    try {
        pipeline.run({setup->photo}, ImportSource::Files, false);
    } catch (const std::exception &) {
        failed = true;
    }

    const auto thumbnails = column(catalog.ADOConnection1, "select id, SmallPhoto from ListPhoto", "id", "SmallPhoto");
    const auto images = column(catalog.ADOConnection2, "select Id, Photo from Photos", "Id", "Photo");
    for (const auto &entry : thumbnails)
        fuzz::check(images.count(entry.first) == 1, "no entry without its image");
    const bool refused = !failed && setup->silent.errors > 0;
    fuzz::check((failed || refused) == recorded.empty(), "an import either records the photo, or fails or refuses it with a message");
    if (!failed && !refused) {
        fuzz::check(recorded.size() == 1 && thumbnails.size() == 1, "one file makes one entry");
        const qint64 id = recorded.front();
        fuzz::check(thumbnails.count(id) == 1 && images.count(id) == 1, "the recorded id names the entry");
        fuzz::check(images.at(id) == bytes, "the image is stored unchanged");
        fuzz::check(thumbnails.at(id) == MakePhotoThumbnail(bytes, catalog.cameraOrientation()),
                    "the thumbnail is the one of the rule");
    }

    // Each input starts from an empty catalogue, so a failure is about that input alone.
    catalog.ADOConnection1.execute(QStringLiteral("delete from ListPhoto"));
    catalog.ADOConnection2.execute(QStringLiteral("delete from Photos"));
    return 0;
}
