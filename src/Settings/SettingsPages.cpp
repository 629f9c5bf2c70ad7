#include "Settings/SettingsPages.h"

#include "Settings/SettingsView.h"

namespace SettingsPages {

const QList<SettingsPage> &table()
{
    using S [[maybe_unused]] = SettingsSection;
    using F [[maybe_unused]] = SettingsPageFrame;
    // One line per page, in sidebar order; a section without a line shows only its title.
    // clang-format off
    static const QList<SettingsPage> pages = {
    };
    // clang-format on
    return pages;
}

} // namespace SettingsPages
