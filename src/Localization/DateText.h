#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Dates and times as the program shows them wherever it names a moment (a scene's proposed name,
// when a scene was saved): one style everywhere, in the user's locale.
namespace DateText {

// A medium date (abbreviated month, no weekday) and a short time: "Dec 6, 2026 9:05 AM" in
// American English, "6 Dec 2026 09:05" in British English. Shown in local time.
QString mediumDateShortTime(const QDateTime &when, const QLocale &locale = QLocale());

} // namespace DateText
