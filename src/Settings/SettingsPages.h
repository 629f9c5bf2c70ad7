#pragma once

#include "Settings/MainNavigation.h"
#include "Settings/Symbols.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class SettingsView;

// One section's page: how to make it from the settings view (its inputs, the shared desktop
// tiling state and the Shortcuts seed). Every page is a column of PaneCards, so all of them share
// one frame, one inset and one heading.
struct SettingsPage
{
    SettingsSection section;
    std::function<QWidget *(SettingsView &view)> make;
};

// The settings sections as the sidebar lists them: one row each in SettingsPages.cpp with its key,
// title, symbol and page.
namespace SettingsSections {
QList<SettingsSection> allCases();
QString rawValue(SettingsSection section);
// Exactly the raw values above; any other string gives none.
std::optional<SettingsSection> fromRawValue(const QString &raw);
// Looked up in the user's language at each call.
QString title(SettingsSection section);
// The sidebar's symbol.
Symbol symbol(SettingsSection section);
} // namespace SettingsSections

namespace SettingsPages {

// The pages that exist; a section without one shows only its title.
const QList<SettingsPage> &table();

} // namespace SettingsPages
