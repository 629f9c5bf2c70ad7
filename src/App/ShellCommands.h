#pragma once

#include "App/CommandDialogs.h"
#include "App/ShellInterfaces.h"
#include "App/StatusMenu.h"
#include "Display/Screen.h"
#include "Models/DisplayProfile.h"
#include "Models/WindowSession.h"
#include "Platform/WindowSystem.h"

#include <QObject>
#include <QPointF>
#include <QStringList>

#include <optional>

class DisplayManager;
class LayoutStore;
class PointerMonitor;
class SessionStore;

// What the tray menu's items do. Each command reads what its item carries, calls the stores or
// the program's windows, or asks for the work of the window services by a signal; the two that
// create something ask the user for a name first. The window services are made at launch and
// connected then; a request before that finds nobody to act on it.
class ShellCommands : public QObject
{
    Q_OBJECT
public:
    using NamePrompt = CommandDialogs::NamePrompt;

    // `windowSystem` and `pointer` tell which screen the tiling and gathering commands work on;
    // `dialogs` asks for names. All must outlive the commands.
    ShellCommands(LayoutStore &layouts, SessionStore &sessions, DisplayManager &displays, OwnedWindows &windows,
        OverlayControls &overlays, WindowSystem &windowSystem, PointerMonitor &pointer, CommandDialogs &dialogs,
        QObject *parent = nullptr);

    // Runs the command of a chosen item, with what the item carries.
    void run(StatusCommand command, const MenuPayload &payload = {});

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
    // The screen under the pointer, else the screen of the active window's centre, else the main
    // screen, else the first; none without screens.
    std::optional<Screen> targetScreen() const;

Q_SIGNALS:
    // The window actions tile the screen's windows into its layout (WindowActions::
    // tileWindowsIntoActiveLayout), or bring the windows outside every screen onto it
    // (WindowActions::gatherOffScreenWindows).
    void tileRequested(const Screen &screen);
    void gatherRequested(const Screen &screen);
    // The scene manager captures every window under `name`, or restores the scene.
    void sceneCaptureRequested(const QString &name);
    void sceneRestoreRequested(const WindowSession &scene);
    // The snap grid opens under the tray item.
    void snapGridRequested();
    // The program ends (its shut-down runs).
    void quitRequested();

private:
    std::optional<Screen> activeWindowScreen() const;

    LayoutStore &m_layouts;
    SessionStore &m_sessions;
    DisplayManager &m_displays;
    OwnedWindows &m_windows;
    OverlayControls &m_overlays;
    WindowSystem &m_windowSystem;
    PointerMonitor &m_pointer;
    CommandDialogs &m_dialogs;
};
