#include "Localization/DateText.h"

#include <QRegularExpression>

namespace DateText {

QString mediumDateShortTime(const QDateTime &when, const QLocale &locale)
{
    // The locale has a short and a long date but no medium one: made from the long one, less its
    // weekday and with the month abbreviated, so the order and punctuation stay the locale's.
    QString date = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*|\\s*[,.]?\\s*d{4}"));
    static const QRegularExpression month(QStringLiteral("M{4}"));
    static const QRegularExpression seconds(QStringLiteral("[:.]ss"));
    date.remove(weekday);
    date.replace(month, QStringLiteral("MMM"));
    // The short time carries no seconds in most locales; taken out where it does.
    QString time = locale.timeFormat(QLocale::ShortFormat);
    time.remove(seconds);
    const QDateTime local = when.toLocalTime();
    return locale.toString(local.date(), date.trimmed()) + QLatin1Char(' ') + locale.toString(local.time(), time);
}

} // namespace DateText
