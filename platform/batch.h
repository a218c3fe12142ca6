#pragma once
// What every batch command (delete, copy, move, export, import) shares at its
// end and on its way: the count of photos done, the photos it had to leave
// out and why, and errors that say which photo and file they concern.

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <stdexcept>

namespace mv {

class BatchReport {
public:
    void done() { ++done_; }
    // `what` names the photo (its id or its file), `why` the reason.
    void skip(const QString &what, const QString &why);
    int doneCount() const { return done_; }
    int skippedCount() const { return skipped_; }
    // "<verb> 3 photo(s). Skipped 2:" and one line per skipped photo, the
    // first 20 of them and a count of the rest.
    QString text(const QString &verb) const;
    // Shows text() in an information box when something was skipped.
    void showIfSkipped(const QString &verb) const;

private:
    static constexpr int kListed = 20;
    int done_ = 0;
    int skipped_ = 0;
    QStringList lines_;
};

// An error with a line before the original text saying what was being done.
class ContextError : public std::runtime_error {
public:
    explicit ContextError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// Runs `step`; an error it throws is thrown on as a ContextError whose text
// is context() on its own line, then the error's own text word for word.
// context() runs only on failure, so it may look things up.
template <class F>
decltype(auto) inContext(const std::function<QString()> &context, F &&step)
{
    try {
        return step();
    } catch (const std::exception &e) {
        QString where;
        try {
            where = context();
        } catch (...) {
            // The original error matters more than its description.
        }
        throw ContextError(where.isEmpty() ? QString::fromUtf8(e.what()) : where + QLatin1Char('\n') + QString::fromUtf8(e.what()));
    }
}

} // namespace mv
