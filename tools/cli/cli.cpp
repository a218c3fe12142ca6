#include "tools/cli/cli.h"

#include "catalog/catalog.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/ui.h"

#include <QFileInfo>
#include <cstdio>
#include <malloc.h>

namespace mv::cli {

Context::Context() = default;
Context::~Context() = default;

Catalog &Context::catalog()
{
    if (!catalog_) {
        catalog_ = std::make_unique<Catalog>(folder, dataFolder);
        catalog_->setCameraOrientation(settings::readCameraOrientation());
        catalog_->openAtStartup();
    }
    return *catalog_;
}

const std::vector<Command> &commands()
{
    static const std::vector<Command> all = [] {
        std::vector<Command> v;
        for (auto part : {catalogueCommands(), importCommands(), operationCommands(), printCommands(),
                          maintenanceCommands(), fileCommands(), imageCommands()})
            v.insert(v.end(), part.begin(), part.end());
        return v;
    }();
    return all;
}

int toInt(const QString &text, const char *what)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok)
        throw usage(QStringLiteral("%1 must be a whole number, not '%2'").arg(QLatin1String(what), text));
    return v;
}

int toIntIn(const QString &text, const char *what, int low, int high)
{
    const int v = toInt(text, what);
    if (v < low || v > high)
        throw usage(QStringLiteral("%1 must lie in %2..%3, not %4").arg(QLatin1String(what)).arg(low).arg(high).arg(v));
    return v;
}

double toDouble(const QString &text, const char *what)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        throw usage(QStringLiteral("%1 must be a number, not '%2'").arg(QLatin1String(what), text));
    return v;
}

std::optional<QString> takeOption(QStringList &args, const QString &name)
{
    const int at = args.indexOf(name);
    if (at < 0)
        return std::nullopt;
    if (at + 1 >= args.size())
        throw usage(QStringLiteral("%1 needs a value").arg(name));
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
}

QString needOption(QStringList &args, const QString &name, const char *command, const char *what)
{
    const std::optional<QString> v = takeOption(args, name);
    if (!v || v->isEmpty())
        throw usage(QStringLiteral("%1 needs %2 %3").arg(QLatin1String(command), name, QLatin1String(what)));
    return *v;
}

bool takeFlag(QStringList &args, const QString &name) { return args.removeAll(name) > 0; }

void expectCount(const QStringList &args, int count, const char *what)
{
    if (args.size() != count)
        throw usage(QStringLiteral("expected %1").arg(QLatin1String(what)));
}

void rejectOptions(const QStringList &args)
{
    for (const QString &a : args)
        if (a.startsWith(QLatin1String("--")))
            throw usage(QStringLiteral("unknown option %1").arg(a));
}

void out(const QString &line)
{
    const QByteArray b = line.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, std::size_t(b.size()), stdout);
}

void err(const QString &line)
{
    const QByteArray b = line.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, std::size_t(b.size()), stderr);
}

void complain(const QString &message) { err(QStringLiteral("marvisto-cli: ") + message); }

std::vector<qint64> photoIds(const QStringList &args)
{
    rejectOptions(args);
    if (args.isEmpty())
        throw usage(QStringLiteral("expected ID..."));
    std::vector<qint64> ids;
    for (const QString &a : args)
        ids.push_back(toInt(a, "a photo id"));
    return ids;
}

namespace {

class BatchUi final : public ui::Delegate {
public:
    QStringList errors;
    ui::Answer message(ui::Icon icon, const QString &text, ui::Buttons buttons) override
    {
        if (icon == ui::Icon::Question && buttons == ui::Buttons::OkCancel)
            return ui::Answer::Ok;
        errors << text;
        return ui::Answer::Cancel;
    }
    QStringList chooseFiles(const ui::FileRequest &) override { return {}; }
    bool choosePrinter(QPrinter &) override { return false; }
};

BatchUi &batchUi()
{
    static BatchUi batch;
    return batch;
}

} // namespace

void installBatchUi() { ui::setDelegate(&batchUi()); }

void keepFreedMemory()
{
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

QStringList takeUiMessages() { return std::exchange(batchUi().errors, {}); }

QString BaseFile::describe() const { return QStringLiteral("PhotoBase %1 (%2): %3").arg(id).arg(label, file); }

std::vector<BaseFile> registeredBases(Catalog &catalog)
{
    std::vector<BaseFile> bases;
    db::Query q(&catalog.ADOConnection1, db::CursorType::Static);
    q.setSql(sql::kBases);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        BaseFile b;
        b.id = q.intValue(QStringLiteral("Id"));
        b.label = q.text(QStringLiteral("Label"));
        b.file = q.text(QStringLiteral("File"));
        b.present = files::exists(b.file);
        b.readOnly = q.boolValue(QStringLiteral("ReadOnly")) || (b.present && !QFileInfo(b.file).isWritable());
        bases.push_back(b);
    }
    return bases;
}

const BaseFile *findBase(const std::vector<BaseFile> &bases, qint64 id)
{
    for (const BaseFile &b : bases)
        if (b.id == id)
            return &b;
    return nullptr;
}

QString missingDisc(const BaseFile &base) { return Catalog::discPrompt(base.label, base.file); }

qint64 rowCount(db::Connection &connection, const QString &table)
{
    db::Query q(&connection, db::CursorType::Static);
    q.setSql(QStringLiteral("select count(*) from ") + table);
    q.open();
    return q.value(0).toLongLong();
}

qint64 fileSize(const QString &path) { return QFileInfo(path).size(); }

} // namespace mv::cli
