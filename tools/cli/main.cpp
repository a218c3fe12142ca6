// marvisto-cli [--folder DIR] COMMAND ...
#include "tools/cli/cli.h"

#include "platform/files.h"

#include <QCoreApplication>
#include <QDir>


namespace {

using namespace mv;

void printHelp()
{
    cli::out(QStringLiteral("usage: marvisto-cli [--folder DIR] COMMAND [ARGS...]\n\n"
                            "DIR is the catalogue folder (default: the folder of marvisto-cli when it\n"
                            "holds the templates and is writable, else $XDG_DATA_HOME/Marvisto).\n"
                            "Every command takes --help.\n\nCommands:"));
    for (const auto &c : cli::commands())
        cli::out(QStringLiteral("  %1 %2").arg(QLatin1String(c.name), QLatin1String(c.synopsis)));
}

} // namespace

int main(int argc, char **argv)
{
    cli::keepFreedMemory();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Marvisto"));
    // The program name is dropped; --folder is recognised only as the very first argument, before
    // the command.
    QStringList args = QCoreApplication::arguments().mid(1);
    cli::installBatchUi();
    // What the UI seam was told and no command took: errors of the command.
    auto reportUi = [] {
        // Messages still waiting in the UI seam after a command count as its errors; returning
        // true turns a successful run's exit code into 1.
        const QStringList left = cli::takeUiMessages();
        for (const QString &e : left)
            cli::complain(e);
        return !left.isEmpty();
    };
    try {
        cli::Context context;
        const files::Folders folders = files::programFolders();
        context.folder = folders.catalogue;
        context.dataFolder = folders.data;
        if (!args.isEmpty() && args.first() == QLatin1String("--folder")) {
            if (args.size() < 2)
                throw cli::usage(QStringLiteral("--folder needs a value"));
            // Made absolute with a trailing slash so file names can be appended directly;
            // "--folder cat" run in /home/u gives "/home/u/cat/".
            context.folder = QDir(args.at(1)).absolutePath() + QLatin1Char('/');
            // A program folder of its own keeps its own templates.
            if (files::exists(context.folder + QStringLiteral("FL.mdd")))
                context.dataFolder = context.folder;
            args.remove(0, 2);
        }
        // With no command the help goes out and the exit code is 2; an explicit --help or -h exits
        // 0.
        if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
            printHelp();
            return args.isEmpty() ? 2 : 0;
        }
        const QString name = args.takeFirst();
        for (const auto &c : cli::commands()) {
            if (name != QLatin1String(c.name))
                continue;
            // --help anywhere among the command's arguments shows its help instead of running it.
            if (args.contains(QLatin1String("--help"))) {
                cli::out(QStringLiteral("usage: marvisto-cli [--folder DIR] %1 %2\n\n%3")
                             .arg(QLatin1String(c.name), QLatin1String(c.synopsis), QLatin1String(c.help)));
                return 0;
            }
            int rc = c.run(context, args);
            // Leftover UI messages change only a zero exit code; a failing command keeps its own.
            if (reportUi() && rc == 0)
                rc = 1;
            return rc;
        }
        // Reached only when no registered command has this name.
        throw cli::usage(QStringLiteral("unknown command '%1' (see marvisto-cli --help)").arg(name));
    } catch (const cli::Failure &f) {
        // UI messages are reported before the exception's own text; a Failure brings its own exit
        // code.
        reportUi();
        cli::complain(QString::fromStdString(f.what()));
        return f.exitCode;
    } catch (const std::exception &e) {
        reportUi();
        cli::complain(QString::fromUtf8(e.what()));
        // Any other standard exception exits 1.
        return 1;
    }
}
