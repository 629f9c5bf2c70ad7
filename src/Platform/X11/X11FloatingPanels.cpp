#include "Platform/X11/X11FloatingPanels.h"

#include "Logging/Log.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Reply.h"

#include <QGuiApplication>
#include <QMetaObject>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstring>

namespace {

xcb_atom_t internAtom(xcb_connection_t *c, const QByteArray &name)
{
    auto reply = takeReply<xcb_intern_atom_reply_t>(
        c, xcb_intern_atom_reply, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.constData()));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Only windows that Qt made on an X server have an X window to restack or shape (tests run Qt
// offscreen against a real server).
bool qtDrawsOnX()
{
    return qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb");
}

// Qt draws on a connection of its own; what it asked for (the window itself, its mapping) has
// to reach the server before requests about that window on ours.
void flushQt()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection())
        xcb_flush(x11->connection());
}

} // namespace

X11FloatingPanels::X11FloatingPanels(X11Connection &connection, QObject *parent)
    : FloatingPanels(parent)
    , m_x(connection)
{
    if (!m_x.isConnected())
        return;
    xcb_connection_t *c = m_x.xcb();
    m_selection = internAtom(c, QByteArrayLiteral("_NET_WM_CM_S") + QByteArray::number(m_x.screenNumber()));
    m_stackingAtom = m_x.ewmh()->_NET_CLIENT_LIST_STACKING;

    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        auto version = takeReply<xcb_xfixes_query_version_reply_t>(
            c, xcb_xfixes_query_version_reply, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, 0));
        m_xfixes = version && version->major_version >= 1;
        m_xfixesEventBase = xfixes->first_event;
    }
    if (m_xfixes && m_selection != XCB_ATOM_NONE) {
        xcb_xfixes_select_selection_input(c, m_x.root(), m_selection,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    } else {
        Log::app().info(QStringLiteral("The X server cannot report a compositor that starts or stops"));
    }
    if (m_selection != XCB_ATOM_NONE) {
        auto owner = takeReply<xcb_get_selection_owner_reply_t>(
            c, xcb_get_selection_owner_reply, xcb_get_selection_owner(c, m_selection));
        m_compositor = owner && owner->owner != XCB_WINDOW_NONE;
    }
    m_listener = m_x.addListener([this](const xcb_generic_event_t *event) { handleEvent(event); });
    m_x.flush();
    // The replies above may have queued events behind them.
    m_x.dispatchSoon();
}

X11FloatingPanels::~X11FloatingPanels()
{
    if (m_listener)
        m_x.removeListener(m_listener);
}

void X11FloatingPanels::handleEvent(const void *raw)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(raw);
    const std::uint8_t type = event->response_type & 0x7F;
    if (m_xfixes && type == std::uint8_t(m_xfixesEventBase + XCB_XFIXES_SELECTION_NOTIFY)) {
        const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
        if (notify->selection == m_selection)
            setCompositor(
                notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_WINDOW_NONE);
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (property->window == m_x.root() && property->atom == m_stackingAtom)
            restackSoon();
    }
}

void X11FloatingPanels::setCompositor(bool running)
{
    if (running == m_compositor)
        return;
    m_compositor = running;
    Log::app().info(running ? QStringLiteral("A compositor runs: panels are drawn translucent")
                            : QStringLiteral("No compositor runs: panels are drawn opaque within their shape"));
    Q_EMIT compositorChanged(running);
}

void X11FloatingPanels::adopt(QWindow &window, const Options &options)
{
    release(window);
    m_panels.append(Panel{&window, options, ++m_raises});
    if (options.clickThrough && m_x.isConnected() && qtDrawsOnX()) {
        flushQt();
        makeClickThrough(std::uint32_t(window.winId()));
    }
}

void X11FloatingPanels::makeClickThrough(std::uint32_t xid)
{
    // Qt sets an empty input region for such windows as well; a window whose region it missed
    // would swallow the clicks meant for the windows beneath.
    xcb_shape_rectangles(m_x.xcb(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, xcb_window_t(xid),
        0, 0, 0, nullptr);
    m_x.flush();
}

void X11FloatingPanels::release(QWindow &window)
{
    m_panels.removeIf([&window](const Panel &p) { return p.window == &window || !p.window; });
}

void X11FloatingPanels::restack(QWindow &window)
{
    for (Panel &p : m_panels) {
        if (p.window == &window)
            p.raisedAt = ++m_raises;
    }
    restackAll();
}

void X11FloatingPanels::restackSoon()
{
    if (m_restackPending)
        return;
    m_restackPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_restackPending = false;
            restackAll();
        },
        Qt::QueuedConnection);
}

void X11FloatingPanels::restackAll()
{
    if (!m_x.isConnected() || !qtDrawsOnX())
        return;
    QList<Panel> visible;
    for (const Panel &p : m_panels) {
        if (p.window && p.window->isVisible() && p.window->handle())
            visible.append(p);
    }
    if (visible.isEmpty())
        return;
    std::stable_sort(visible.begin(), visible.end(), [](const Panel &a, const Panel &b) {
        if (a.options.level != b.options.level)
            return a.options.level < b.options.level;
        return a.raisedAt < b.raisedAt;
    });
    flushQt();
    // Raising each to the top, back to front, leaves them in that order above everything else.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    for (const Panel &p : visible)
        xcb_configure_window(m_x.xcb(), xcb_window_t(p.window->winId()), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    m_x.flush();
}
