/*
 * Keeps one invisible input-only window on the server and turns its core button and motion events
 * into pressed, moved and released signals. Setters record the wanted state, send the matching
 * request and flush at once, as nothing here waits for a reply. Events come from the shared
 * connection, so handleEvent() picks out those for this window, and m_held ties motion to a press
 * seen before it.
 */
#include "Platform/X11/X11PointerArea.h"

#include "Platform/X11/X11Cursors.h"

#include <QCoreApplication>

#include <xcb/xcb_icccm.h>

#include <algorithm>

namespace {

// Buttons past the third, such as 4 and 5 of a wheel, become NoButton; handleEvent() still emits
// its signals for them, with that value.
Qt::MouseButton buttonOf(xcb_button_t detail)
{
    // Core events report the button after the pointer mapping.
    switch (detail) {
    case 1:
        return Qt::LeftButton;
    case 2:
        return Qt::MiddleButton;
    case 3:
        return Qt::RightButton;
    default:
        return Qt::NoButton;
    }
}

} // namespace

X11PointerArea::X11PointerArea(X11Connection &connection, X11Cursors &cursors, const QString &kind)
    : m_x(connection)
    , m_cursors(cursors)
{
    // Without a connection m_window stays XCB_NONE, and the other methods then keep geometry and
    // visibility but send nothing.
    if (!m_x.isConnected())
        return;
    xcb_connection_t *c = m_x.xcb();
    m_window = xcb_generate_id(c);
    // The values must stand in the order of their mask bits: override-redirect first, then the
    // event mask. Button motion is reported only while a button is down, so plain hovering causes
    // no events.
    const std::uint32_t values[] = {1,
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_MOTION};
    // An input-only window must have depth 0 and border 0, or the server refuses it. The 1x1 size
    // at 0,0 matches the initial m_geometry, so the equality test in setGeometry() holds from the
    // first call.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_x.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
        XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const QByteArray title = QStringLiteral("Paneloom %1").arg(kind).toUtf8();
    xcb_icccm_set_wm_name(c, m_window, XCB_ATOM_STRING, 8, std::uint32_t(title.size()), title.constData());
    xcb_ewmh_set_wm_name(m_x.ewmh(), m_window, std::uint32_t(title.size()), title.constData());
    // Known as ours, as the toolkit's windows are, also where the server cannot say who made it.
    xcb_ewmh_set_wm_pid(m_x.ewmh(), m_window, std::uint32_t(QCoreApplication::applicationPid()));
    m_x.flush();
    connect(&m_x, &X11Connection::eventArrived, this, &X11PointerArea::handleEvent);
}

X11PointerArea::~X11PointerArea()
{
    QObject::disconnect(&m_x, &X11Connection::eventArrived, this, nullptr);
    if (m_window != XCB_NONE && m_x.isConnected()) {
        xcb_destroy_window(m_x.xcb(), m_window);
        m_x.flush();
    }
}

void X11PointerArea::setGeometry(const QRect &frame)
{
    // X rejects a width or height of 0, so a 0x40 frame becomes 1x40. The comparison below uses
    // the widened frame, as that is what was stored.
    const QRect r(frame.topLeft(), frame.size().expandedTo(QSize(1, 1)));
    if (r == m_geometry)
        return;
    m_geometry = r;
    if (m_window == XCB_NONE)
        return;
    // The protocol carries positions and sizes in 16 bits. An x of 40000 is sent as 32767 instead
    // of wrapping to a negative number, while m_geometry keeps the value asked for.
    const std::uint32_t values[] = {std::uint32_t(std::int32_t(std::clamp(r.x(), -32768, 32767))),
        std::uint32_t(std::int32_t(std::clamp(r.y(), -32768, 32767))), std::uint32_t(std::min(r.width(), 32767)),
        std::uint32_t(std::min(r.height(), 32767))};
    xcb_configure_window(m_x.xcb(), m_window,
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    m_x.flush();
}

void X11PointerArea::setCursor(Qt::CursorShape shape)
{
    if (m_window == XCB_NONE)
        return;
    const std::uint32_t cursor = m_cursors.cursor(shape);
    xcb_change_window_attributes(m_x.xcb(), m_window, XCB_CW_CURSOR, &cursor);
    m_x.flush();
}

void X11PointerArea::show()
{
    if (m_visible)
        return;
    // Recorded even when there is no window, but shown() is emitted only once a map request has
    // gone out.
    m_visible = true;
    if (m_window == XCB_NONE)
        return;
    xcb_map_window(m_x.xcb(), m_window);
    m_x.flush();
    Q_EMIT shown();
}

void X11PointerArea::hide()
{
    if (!m_visible)
        return;
    m_visible = false;
    if (m_window == XCB_NONE)
        return;
    xcb_unmap_window(m_x.xcb(), m_window);
    m_x.flush();
}

void X11PointerArea::handleEvent(const xcb_generic_event_t *event)
{
    // The top bit marks events that another client sent with SendEvent; without the mask they
    // would match no case.
    switch (event->response_type & 0x7F) {
    case XCB_BUTTON_PRESS: {
        const auto *press = reinterpret_cast<const xcb_button_press_event_t *>(event);
        if (press->event != m_window)
            return;
        m_held = true;
        Q_EMIT pressed(buttonOf(press->detail));
        return;
    }
    case XCB_MOTION_NOTIFY: {
        const auto *motion = reinterpret_cast<const xcb_motion_notify_event_t *>(event);
        if (motion->event == m_window && m_held)
            Q_EMIT moved();
        return;
    }
    case XCB_BUTTON_RELEASE: {
        const auto *release = reinterpret_cast<const xcb_button_release_event_t *>(event);
        if (release->event != m_window)
            return;
        // The grab ends with the last button up.
        const std::uint16_t down = (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4
                                       | XCB_BUTTON_MASK_5)
            & release->state;
        // The state in a release event is the one before it, so it still contains the button going
        // up. With 1 and 3 held, releasing 1 gives down 0x500 and self 0x100; 0x400 is left and
        // m_held stays. Releasing 3 then gives 0x400 for both, nothing is left, and m_held is
        // cleared. Buttons past 5 have no bit in the state.
        const std::uint16_t self = release->detail >= 1 && release->detail <= 5
            ? std::uint16_t(XCB_BUTTON_MASK_1 << (release->detail - 1))
            : std::uint16_t(0);
        if ((down & ~self) == 0)
            m_held = false;
        Q_EMIT released(buttonOf(release->detail));
        return;
    }
    default:
        return;
    }
}
