#include "Settings/SettingsPages.h"

#include "Settings/AppearancePane.h"
#include "Settings/DiagnosticsActions.h"
#include "Settings/DiagnosticsView.h"
#include "Settings/GeneralPane.h"
#include "Settings/PermissionsPane.h"
#include "Settings/Preferences.h"
#include "Settings/SettingsView.h"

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
        {S::permissions, F::none, [](SettingsView &v) { return new PermissionsPane(v.inputs().permission); }},
        {S::diagnostics, F::card16, [](SettingsView &v) { const auto &in = v.inputs(); return new DiagnosticsView(in.store, in.sessions, in.permission, in.preferences.defaults(), DiagnosticsActions::shared()); }},
    };
    // clang-format on
    return pages;
}

} // namespace SettingsPages
