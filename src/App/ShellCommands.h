#pragma once

#include "App/ShellInterfaces.h"
#include "App/StatusMenu.h"
#include "Display/Screen.h"
#include "Models/DisplayProfile.h"
#include "Models/WindowSession.h"
#include "Platform/WindowSystem.h"

#include <QObject>
#include <QPointF>
#include <QStringList>

#include <functional>
#include <optional>

class DisplayManager;
class LayoutStore;
class SessionStore;

// What the tray menu's items do. Each command reads what its item carries, calls the stores,
// the windows of the program, or the window services; the two that create something ask the
// user for a name first. The window services arrive through the hooks below, each set where its
// object is made; until then their commands log that they are not available and do nothing.
class ShellCommands : public QObject
{
    Q_OBJECT
public:
    // `windowSystem` answers the default activeWindowScreen; it must outlive the commands.
    ShellCommands(LayoutStore &layouts, SessionStore &sessions, DisplayManager &displays, OwnedWindows &windows,
        OverlayControls &overlays, WindowSystem &windowSystem, QObject *parent = nullptr);

    // Runs the command of a chosen item.
    void run(const MenuEntry &entry);

    void openEditor();
    void openSettings();
    void applyLayoutFromMenu(const MenuPayload &payload);
    void unbindFromMenu(const MenuPayload &payload);
    void activateProfileFromMenu(const MenuPayload &payload);
    void restoreSessionFromMenu(const MenuPayload &payload);
    void tileWindowsIntoLayout();
    void gatherStrayWindows();
    void showSnapGrid();
    void toggleFocusModeFromMenu();
    void promptSaveSession();
    void promptNewProfileFromCurrent();

    // "New Profile", else "New Profile 2", "New Profile 3", … : the first name no profile has
    // (exact, case-sensitive comparison).
    static QString nextUntitledProfileName(const QList<DisplayProfile> &profiles);

    // The connected displays' UUID strings in the display manager's order, screens without one
    // left out.
    QStringList connectedDisplayUUIDs() const;
    // The screen under the pointer, else the main screen, else the first; none without screens.
    std::optional<Screen> targetScreen() const;

    struct NamePrompt
    {
        QString message;
        QString informative;
        QString text;
        QString placeholder;
        QString confirm;
    };
    // Asks for a name in a modal dialog; none when cancelled. Default: a Qt dialog.
    std::function<std::optional<QString>(const NamePrompt &)> askForName;
    // Shows a modal warning with one button. Default: a Qt message box.
    std::function<void(const QString &message, const QString &informative)> warn;
    // The pointer in screen space; none when unknown. Default: the cursor's position.
    std::function<std::optional<QPointF>()> pointer;
    // The screen of the active window's centre; none without one. Default: read through the
    // platform.
    std::function<std::optional<Screen>()> activeWindowScreen;
    // The program ends (its shut-down runs). Default: the application quits.
    std::function<void()> quit;

    // The shell sets these to WindowActions::tileWindowsIntoActiveLayout(const Screen &),
    // WindowActions::gatherOffScreenWindows(const Screen &) (answers the windows moved),
    // WindowSessionManager::capture(const QString &) and restore(const WindowSession &).
    std::function<void(const Screen &)> tileWindowsIntoActiveLayout;
    std::function<int(const Screen &)> gatherOffScreenWindows;
    std::function<void(const QString &name)> captureScene;
    std::function<void(const WindowSession &)> restoreScene;
    // The snap grid popover under the tray item.
    std::function<void()> showSnapGridPopover;

private:
    LayoutStore &m_layouts;
    SessionStore &m_sessions;
    DisplayManager &m_displays;
    OwnedWindows &m_windows;
    OverlayControls &m_overlays;
};
