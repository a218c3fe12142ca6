/*
 * Builds the summary a batch shows at its end: every skip is counted, but only the first kListed
 * reasons are kept as lines.
 */
#include "platform/batch.h"

#include "platform/ui.h"

namespace mv {

void BatchReport::skip(const QString &what, const QString &why)
{
    ++skipped_;
    if (lines_.size() < kListed)
        lines_ << what + QStringLiteral(": ") + why;
}

QString BatchReport::text(const QString &verb) const
{
    QString out = verb + QLatin1Char(' ') + QString::number(done_) + QStringLiteral(" photo(s). Skipped ") +
                  QString::number(skipped_) + QLatin1Char(':');
    for (const QString &line : lines_)
        out += QLatin1Char('\n') + line;
    // With 25 skips, 20 lines are listed and then "... and 5 more." follows.
    if (skipped_ > lines_.size())
        out += QStringLiteral("\n... and %1 more.").arg(skipped_ - lines_.size());
    return out;
}

void BatchReport::showIfSkipped(const QString &verb) const
{
    if (skipped_ > 0)
        ui::information(text(verb));
}

} // namespace mv
