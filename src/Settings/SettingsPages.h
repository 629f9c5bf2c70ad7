#pragma once

#include "Settings/MainNavigation.h"

#include <QList>

#include <functional>

class QWidget;
class SettingsView;

// How the settings page frames a section's page.
enum class SettingsPageFrame {
    none,
    card12, // in a card with 12 pt padding
    card16, // in a card with 16 pt padding
    workspacesCard, // a note above the page, the page alone in a card with 12 pt padding
};

// One section's page: how to make it from the settings view (its inputs, the shared desktop
// tiling state and the Shortcuts seed) and how to frame it.
struct SettingsPage
{
    SettingsSection section;
    SettingsPageFrame frame;
    std::function<QWidget *(SettingsView &view)> make;
};

namespace SettingsPages {

// The pages that exist; a section without one shows only its title.
const QList<SettingsPage> &table();

} // namespace SettingsPages
