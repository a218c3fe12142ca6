// A child for the crash tests: runs one import, copy or move on the catalogue
// of a program folder and tells, line by line and flushed at once, each
// photo the command has finished, so a parent that kills it at any moment
// knows what it was promised.
//   crash_child import FOLDER FILE...   prints: id <tab> file
//   crash_child copy FOLDER DEST_BASE   prints: new id <tab> source id
//   crash_child move FOLDER DEST_BASE   prints: id
#include "catalog/catalog.h"
#include "import/import_pipeline.h"
#include "operations/photo_operations.h"

#include <QCoreApplication>
#include <cstdio>

using namespace mv;

namespace {

void tell(const QString &line)
{
    const QByteArray b = line.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, std::size_t(b.size()), stdout);
    std::fflush(stdout);
}

QString fileOfBase(Catalog &catalog, qint64 base)
{
    db::Query q(&catalog.ADOConnection1, db::CursorType::Static);
    q.setSql(QStringLiteral("select File from Bases where Id=") + QString::number(base));
    q.open();
    return q.text(QStringLiteral("File"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4)
        return 2;
    const QString command = args[1];
    Catalog catalog(args[2]);
    catalog.openAtStartup();
    if (command == QLatin1String("import")) {
        ImportCallbacks callbacks;
        callbacks.recorded = [](qint64 id, const QString &file) { tell(QString::number(id) + QLatin1Char('\t') + file); };
        catalog.QVListB.first();
        ImportPipeline(catalog, callbacks).run(args.mid(3), ImportSource::Files, false);
        return 0;
    }
    const qint64 dest = args[3].toLongLong();
    const QString destFile = fileOfBase(catalog, dest);
    catalog.runCatalogueQuery({});
    std::vector<qint64> ids;
    for (const ThumbEntry &t : catalog.thumbs())
        ids.push_back(t.id);
    PhotoOperations ops(catalog);
    if (command == QLatin1String("copy")) {
        // As copyMarked walks the marked photos, without the question.
        qint64 next = catalog.NextPhotoId();
        for (qint64 id : ids)
            if (ops.CopyOnePhoto(id, next, destFile, dest))
                tell(QString::number(next++) + QLatin1Char('\t') + QString::number(id));
        return 0;
    }
    if (command == QLatin1String("move")) {
        for (qint64 id : ids)
            if (ops.MoveOnePhoto(id, dest, -1, -1, -1, destFile))
                tell(QString::number(id));
        return 0;
    }
    return 2;
}
