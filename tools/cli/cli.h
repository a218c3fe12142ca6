#pragma once
// marvisto-cli: the catalogue from scripts and machines without a display.
// Each command is an entry in one table (name, synopsis, help, handler), so
// batch commands can be added beside the others without reshaping anything.
// The commands do what the program's own commands do, through the same
// libraries; no widget code is linked.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace mv {
class Catalog;
}

namespace mv::db {
class Connection;
}

namespace mv::cli {

// A failure reported on stderr as "marvisto-cli: message"; exit code 1, or 2
// for a command line that cannot be understood.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString &message, int code = 1) : std::runtime_error(message.toStdString()), exitCode(code) {}
    int exitCode;
};
inline Failure usage(const QString &message) { return Failure(message, 2); }

struct Context {
    QString folder;     // the catalogue folder, with a trailing separator
    QString dataFolder; // where the templates are read; folder itself when empty
    // The catalogue opened as the program's first start opens it.
    Catalog &catalog();
    Context();
    ~Context();

private:
    std::unique_ptr<Catalog> catalog_;
};

struct Command {
    const char *name;
    const char *synopsis; // after the command name
    const char *help;
    std::function<int(Context &, QStringList args)> run;
};

// Every command, in the order --help lists them.
const std::vector<Command> &commands();

// Argument helpers: all throw usage errors naming what is wrong.
int toInt(const QString &text, const char *what);
int toIntIn(const QString &text, const char *what, int low, int high);
double toDouble(const QString &text, const char *what);
// Takes "--name VALUE" out of args; empty when absent.
std::optional<QString> takeOption(QStringList &args, const QString &name);
// Takes "--name VALUE" out of args; a usage error "COMMAND needs --name WHAT"
// when it is absent or empty.
QString needOption(QStringList &args, const QString &name, const char *command, const char *what);
bool takeFlag(QStringList &args, const QString &name);
void expectCount(const QStringList &args, int count, const char *what);
void rejectOptions(const QStringList &args);

void out(const QString &line); // a line on stdout
void err(const QString &line); // a line on stderr
void complain(const QString &message); // an error line on stderr: "marvisto-cli: message"

// Photo ids as given on the command line, in order (at least one).
std::vector<qint64> photoIds(const QStringList &args);

// Answers the UI seam without a person: the command itself is the user's OK
// to its questions; refusals and the prompt for a missing disc are kept as
// errors until taken.
void installBatchUi();
// Batch commands take one photo of several megabytes after another: the freed
// heap is kept for the next one instead of being returned to the system and
// faulted in again page by page.
void keepFreedMemory();
QStringList takeUiMessages();

// A registered PhotoBase file as the tool reports it.
struct BaseFile {
    qint64 id = 0;
    QString label;
    QString file;
    bool readOnly = false; // marked read-only, or the file refuses writing
    bool present = false;
    QString describe() const; // "PhotoBase ID (LABEL): FILE"
};
std::vector<BaseFile> registeredBases(Catalog &catalog);
// The base of one id among them; nullptr when not registered.
const BaseFile *findBase(const std::vector<BaseFile> &bases, qint64 id);
// The program's own words for a missing disc, naming the label and the file.
QString missingDisc(const BaseFile &base);
// Rows of a table, and the file size in bytes.
qint64 rowCount(db::Connection &connection, const QString &table);
qint64 fileSize(const QString &path);

// Registration from the command files.
std::vector<Command> catalogueCommands();
std::vector<Command> fileCommands();
std::vector<Command> imageCommands();
std::vector<Command> importCommands();
std::vector<Command> operationCommands();
std::vector<Command> printCommands();
std::vector<Command> maintenanceCommands();

} // namespace mv::cli
