/*
 * Answers a typed query from two tables, one written out for the settings and one generated from
 * the hotkey actions. results() splits the query into words, tests the settings entries and then
 * the shortcuts, and returns copies of the hits in that order. Both tables are function-local
 * statics built on first use, so their titles keep the language of that moment, while matches()
 * looks up the section title afresh each time.
 */
#include "Settings/SettingsSearch.h"

#include "Hotkeys/HotkeyAction.h"
#include "Localization/L10n.h"
#include "Settings/SettingsPages.h"

namespace {

// Limits the shortcut hits only; hits among the settings are not counted against it.
constexpr int maxShortcutHits = 6;

SettingsSearchEntry entry(
    const char *id, const char *title, SettingsSection section, QStringList keywords, bool anchored = true)
{
    SettingsSearchEntry made;
    made.id = QString::fromLatin1(id);
    made.title = L10n::text(title);
    made.section = section;
    made.keywords = std::move(keywords);
    // The id doubles as the anchor, so it has to equal the id the control was marked with through
    // SettingAnchor::mark(), "zoneGap" for example. Entries that pass false lead to their page as
    // a whole.
    if (anchored)
        made.anchor = made.id;
    return made;
}

QList<SettingsSearchEntry> buildEntries()
{
    using S = SettingsSection;
    // matches() searches the titles as well, so keywords are mainly for words a title lacks:
    // "spacing" finds both "Zone gap" and "Screen margin" through their keywords alone.
    return {
        entry("launchAtLogin", "Launch at login", S::general, {"startup", "login", "boot", "start"}),
        entry("snapModifier", "Snap modifier", S::general, {"shift", "key", "drag", "hold", "modifier"}),
        entry("spanModifier", "Span modifier", S::general, {"control", "combine", "multiple", "zones", "modifier"}),
        entry("edgeSnap", "Snap to screen edges", S::general, {"edge", "corner", "half", "quarter", "drag"}),
        entry("nativeTiling", "Desktop Window Tiling", S::general,
            {"tile", "tiling", "conflict", "native", "gnome", "edge"}),
        entry("holdToPreview", "Show zones while holding the snap key", S::general,
            {"preview", "hold", "overlay", "peek"}),
        entry("holdDelay", "Preview delay", S::general, {"delay", "hold", "timing"}),
        entry("resizeHandles", "Resize handles between windows", S::general,
            {"seam", "resize", "handle", "split", "neighbor"}),
        entry("theme", "Appearance", S::appearance, {"theme", "dark", "light", "mode"}),
        entry("accent", "Accent color", S::appearance, {"color", "colour", "tint", "accent"}),
        entry("zoneNumbers", "Show zone numbers", S::appearance, {"numbers", "overlay", "labels"}),
        entry("overlayOpacity", "Overlay opacity", S::appearance, {"opacity", "transparency", "overlay"}),
        entry("zoneGap", "Zone gap", S::appearance, {"gap", "spacing", "padding", "gutter"}),
        entry("screenMargin", "Screen margin", S::appearance, {"margin", "padding", "edge", "spacing"}),
        entry("animateSnaps", "Animate snaps", S::appearance, {"animation", "motion", "reduce motion"}),
        entry("focusDim", "Focus Mode dimming", S::appearance, {"focus", "dim", "darken", "spotlight"}),
        entry("shortcuts", "Keyboard shortcuts", S::shortcuts, {"hotkey", "keys", "chord", "keyboard"}, false),
        entry("apps", "App rules", S::apps, {"app", "rule", "ignore", "exclude", "auto-place", "pin"}, false),
        entry("profiles", "Display Profiles", S::profiles, {"display", "monitor", "screen", "profile", "external"},
            false),
        entry("spaces", "Layouts per Workspace", S::spaces, {"space", "workspace", "desktop", "virtual"}, false),
        entry("sessions", "Scenes", S::sessions, {"session", "save", "restore", "workspace", "arrangement"}, false),
        entry("accessibility", "Window manager", S::permissions,
            {"permission", "ax", "trusted", "grant", "window manager", "ewmh"}),
        entry("diagnostics", "Export diagnostics", S::diagnostics,
            {"logs", "bug", "report", "log", "support", "version", "update"}, false),
    };
}

QList<SettingsSearchEntry> buildShortcutEntries()
{
    QList<SettingsSearchEntry> made;
    for (const HotkeyAction &action : HotkeyAction::allCases()) {
        SettingsSearchEntry shortcut;
        // The prefix keeps these ids apart from those of the settings entries, such as
        // "shortcuts".
        shortcut.id = QStringLiteral("shortcut.") + action.rawKey();
        shortcut.title = action.title();
        shortcut.section = SettingsSection::shortcuts;
        shortcut.keywords = {action.groupTitle(), QStringLiteral("shortcut"), QStringLiteral("hotkey")};
        // No anchor is set for a shortcut. Its title serves as the filter text that narrows the
        // Shortcuts page to it.
        shortcut.shortcutQuery = shortcut.title;
        made << shortcut;
    }
    return made;
}

const QList<SettingsSearchEntry> &shortcutEntries()
{
    static const QList<SettingsSearchEntry> table = buildShortcutEntries();
    return table;
}

// Splits by hand so that runs of white space give no empty words. "  Zone   gap" skips the leading
// spaces, stores "zone" at the first space after it, ignores the next two and yields {"zone",
// "gap"}.
QStringList tokens(const QString &query)
{
    QStringList words;
    QString word;
    for (const QChar c : query.toLower()) {
        if (c.isSpace()) {
            // std::exchange() moves the finished word out and leaves an empty one to collect the
            // next.
            if (!word.isEmpty())
                words << std::exchange(word, QString());
        } else {
            word += c;
        }
    }
    // The last word usually has no white space after it to end it, so it is added here.
    if (!word.isEmpty())
        words << word;
    return words;
}

// Tests for substrings, not whole words, so results appear while a word is still being typed:
// "tin" already finds "Accent color" through "tint". The words may come in any order and from
// different fields. An empty word list would match every entry, which is why results() returns
// before getting here.
bool matches(const SettingsSearchEntry &entry, const QStringList &words)
{
    // Built at each call so that the section title follows the current language.
    const QString haystack = (QStringList{entry.title, SettingsSections::title(entry.section)} + entry.keywords)
                                 .join(QLatin1Char(' '))
                                 .toLower();
    // A word holds no white space and the fields are joined with spaces, so a match cannot run
    // across two fields. A keyword of two words, such as "reduce motion", is found by each of its
    // words separately.
    for (const QString &word : words) {
        if (!haystack.contains(word))
            return false;
    }
    return true;
}

} // namespace

namespace SettingsSearch {

const QList<SettingsSearchEntry> &entries()
{
    static const QList<SettingsSearchEntry> table = buildEntries();
    return table;
}

QList<SettingsSearchEntry> results(const QString &query)
{
    const QStringList words = tokens(query);
    if (words.isEmpty())
        return {};
    QList<SettingsSearchEntry> hits;
    for (const SettingsSearchEntry &candidate : entries()) {
        if (matches(candidate, words))
            hits << candidate;
    }
    int shortcutHits = 0;
    for (const SettingsSearchEntry &candidate : shortcutEntries()) {
        // Checked before the next entry is tested, so the sixth hit is still added and the loop
        // ends at the following entry. The shortcuts kept are therefore the first six matches in
        // the order of HotkeyAction::allCases(), not the closest ones.
        if (shortcutHits == maxShortcutHits)
            break;
        if (matches(candidate, words)) {
            hits << candidate;
            ++shortcutHits;
        }
    }
    return hits;
}

} // namespace SettingsSearch
