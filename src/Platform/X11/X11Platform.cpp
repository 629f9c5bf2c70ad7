/*
 * Builds the X11 parts and hands them out, by reference through the accessors or gathered as
 * pointers in one Platform::Backend. Windows, displays, desktops, panels and the tray manager
 * share m_connection, while the hot keys, the pointer and the drag observer are given the display
 * name instead. The methods add no logic of their own beyond passing calls on to the part
 * concerned.
 */
#include "Platform/X11/X11Platform.h"

#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11DesktopSystem.h"
#include "Platform/X11/X11DisplaySystem.h"
#include "Platform/X11/X11DragObserver.h"
#include "Platform/X11/X11FloatingPanels.h"
#include "Platform/X11/X11HotkeyBackend.h"
#include "Platform/X11/X11PointerMonitor.h"
#include "Platform/X11/X11SelectionOwner.h"
#include "Platform/X11/X11WindowSystem.h"

// Members are built in the order the header declares them: the connection first, as others take a
// reference to it, and the windows before the displays that use them. Destruction runs the other
// way round, so the connection goes last.
X11Platform::X11Platform(const QByteArray &display)
    : m_connection(std::make_unique<X11Connection>(display))
    , m_windows(std::make_unique<X11WindowSystem>(*m_connection))
    , m_displays(std::make_unique<X11DisplaySystem>(*m_connection, *m_windows))
    , m_desktops(std::make_unique<X11DesktopSystem>(*m_connection))
    , m_hotkeys(std::make_unique<X11HotkeyBackend>(display))
    , m_pointer(std::make_unique<X11PointerMonitor>(display))
    , m_panels(std::make_unique<X11FloatingPanels>(*m_connection))
    , m_dragObserver(std::make_unique<X11DragObserver>(display))
    , m_trayManager(std::make_unique<X11SelectionOwner>(*m_connection, QByteArrayLiteral("_NET_SYSTEM_TRAY_S")))
{
    // A plain pointer is enough here, as the panels are destroyed before the displays.
    m_panels->setDisplays(m_displays.get());
}

// Defaulted here because std::unique_ptr needs the complete part types to delete them, and the
// header only forward declares them.
X11Platform::~X11Platform() = default;

bool X11Platform::isConnected() const
{
    return m_connection->isConnected();
}

WindowSystem &X11Platform::windows()
{
    return *m_windows;
}

DisplaySystem &X11Platform::displays()
{
    return *m_displays;
}

DesktopSystem &X11Platform::desktops()
{
    return *m_desktops;
}

X11HotkeyBackend &X11Platform::hotkeys()
{
    return *m_hotkeys;
}

X11PointerMonitor &X11Platform::pointer()
{
    return *m_pointer;
}

X11FloatingPanels &X11Platform::panels()
{
    return *m_panels;
}

X11SelectionOwner &X11Platform::trayManager()
{
    return *m_trayManager;
}

// The pointers are borrowed: the parts stay owned by this object and the scheduler by the caller,
// so both must outlive whatever uses the backend.
Platform::Backend X11Platform::backend(Scheduler &scheduler)
{
    Platform::Backend backend;
    backend.windows = m_windows.get();
    backend.displays = m_displays.get();
    backend.desktops = m_desktops.get();
    backend.scheduler = &scheduler;
    backend.hotkeys = m_hotkeys.get();
    backend.keyboardLayout = &m_hotkeys->keyboardLayout();
    backend.pointer = m_pointer.get();
    backend.panels = m_panels.get();
    backend.dragObserver = m_dragObserver.get();
    return backend;
}

void X11Platform::refreshScreens()
{
    m_displays->refresh();
}

void X11Platform::processEvents()
{
    m_connection->dispatch();
}

X11Connection *X11Platform::connection() const
{
    return m_connection && m_connection->isConnected() ? m_connection.get() : nullptr;
}
