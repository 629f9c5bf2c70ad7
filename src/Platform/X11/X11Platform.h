#pragma once

#include "Platform/Platform.h"

#include <QByteArray>

#include <memory>

class X11Connection;

// The platform on a real X server: windows and desktops through EWMH/ICCCM properties and
// requests to the window manager, monitors through RandR 1.5. It keeps its own xcb connection,
// driven by the Qt event loop of the thread that creates it (the main thread).
//
//     QtScheduler scheduler;
//     X11Platform x11;                      // $DISPLAY; or X11Platform(":3")
//     Platform::install(x11.backend(scheduler));
//     ...
//     Platform::uninstall();                // before x11 goes
//
// Reads of many windows are pipelined (all requests first, then all replies), so reading the
// frames of a few hundred windows costs about one round trip.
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
    Platform::Backend backend(Scheduler &scheduler);

    // Reads the monitors and struts again now (they are otherwise read once per change event).
    void refreshScreens();
    // Handles the events that arrived so far (tests that wait without an event loop).
    void processEvents();
    // The connection, for the other X clients of the program; null when not connected.
    X11Connection *connection() const;

private:
    class Windows;
    class Displays;
    class Desktops;

    std::unique_ptr<X11Connection> m_connection;
    std::unique_ptr<Windows> m_windows;
    std::unique_ptr<Displays> m_displays;
    std::unique_ptr<Desktops> m_desktops;
};
