#pragma once

#include "Platform/Platform.h"

#include <QByteArray>

#include <memory>

class X11Connection;
class X11DesktopSystem;
class X11DisplaySystem;
class X11FloatingPanels;
class X11DragObserver;
class X11HotkeyBackend;
class X11PointerMonitor;
class X11SelectionOwner;
class X11WindowSystem;

// The platform on a real X server: windows and desktops through EWMH/ICCCM properties and
// requests to the window manager, monitors through RandR 1.5, global hot keys and the keyboard
// layout through key grabs and XKB on a connection of their own, the pointer and modifiers
// through XInput raw events and XKB on another, and floating panels that follow the compositor.
// Driven by the Qt event loop of the thread that creates it (the main thread).
//
//     QtScheduler scheduler;
//     X11Platform x11;                      // $DISPLAY; or X11Platform(":3")
//     Platform::Backend backend = x11.backend(scheduler);
//     backend.appIds = ...;                 // the application's resolver
//     AppAssembly assembly({..., backend, ...}); // gone before x11 goes
class X11Platform
{
public:
    explicit X11Platform(const QByteArray &display = {});
    ~X11Platform();
    X11Platform(const X11Platform &) = delete;
    X11Platform &operator=(const X11Platform &) = delete;

    bool isConnected() const;
    WindowSystem &windows();
    DisplaySystem &displays();
    DesktopSystem &desktops();
    X11HotkeyBackend &hotkeys();
    X11PointerMonitor &pointer();
    X11FloatingPanels &panels();
    // The system tray's manager, the owner of _NET_SYSTEM_TRAY_S<screen>, as it comes and goes.
    X11SelectionOwner &trayManager();
    Platform::Backend backend(Scheduler &scheduler);

    // Reads the monitors and struts again now (they are otherwise read once per change event).
    void refreshScreens();
    // Handles the events that arrived so far (tests that wait without an event loop).
    void processEvents();
    // The connection, for the other X clients of the program; null when not connected.
    X11Connection *connection() const;

private:
    std::unique_ptr<X11Connection> m_connection;
    std::unique_ptr<X11WindowSystem> m_windows;
    std::unique_ptr<X11DisplaySystem> m_displays;
    std::unique_ptr<X11DesktopSystem> m_desktops;
    std::unique_ptr<X11HotkeyBackend> m_hotkeys;
    std::unique_ptr<X11PointerMonitor> m_pointer;
    std::unique_ptr<X11FloatingPanels> m_panels;
    std::unique_ptr<X11DragObserver> m_dragObserver;
    std::unique_ptr<X11SelectionOwner> m_trayManager;
};
