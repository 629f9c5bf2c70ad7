#pragma once

#include "Display/Screen.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <variant>

class LayoutStore;
class QMenu;
class SessionStore;

// The tray item's menu as data: rebuilt from the stores every time the menu opens, then turned
// into Qt actions. Items that stand for a stored thing carry its identity as their payload.

// The payload of a layout item: which layout to bind to which display.
struct LayoutBindingRequest
{
    QString displayUUID;
    QUuid layoutID;
    friend bool operator==(const LayoutBindingRequest &, const LayoutBindingRequest &) = default;
};

// What an item does when chosen.
enum class StatusCommand {
    None,
    OpenEditor,
    ApplyLayout, // payload: LayoutBindingRequest
    Unbind, // payload: the display's UUID string
    ActivateProfile, // payload: the profile id as an upper-case UUID string
    NewProfile,
    ManageProfiles,
    SaveScene,
    RunScene, // payload: the scene id as an upper-case UUID string
    ManageScenes,
    TileWindows,
    SnapFocusedWindow,
    GatherWindows,
    ToggleFocusMode,
    OpenSettings,
    ShowOnboarding,
    Quit,
};

using MenuPayload = std::variant<std::monostate, QString, LayoutBindingRequest>;

struct MenuEntry
{
    bool separator = false;
    // Shown as written: a name's '&' stays a '&', markup is not interpreted.
    QString title;
    bool enabled = true;
    bool checked = false;
    // A single character used with Ctrl; empty for none.
    QString key;
    StatusCommand command = StatusCommand::None;
    MenuPayload payload;
    QList<MenuEntry> children;

    static MenuEntry item(QString title, StatusCommand command = StatusCommand::None, MenuPayload payload = {});
    static MenuEntry line();

    friend bool operator==(const MenuEntry &, const MenuEntry &) = default;
};

// What the menu shows besides the stores.
struct StatusMenuState
{
    QList<Screen> screens; // the display manager's order
    bool focusModeOn = false;
    bool trusted = false;
    // Whether focus mode can dim (a compositor runs); without, it cannot be turned on here.
    bool focusModeAvailable = true;
};

namespace StatusMenu {

QList<MenuEntry> build(const LayoutStore &layouts, const SessionStore &sessions, const StatusMenuState &state);
QList<MenuEntry> layoutSubmenu(const LayoutStore &layouts, const QString &displayUUID);
QList<MenuEntry> profilesSubmenu(const LayoutStore &layouts);
QList<MenuEntry> sessionsSubmenu(const SessionStore &sessions);

// The text of a QAction that shows `title` literally ('&' doubled, so no mnemonic is made).
QString actionText(const QString &title);

// Replaces the menu's actions with the entries; choosing one calls `trigger` with it.
void fill(QMenu &menu, const QList<MenuEntry> &entries, const std::function<void(const MenuEntry &)> &trigger);

} // namespace StatusMenu
