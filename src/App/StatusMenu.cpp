/*
 * Describes the tray menu as plain MenuEntry values first and turns them into Qt actions in a
 * second step. build() reads the stores and the state passed in and nests the results of the three
 * submenu functions as children, without touching a widget. fill() empties a QMenu and recreates
 * its actions from such a list, recursing into children. Choosing an entry without children calls
 * the trigger with that entry, whose command and payload say what to do.
 */
#include "App/StatusMenu.h"

#include "Localization/L10n.h"
#include "Localization/PlainText.h"
#include "Models/JsonCodec.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

MenuEntry MenuEntry::item(QString title, StatusCommand command, MenuPayload payload)
{
    MenuEntry entry;
    entry.title = std::move(title);
    entry.command = command;
    entry.payload = std::move(payload);
    return entry;
}

MenuEntry MenuEntry::line()
{
    MenuEntry entry;
    entry.separator = true;
    return entry;
}

namespace StatusMenu {

namespace {

// The key is a bare character; fill() puts Ctrl+ before it and upper-cases it, so "e" becomes
// Ctrl+E and "," becomes Ctrl+,.
MenuEntry withKey(MenuEntry entry, const char *key)
{
    entry.key = QString::fromLatin1(key);
    return entry;
}

MenuEntry disabled(MenuEntry entry)
{
    entry.enabled = false;
    return entry;
}

} // namespace

QList<MenuEntry> build(const LayoutStore &layouts, const SessionStore &sessions, const StatusMenuState &state)
{
    QList<MenuEntry> menu;
    menu << withKey(MenuEntry::item(L10n::text("Edit Layouts…"), StatusCommand::OpenEditor), "e");
    menu << MenuEntry::line();
    if (state.screens.isEmpty()) {
        menu << disabled(MenuEntry::item(L10n::text("No displays detected")));
    } else {
        // A screen without identity gets no item but keeps its number.
        for (qsizetype i = 0; i < state.screens.size(); ++i) {
            // The number comes from the position in the list, not from a count of items: with
            // three screens of which the second has no identity, the menu shows Display 1 and
            // Display 3.
            const Screen &screen = state.screens[i];
            if (!screen.displayUUID)
                continue;
            // Both values go into one arg() call, so a screen name that itself contains something
            // like %1 is not taken for a placeholder. That call needs strings, which is why the
            // number is converted first.
            MenuEntry display = MenuEntry::item(L10n::text("Display %1 — %2").arg(QString::number(i + 1), screen.name));
            display.children = layoutSubmenu(layouts, *screen.displayUUID);
            menu << display;
        }
    }
    menu << MenuEntry::line();
    MenuEntry profiles = MenuEntry::item(L10n::text("Display Profiles"));
    profiles.children = profilesSubmenu(layouts);
    menu << profiles;
    MenuEntry scenes = MenuEntry::item(L10n::text("Scenes"));
    scenes.children = sessionsSubmenu(sessions);
    menu << scenes;
    menu << MenuEntry::item(L10n::text("Tile Windows into Layout"), StatusCommand::TileWindows);
    menu << MenuEntry::item(L10n::text("Snap Focused Window…"), StatusCommand::SnapFocusedWindow);
    menu << MenuEntry::item(L10n::text("Gather Stray Windows"), StatusCommand::GatherWindows);
    MenuEntry focus = MenuEntry::item(L10n::text("Focus Mode"), StatusCommand::ToggleFocusMode);
    // With dimming unavailable but the mode still on, the entry is checked and enabled and the
    // explanatory line below appears too; with both false it is greyed out.
    focus.checked = state.focusModeOn;
    // Left on, it can still be turned off.
    focus.enabled = state.focusModeAvailable || state.focusModeOn;
    menu << focus;
    if (!state.focusModeAvailable)
        menu << disabled(MenuEntry::item(L10n::text("Focus mode needs a compositing manager")));
    menu << MenuEntry::line();
    menu << withKey(MenuEntry::item(L10n::text("Settings…"), StatusCommand::OpenSettings), ",");
    // When trusted, this is a greyed status line that does nothing; otherwise it is an entry that
    // opens the onboarding.
    if (state.trusted)
        menu << disabled(MenuEntry::item(L10n::text("Window manager: found")));
    else
        menu << MenuEntry::item(L10n::text("Window Manager Required…"), StatusCommand::ShowOnboarding);
    menu << MenuEntry::line();
    menu << withKey(MenuEntry::item(L10n::text("Quit Paneloom"), StatusCommand::Quit), "q");
    return menu;
}

QList<MenuEntry> layoutSubmenu(const LayoutStore &layouts, const QString &displayUUID)
{
    // Empty both when no profile is active and when the active one has no binding for this
    // display, so the two cases look the same below. If several bindings name the display, the
    // first one counts.
    std::optional<QUuid> bound;
    if (const std::optional<DisplayProfile> active = layouts.activeProfile()) {
        for (const DisplayBinding &binding : active->bindings) {
            if (binding.displayUUID == displayUUID) {
                bound = binding.layoutID;
                break;
            }
        }
    }
    QList<MenuEntry> menu;
    for (const Layout &layout : layouts.layouts()) {
        // The payload carries the display along with the layout, because the same layout is
        // offered in the submenu of every listed display.
        MenuEntry entry
            = MenuEntry::item(layout.name, StatusCommand::ApplyLayout, LayoutBindingRequest{displayUUID, layout.id});
        entry.checked = bound && *bound == layout.id;
        menu << entry;
    }
    if (!layouts.layouts().isEmpty())
        menu << MenuEntry::line();
    // Unbound, a display shows the first layout: the item names it, as the snap palette does.
    const QString fallback = layouts.layouts().isEmpty()
        ? L10n::text("Default (no binding)")
        : L10n::text("Default — %1").arg(layouts.layouts().first().name);
    MenuEntry unbind = MenuEntry::item(fallback, StatusCommand::Unbind, displayUUID);
    // Checked by the absence of a binding, not by comparing layouts: a display bound explicitly to
    // the first layout has that layout's entry checked and this one not.
    unbind.checked = !bound;
    menu << unbind;
    menu << MenuEntry::line();
    menu << MenuEntry::item(L10n::text("Edit Layouts…"), StatusCommand::OpenEditor);
    return menu;
}

QList<MenuEntry> profilesSubmenu(const LayoutStore &layouts)
{
    const std::optional<DisplayProfile> active = layouts.activeProfile();
    QList<MenuEntry> menu;
    if (layouts.profiles().isEmpty()) {
        menu << disabled(MenuEntry::item(L10n::text("No profiles")));
    } else {
        for (const DisplayProfile &profile : layouts.profiles()) {
            // The payload is the profile's id as text rather than its name, so two profiles with
            // the same name remain distinct choices.
            MenuEntry entry
                = MenuEntry::item(profile.name, StatusCommand::ActivateProfile, JsonCodec::uuidString(profile.id));
            entry.checked = active && active->id == profile.id;
            menu << entry;
        }
    }
    menu << MenuEntry::line();
    menu << MenuEntry::item(L10n::text("New Profile from Current Setup…"), StatusCommand::NewProfile);
    menu << MenuEntry::item(L10n::text("Manage Profiles…"), StatusCommand::ManageProfiles);
    return menu;
}

QList<MenuEntry> sessionsSubmenu(const SessionStore &sessions)
{
    QList<MenuEntry> menu;
    menu << MenuEntry::item(L10n::text("scene.save.menuItem", "Save Scene…"), StatusCommand::SaveScene);
    // The greyed Run entry is a heading for the scenes under it; with no scenes saved, the heading
    // and its separator are left out as well.
    if (!sessions.sessions().isEmpty()) {
        menu << MenuEntry::line();
        menu << disabled(MenuEntry::item(L10n::text("Run")));
        for (const WindowSession &session : sessions.sessions())
            menu << MenuEntry::item(session.name, StatusCommand::RunScene, JsonCodec::uuidString(session.id));
    }
    menu << MenuEntry::line();
    menu << MenuEntry::item(L10n::text("Manage Scenes…"), StatusCommand::ManageScenes);
    return menu;
}

QString actionText(const QString &title)
{
    // Qt reads a single & in an action's text as the mark of a mnemonic, and titles here can be
    // names from the stores.
    return PlainText::mnemonicSafe(title);
}

void fill(QMenu &menu, const QList<MenuEntry> &entries, const std::function<void(const MenuEntry &)> &trigger)
{
    // The submenus of the last opening go with their actions.
    const QList<QMenu *> old = menu.findChildren<QMenu *>(Qt::FindDirectChildrenOnly);
    // The submenus have to be collected before this loop adds new ones. clear() deletes the
    // actions the menu owns but not the submenus, which are children of the menu and would pile up
    // with each opening. deleteLater() leaves their destruction to the event loop, so none is
    // destroyed while its own code is still running.
    menu.clear();
    for (QMenu *submenu : old)
        submenu->deleteLater();
    for (const MenuEntry &entry : entries) {
        if (entry.separator) {
            menu.addSeparator();
            continue;
        }
        QAction *action = nullptr;
        if (!entry.children.isEmpty()) {
            QMenu *submenu = menu.addMenu(actionText(entry.title));
            // Submenus are filled at once, not when they open, and with the same trigger. An entry
            // with children gets no connection of its own, so its command is not reported.
            fill(*submenu, entry.children, trigger);
            action = submenu->menuAction();
        } else {
            action = menu.addAction(actionText(entry.title));
            if (entry.command != StatusCommand::None) {
                // Captures copies, since the caller's list can be gone by the time the user
                // clicks; rebuild() passes a temporary one.
                QObject::connect(action, &QAction::triggered, &menu, [trigger, entry] { trigger(entry); });
            }
        }
        action->setEnabled(entry.enabled);
        // Only a checked entry is made checkable; the others are plain items without a toggle
        // state. The marks come from the model again at the next fill.
        action->setCheckable(entry.checked);
        action->setChecked(entry.checked);
        if (!entry.key.isEmpty())
            action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + entry.key.toUpper()));
    }
}

} // namespace StatusMenu
