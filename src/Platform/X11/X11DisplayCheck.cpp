/*
 * Opens a trial connection, turns its error code into a sentence for the user and closes it again.
 */
#include "Platform/X11/X11DisplayCheck.h"

#include <xcb/xcb.h>

namespace X11DisplayCheck {

std::optional<QString> problem(const QByteArray &display)
{
    // Resolved here rather than left to xcb, so the message can show the name that was tried.
    const QByteArray name = display.isEmpty() ? qgetenv("DISPLAY") : display;
    if (name.isEmpty())
        return QStringLiteral("no X display is set (DISPLAY is empty)");
    const QString shown = QString::fromLocal8Bit(name);
    int screen = 0;
    xcb_connection_t *c = xcb_connect(name.constData(), &screen);
    // Read before the disconnect, which frees c; a failed connection is freed the same way.
    const int error = xcb_connection_has_error(c);
    xcb_disconnect(c);
    switch (error) {
    case 0:
        return std::nullopt;
    case XCB_CONN_CLOSED_PARSE_ERR:
        return QStringLiteral("the X display name \"%1\" is not valid").arg(shown);
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return QStringLiteral("the X display \"%1\" has no such screen").arg(shown);
    default:
        return QStringLiteral("cannot connect to the X display \"%1\"").arg(shown);
    }
}

} // namespace X11DisplayCheck
