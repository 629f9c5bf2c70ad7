/*
 * Reads the desktop count and the current desktop from root window properties at each call and
 * keeps no copy of them. Changes are announced from the PropertyNotify events of those two
 * properties. A switch is a request to the window manager, and its effect shows up through the
 * same signal.
 */
#include "Platform/X11/X11DesktopSystem.h"

#include "Logging/Log.h"
#include "Platform/X11/X11Connection.h"

X11DesktopSystem::X11DesktopSystem(X11Connection &x)
    : m_x(x)
{
    connect(&m_x, &X11Connection::eventArrived, this, [this](const xcb_generic_event_t *event) {
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
            return;
        const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (p->window == m_x.root()
            && (p->atom == m_x.ewmh()->_NET_CURRENT_DESKTOP || p->atom == m_x.ewmh()->_NET_NUMBER_OF_DESKTOPS))
            Q_EMIT desktopsChanged();
    });
}

int X11DesktopSystem::desktopCount() const
{
    const auto p = m_x.isConnected()
        ? m_x.readProperty(m_x.root(), m_x.ewmh()->_NET_NUMBER_OF_DESKTOPS, XCB_ATOM_CARDINAL, 1)
        : std::nullopt;
    const std::uint32_t count = p ? p->first32().value_or(0) : 0;
    if (count <= maxDesktops)
        return int(count);
    // Just the last refused value is remembered: 5000 twice logs once, while 5000, 6000, 5000 logs
    // three times.
    if (count != m_loggedCount) {
        m_loggedCount = count;
        Log::x11().error(
            QStringLiteral("The window manager's desktop count %1 cannot be real; read as no desktops").arg(count));
    }
    return 0;
}

std::uint32_t X11DesktopSystem::currentDesktop() const
{
    const auto p = m_x.isConnected()
        ? m_x.readProperty(m_x.root(), m_x.ewmh()->_NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1)
        : std::nullopt;
    // A missing property and desktop 0 both give 0.
    return p ? p->first32().value_or(0) : 0;
}

bool X11DesktopSystem::requestDesktop(std::uint32_t index)
{
    if (!m_x.isConnected())
        return false;
    // True means sent, not switched; the index is not compared with the count.
    xcb_ewmh_request_change_current_desktop(m_x.ewmh(), m_x.screenNumber(), index, XCB_CURRENT_TIME);
    m_x.flush();
    return true;
}
