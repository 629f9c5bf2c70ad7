#include "Settings/SettingsPages.h"

#include "Settings/DiagnosticsActions.h"
#include "Settings/DiagnosticsView.h"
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
        {S::diagnostics, F::card16, [](SettingsView &v) { const auto &in = v.inputs(); return new DiagnosticsView(in.store, in.sessions, in.permission, in.preferences.defaults(), DiagnosticsActions::shared()); }},
    };
    // clang-format on
    return pages;
}

} // namespace SettingsPages
