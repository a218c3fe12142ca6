/*
 * Shared plumbing for the command-line tool: a catalogue opened lazily per Context, the combined
 * command table, argument parsers that throw usage Failures (exit code 2), and raw UTF-8 line
 * output. Handlers strip their options with takeOption and takeFlag, then check what is left with
 * rejectOptions and expectCount. Only then do they open the catalogue through Context::catalog(),
 * if they need it at all.
 */
#include "tools/cli/cli.h"

#include "catalog/catalog.h"
#include "platform/settings.h"

#include <cstdio>

namespace mv::cli {

Context::Context() = default;
Context::~Context() = default;

// The catalogue is built on the first call and kept for the Context's lifetime, so a command that
// never calls this never opens the catalogue files. The camera orientation setting is applied
// before openAtStartup.
Catalog &Context::catalog()
{
    if (!catalog_) {
        catalog_ = std::make_unique<Catalog>(folder);
        catalog_->setCameraOrientation(settings::readCameraOrientation());
        catalog_->openAtStartup();
    }
    return *catalog_;
}

const std::vector<Command> &commands()
{
    // The table is built once on first use. It joins only these four groups, in this order.
    static const std::vector<Command> all = [] {
        std::vector<Command> v;
        for (auto part : {catalogueCommands(), importCommands(), fileCommands(), imageCommands()})
            v.insert(v.end(), part.begin(), part.end());
        return v;
    }();
    return all;
}

// QString::toInt rejects fractions, non-numeric text and values outside int, so "3.5" or "abc"
// gives a usage error naming what.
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

// Only the first occurrence is taken. A repeated option stays in args and is then reported as
// unknown by rejectOptions. The value is the next word, whatever it is, so "--album --theme" takes
// "--theme" as the value.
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

// removeAll drops every occurrence, so a repeated flag is accepted.
bool takeFlag(QStringList &args, const QString &name) { return args.removeAll(name) > 0; }

void expectCount(const QStringList &args, int count, const char *what)
{
    if (args.size() != count)
        throw usage(QStringLiteral("expected %1").arg(QLatin1String(what)));
}

// This runs after the known options are taken. Any remaining word starting with "--" fails,
// including a positional argument spelled that way.
void rejectOptions(const QStringList &args)
{
    for (const QString &a : args)
        if (a.startsWith(QLatin1String("--")))
            throw usage(QStringLiteral("unknown option %1").arg(a));
}

void out(const QString &line)
{
    // The bytes are written as UTF-8 with fwrite, so no locale conversion applies, and nothing is
    // flushed here.
    const QByteArray b = line.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, std::size_t(b.size()), stdout);
}

void err(const QString &line)
{
    const QByteArray b = line.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, std::size_t(b.size()), stderr);
}

} // namespace mv::cli
