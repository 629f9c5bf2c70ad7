/*
 * Keeps one table of the settings sections and answers every question about a section from it. The
 * SettingsSections functions search or list its rows, and SettingsPages::table() takes the page
 * factories from the same rows. A page is built only when its factory is called with a
 * SettingsView, whose inputs supply what the page works on. The order of the rows is also the
 * order of allCases() and table().
 */
#include "Settings/SettingsPages.h"

#include "Hotkeys/ShortcutsView.h"
#include "Localization/L10n.h"
#include "Settings/AppRulesView.h"
#include "Settings/AppearancePane.h"
#include "Settings/DiagnosticsActions.h"
#include "Settings/DiagnosticsView.h"
#include "Settings/GeneralPane.h"
#include "Settings/PermissionsPane.h"
#include "Settings/Preferences.h"
#include "Settings/ProfilesView.h"
#include "Settings/SessionsView.h"
#include "Settings/SettingsView.h"
#include "Settings/SpacesView.h"

namespace {

struct SectionRow
{
    SettingsSection section;
    // The key that rawValue() returns and fromRawValue() looks for. It must be unique, since the
    // first match wins, and plain Latin-1. It is independent of the title: the section titled
    // "Workspaces" has the key "spaces", so a title can change without touching the key.
    const char *raw;
    const char *title; // English; looked up at each use
    Symbol symbol;
    // Returns a new page made without a parent, so the caller has to take ownership of it.
    std::function<QWidget *(SettingsView &view)> make;
};

// One row per section, in sidebar order.
const QList<SectionRow> &sectionTable()
{
    using S [[maybe_unused]] = SettingsSection;
    using Y [[maybe_unused]] = Symbol;
    // clang-format off
    static const QList<SectionRow> rows = {
        {S::general, "general", "General", Y::GearshapeFill, [](SettingsView &v) { return new GeneralPane(v.inputs().preferences, v.nativeTiling()); }},
        {S::appearance, "appearance", "Appearance", Y::PaintpaletteFill, [](SettingsView &v) { return new AppearancePane(v.inputs().preferences); }},
        {S::shortcuts, "shortcuts", "Shortcuts", Y::CommandSquareFill, [](SettingsView &v) { const auto &in = v.inputs(); auto *page = new ShortcutsView(in.hotkeys, in.store, in.sessions, in.preferences.defaults(), in.keyboardLayout, v.shortcutsSeed()); QObject::connect(&v, &SettingsView::shortcutsSeedChanged, page, &ShortcutsView::setSeedQuery); return page; }},
        {S::apps, "apps", "Apps", Y::SquareGrid2x2Fill, [](SettingsView &v) { const auto &in = v.inputs(); return new AppRulesView(in.store, in.displayManager, in.windows, in.appIds); }},
        {S::profiles, "profiles", "Profiles", Y::RectangleOnRectangleAngledFill, [](SettingsView &v) { const auto &in = v.inputs(); return new ProfilesView(in.store, in.displayManager, in.preferences, in.sessions); }},
        {S::spaces, "spaces", "Workspaces", Y::SquaresBelowRectangle, [](SettingsView &v) { const auto &in = v.inputs(); return new SpacesView(in.store, in.displayManager, in.preferences, in.spaceTracker); }},
        {S::sessions, "sessions", "Scenes", Y::RectangleStackFill, [](SettingsView &v) { const auto &in = v.inputs(); return new SessionsView(in.sessions, in.onCaptureSession, in.onRestoreSession); }},
        {S::permissions, "permissions", "Permissions", Y::LockShieldFill, [](SettingsView &v) { return new PermissionsPane(v.inputs().permission); }},
        {S::diagnostics, "diagnostics", "Diagnostics", Y::Stethoscope, [](SettingsView &v) { const auto &in = v.inputs(); return new DiagnosticsView(in.store, in.sessions, in.permission, in.preferences.defaults(), DiagnosticsActions::shared()); }},
    };
    // clang-format on
    return rows;
}

// The result points into the static table, which is not modified after it is built, so it stays
// valid. A value without a row gives null, and callers turn that into an empty string or a default
// symbol.
const SectionRow *rowOf(SettingsSection section)
{
    for (const SectionRow &row : sectionTable()) {
        if (row.section == section)
            return &row;
    }
    return nullptr;
}

} // namespace

namespace SettingsSections {

QList<SettingsSection> allCases()
{
    QList<SettingsSection> cases;
    for (const SectionRow &row : sectionTable())
        cases << row.section;
    return cases;
}

QString rawValue(SettingsSection section)
{
    const SectionRow *row = rowOf(section);
    return row ? QString::fromLatin1(row->raw) : QString();
}

std::optional<SettingsSection> fromRawValue(const QString &raw)
{
    for (const SectionRow &row : sectionTable()) {
        // The comparison is case-sensitive: "general" gives a section, "General" gives none.
        if (raw == QLatin1String(row.raw))
            return row.section;
    }
    return std::nullopt;
}

QString title(SettingsSection section)
{
    const SectionRow *row = rowOf(section);
    return row ? L10n::text(row->title) : QString();
}

Symbol symbol(SettingsSection section)
{
    const SectionRow *row = rowOf(section);
    return row ? row->symbol : Symbol::GearshapeFill;
}

} // namespace SettingsSections

namespace SettingsPages {

const QList<SettingsPage> &table()
{
    // The lambda runs once, at the first call, and the list is kept from then on, so callers may
    // hold on to the reference.
    static const QList<SettingsPage> pages = [] {
        QList<SettingsPage> made;
        for (const SectionRow &row : sectionTable()) {
            // Calling an empty std::function throws, so a row without a factory is left out and
            // callers can invoke make on any entry.
            if (row.make)
                made.append(SettingsPage{row.section, row.make});
        }
        return made;
    }();
    return pages;
}

} // namespace SettingsPages
