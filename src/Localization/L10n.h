#pragma once

#include <QString>

class QTranslator;

// Localised text lookup. Every text the program looks up itself is keyed by its English wording
// (or by an explicit dotted key with the English text as its default), in the one context
// "Paneloom". Texts with inserted values are looked up with Qt's %1, %2 placeholders and the
// values are inserted after the lookup.
namespace L10n {

inline constexpr const char *context = "Paneloom";

// Where the string tables were found: the bundle's translations folder, the
// "Paneloom_Paneloom.bundle" folder beside the executable, or empty (English only).
// Found on first use and never replaced.
QString resourceBundle();

// The translation for `english` in the user's locale, else `english` itself.
QString text(const char *english);
QString text(const QString &english);
// The translation stored under `key`, else `englishDefault`.
QString text(const char *key, const char *englishDefault);

// A text with a count: the table's numerus form for `n` of the entry keyed by `englishPlural`
// (Qt's %n), else English: `englishSingular` for one, `englishPlural` otherwise. Both English
// forms hold %n where the number goes.
QString plural(const char *englishSingular, const char *englishPlural, qint64 n);

// Tests and the bundle check may point the lookup at another folder before first use.
void setSearchRootForTesting(const QString &applicationDir);

} // namespace L10n
