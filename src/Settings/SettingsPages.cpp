#include "Settings/SettingsPages.h"

#include "Hotkeys/ShortcutsView.h"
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

namespace SettingsPages {

const QList<SettingsPage> &table()
{
    using S [[maybe_unused]] = SettingsSection;
    using F [[maybe_unused]] = SettingsPageFrame;
    // One line per page, in sidebar order; a section without a line shows only its title.
    // clang-format off
    static const QList<SettingsPage> pages = {
        {S::general, F::none, [](SettingsView &v) { return new GeneralPane(v.inputs().preferences, v.nativeTiling()); }},
        {S::appearance, F::none, [](SettingsView &v) { return new AppearancePane(v.inputs().preferences); }},
        {S::shortcuts, F::none, [](SettingsView &v) { const auto &in = v.inputs(); auto *page = new ShortcutsView(in.hotkeys, in.store, in.sessions, in.preferences.defaults(), v.shortcutsSeed()); QObject::connect(&v, &SettingsView::shortcutsSeedChanged, page, &ShortcutsView::setSeedQuery); return page; }},
        {S::apps, F::card12, [](SettingsView &v) { const auto &in = v.inputs(); return new AppRulesView(in.store, in.displayManager); }},
        {S::profiles, F::card12, [](SettingsView &v) { const auto &in = v.inputs(); return new ProfilesView(in.store, in.displayManager, in.preferences, in.sessions); }},
        {S::spaces, F::workspacesCard, [](SettingsView &v) { const auto &in = v.inputs(); return new SpacesView(in.store, in.displayManager, in.preferences, in.spaceTracker); }},
        {S::sessions, F::card12, [](SettingsView &v) { const auto &in = v.inputs(); return new SessionsView(in.sessions, in.onCaptureSession, in.onRestoreSession); }},
        {S::permissions, F::none, [](SettingsView &v) { return new PermissionsPane(v.inputs().permission); }},
        {S::diagnostics, F::card16, [](SettingsView &v) { const auto &in = v.inputs(); return new DiagnosticsView(in.store, in.sessions, in.permission, in.preferences.defaults(), DiagnosticsActions::shared()); }},
    };
    // clang-format on
    return pages;
}

} // namespace SettingsPages
