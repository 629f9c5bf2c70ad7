#include "Platform/X11/X11FloatingPanels.h"

#include "Logging/Log.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Cursors.h"
#include "Platform/X11/X11PointerArea.h"
#include "Platform/X11/X11Reply.h"
#include "Platform/X11/X11SelectionOwner.h"

#include <QGuiApplication>
#include <QMetaObject>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

namespace {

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
    , m_cursors(std::make_unique<X11Cursors>(connection))
{
    if (!m_x.isConnected())
        return;
    m_compositor = std::make_unique<X11SelectionOwner>(m_x, QByteArrayLiteral("_NET_WM_CM_S"));
    m_compositorRunning = m_compositor->owner() != XCB_WINDOW_NONE;
    connect(m_compositor.get(), &X11SelectionOwner::ownerChanged, this, &X11FloatingPanels::compositorOwnerChanged);
    m_stackingAtom = m_x.ewmh()->_NET_CLIENT_LIST_STACKING;
    connect(&m_x, &X11Connection::eventArrived, this, [this](const xcb_generic_event_t *event) { handleEvent(event); });
}

X11FloatingPanels::~X11FloatingPanels() = default;

std::unique_ptr<PointerArea> X11FloatingPanels::makePointerArea(Level level, const QString &kind)
{
    auto area = std::make_unique<X11PointerArea>(m_x, *m_cursors, kind);
    m_areas.removeIf([](const Area &a) { return !a.area; });
    m_areas.append(Area{area.get(), level, ++m_raises});
    connect(area.get(), &X11PointerArea::shown, this, [this, raw = area.get()] {
        for (Area &a : m_areas) {
            if (a.area == raw)
                a.raisedAt = ++m_raises;
        }
        restackAll();
    });
    return area;
}

void X11FloatingPanels::handleEvent(const void *raw)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(raw);
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
        return;
    const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
    if (property->window == m_x.root() && property->atom == m_stackingAtom)
        restackSoon();
}

void X11FloatingPanels::compositorOwnerChanged(std::uint32_t owner)
{
    // One compositor handing over to another changes nothing for the panels.
    const bool running = owner != XCB_WINDOW_NONE;
    if (running == m_compositorRunning)
        return;
    m_compositorRunning = running;
    Log::x11().info(running ? QStringLiteral("A compositor runs: panels are drawn translucent")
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

bool X11FloatingPanels::hasKeyboardFocus(const QWindow &window) const
{
    if (!m_x.isConnected() || !window.handle())
        return false;
    xcb_connection_t *c = m_x.xcb();
    const auto focus = takeReply<xcb_get_input_focus_reply_t>(c, xcb_get_input_focus_reply, xcb_get_input_focus(c));
    return focus && focus->focus == xcb_window_t(window.winId());
}

bool X11FloatingPanels::grabKeyboard(QWindow &window)
{
    // On the toolkit's own connection, so that the keys arrive as the panel's key events. An
    // active grab also wins over every passive one: while it lasts no global hot key fires.
    if (!qtDrawsOnX() || !window.isVisible())
        return false;
    return window.setKeyboardGrabEnabled(true);
}

void X11FloatingPanels::releaseKeyboard(QWindow &window)
{
    if (qtDrawsOnX())
        window.setKeyboardGrabEnabled(false);
}

void X11FloatingPanels::restackSoon()
{
    m_restackSoon.request();
}

void X11FloatingPanels::restackAll()
{
    if (!m_x.isConnected())
        return;
    struct Entry
    {
        xcb_window_t window;
        Level level;
        int raisedAt;
    };
    QList<Entry> visible;
    // Only windows that Qt made on the server have an X window to restack.
    const bool qtWindows = qtDrawsOnX();
    for (const Panel &p : m_panels) {
        if (qtWindows && p.window && p.window->isVisible() && p.window->handle())
            visible.append(Entry{xcb_window_t(p.window->winId()), p.options.level, p.raisedAt});
    }
    for (const Area &a : m_areas) {
        if (a.area && a.area->isVisible() && a.area->window() != XCB_NONE)
            visible.append(Entry{a.area->window(), a.level, a.raisedAt});
    }
    if (visible.isEmpty())
        return;
    std::stable_sort(visible.begin(), visible.end(), [](const Entry &a, const Entry &b) {
        if (a.level != b.level)
            return a.level < b.level;
        return a.raisedAt < b.raisedAt;
    });
    if (qtWindows)
        flushQt();
    // Raising each to the top, back to front, leaves them in that order above everything else.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    for (const Entry &e : visible)
        xcb_configure_window(m_x.xcb(), e.window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    m_x.flush();
}
