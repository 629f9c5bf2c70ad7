/*
 * Asks the current tray manager's window for its colours on each call and turns the first three
 * values into an opaque colour; only the atom is kept between calls. A failure on the way gives no
 * colour, which leaves the choice to the caller.
 */
#include "Platform/X11/X11TrayColors.h"

#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11SelectionOwner.h"

#include <xcb/xcb.h>

X11TrayColors::X11TrayColors(X11Connection *connection, const X11SelectionOwner &trayManager)
    : m_connection(connection)
    , m_trayManager(trayManager)
{
    // Interned only here: without a connection at this point the atom stays 0 and foreground() has
    // no answer.
    if (m_connection && m_connection->isConnected())
        m_colorsAtom = m_connection->intern("_NET_SYSTEM_TRAY_COLORS");
}

std::optional<QColor> X11TrayColors::foreground() const
{
    if (!m_connection || !m_connection->isConnected() || m_colorsAtom == XCB_ATOM_NONE)
        return std::nullopt;
    const xcb_window_t manager = m_trayManager.owner();
    if (manager == XCB_WINDOW_NONE)
        return std::nullopt;
    const std::optional<X11Connection::Property> property
        = m_connection->readProperty(manager, m_colorsAtom, XCB_ATOM_CARDINAL, 12);
    if (!property || !property->exists() || property->format != 32)
        return std::nullopt;
    const std::vector<std::uint32_t> values = property->values32();
    if (values.size() < 3)
        return std::nullopt;
    QColor color;
    // Only the low 16 bits of each value count, so 65536 would read as 0.
    color.setRgba64(QRgba64::fromRgba64(quint16(values[0]), quint16(values[1]), quint16(values[2]), 0xffff));
    return color;
}
