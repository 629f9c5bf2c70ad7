#include "Platform/X11/X11WindowSystem.h"

#include "Logging/Log.h"
#include "Platform/FrameLimits.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Frames.h"
#include "Platform/X11/X11Reply.h"
#include "Platform/X11/X11SizeHints.h"
#include "Platform/X11/X11WindowTypes.h"

#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

PendingFrames::Duration monotonicNow()
{
    return std::chrono::duration_cast<PendingFrames::Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

QString hex(std::uint32_t id)
{
    return QStringLiteral("0x%1").arg(id, 0, 16);
}

QString text(const X11Connection::Property &p, xcb_atom_t utf8)
{
    QByteArray bytes = p.data;
    // Lists (WM_CLASS) and C strings end in NUL.
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return p.type == utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

} // namespace

X11WindowSystem::X11WindowSystem(X11Connection &x)
    : m_x(x)
    , m_clientPids(x.xcb())
{
    m_x.addListener([this](const xcb_generic_event_t *e) { handle(e); });
    if (m_x.isConnected()) {
        m_known = readWindowList(m_x.ewmh()->_NET_CLIENT_LIST);
        select(m_known);
        watchSupportingWindow();
        m_x.flush();
    }
}

bool X11WindowSystem::isWindowManagerRunning() const
{
    if (!m_x.isConnected())
        return false;
    xcb_ewmh_connection_t *e = m_x.ewmh();
    // Asked every few seconds: the window manager's own check window is asked in the same round
    // trip as the root, on the guess that it is the one seen last time.
    auto checkCookie = m_x.requestProperty(m_x.root(), e->_NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1);
    auto supportedCookie = m_x.requestProperty(m_x.root(), e->_NET_SUPPORTED, XCB_ATOM_ATOM, 4096);
    const xcb_window_t guess = m_lastWindowManagerCheck;
    std::optional<xcb_get_property_cookie_t> selfCookie;
    if (guess)
        selfCookie = m_x.requestProperty(guess, e->_NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1);
    const auto check = m_x.property(checkCookie);
    const auto supported = m_x.property(supportedCookie);
    auto self = selfCookie ? m_x.property(*selfCookie) : std::nullopt;
    const auto wm = check ? check->first32() : std::nullopt;
    m_lastWindowManagerCheck = wm.value_or(0);
    if (!wm || !*wm)
        return false;
    // A window manager that died leaves the property behind, but not its window.
    if (*wm != guess)
        self = m_x.readProperty(*wm, e->_NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1);
    if (!self || self->first32() != wm)
        return false;
    if (!supported)
        return false;
    const auto atoms = supported->values32();
    for (xcb_atom_t needed : {e->_NET_CLIENT_LIST_STACKING, e->_NET_ACTIVE_WINDOW, e->_NET_MOVERESIZE_WINDOW,
             e->_NET_FRAME_EXTENTS, e->_NET_WM_STATE}) {
        if (std::find(atoms.begin(), atoms.end(), needed) == atoms.end())
            return false;
    }
    return true;
}

QList<WindowRef> X11WindowSystem::stackingOrder() const
{
    QList<WindowRef> list = readWindowList(m_x.ewmh()->_NET_CLIENT_LIST_STACKING);
    std::reverse(list.begin(), list.end());
    return list;
}

std::optional<WindowRef> X11WindowSystem::activeWindow() const
{
    if (!m_x.isConnected())
        return std::nullopt;
    const auto p = m_x.readProperty(m_x.root(), m_x.ewmh()->_NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 1);
    const auto id = p ? p->first32() : std::nullopt;
    if (!id || !*id)
        return std::nullopt;
    return WindowRef(*id);
}

std::optional<WindowInfo> X11WindowSystem::windowInfo(WindowRef window, WindowInfo::Fields fields) const
{
    const QList<WindowInfo> infos = read({window}, fields, true);
    if (infos.isEmpty())
        return std::nullopt;
    return infos.first();
}

QList<WindowInfo> X11WindowSystem::windowInfos(const QList<WindowRef> &windows, WindowInfo::Fields fields) const
{
    return read(windows, fields, true);
}

bool X11WindowSystem::requestFrame(WindowRef window, const QRectF &outerFrame)
{
    return request(window, outerFrame, false);
}

bool X11WindowSystem::requestPosition(WindowRef window, const QPointF &outerOrigin)
{
    const QList<WindowInfo> current = read({window}, WindowInfo::Frame, true);
    if (current.isEmpty()) {
        Log::ax().info(QStringLiteral("Window %1 is gone; position request skipped").arg(hex(window.id)));
        return false;
    }
    return request(window, QRectF(outerOrigin, current.first().frame.size()), true);
}

bool X11WindowSystem::requestFullscreen(WindowRef window, bool fullscreen)
{
    if (!m_x.isConnected() || !window.isValid())
        return false;
    xcb_ewmh_request_change_wm_state(m_x.ewmh(), m_x.screenNumber(), window.id,
        fullscreen ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE, m_x.ewmh()->_NET_WM_STATE_FULLSCREEN, 0,
        XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    m_x.flush();
    return true;
}

bool X11WindowSystem::requestActivate(WindowRef window)
{
    if (!m_x.isConnected() || !window.isValid())
        return false;
    const auto active = activeWindow();
    xcb_ewmh_request_change_active_window(m_x.ewmh(), m_x.screenNumber(), window.id, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
        XCB_CURRENT_TIME, active ? active->id : XCB_NONE);
    m_x.flush();
    return true;
}

QList<WindowRef> X11WindowSystem::readWindowList(xcb_atom_t property) const
{
    QList<WindowRef> list;
    if (!m_x.isConnected())
        return list;
    const auto p = m_x.readProperty(m_x.root(), property, XCB_ATOM_WINDOW, 65536);
    if (!p)
        return list;
    for (std::uint32_t id : p->values32()) {
        if (id)
            list.append(WindowRef(id));
    }
    return list;
}

void X11WindowSystem::select(const QList<WindowRef> &windows)
{
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    for (WindowRef w : windows)
        xcb_change_window_attributes(m_x.xcb(), w.id, XCB_CW_EVENT_MASK, &mask);
}

void X11WindowSystem::watchSupportingWindow()
{
    const auto p = m_x.readProperty(m_x.root(), m_x.ewmh()->_NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1);
    const xcb_window_t previous = m_wmCheck;
    m_wmCheck = p ? p->first32().value_or(0) : 0;
    // What was learnt about how a window manager places frames holds for that one only.
    if (m_wmCheck != previous)
        m_landingOffset = {};
    if (m_wmCheck) {
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_x.xcb(), m_wmCheck, XCB_CW_EVENT_MASK, &mask);
    }
}

QList<WindowInfo> X11WindowSystem::read(
    const QList<WindowRef> &windows, WindowInfo::Fields fields, bool withPending) const
{
    QList<WindowInfo> result;
    if (!m_x.isConnected() || windows.isEmpty())
        return result;
    xcb_connection_t *c = m_x.xcb();
    xcb_ewmh_connection_t *e = m_x.ewmh();
    const X11Connection::Atoms &a = m_x.atoms();
    std::vector<Cookies> cookies(size_t(windows.size()));
    // ICCCM window managers (openbox among them) also put the windows of other desktops in
    // the Iconic state; only an Iconic window on the current desktop is really minimised.
    const bool withState = fields & WindowInfo::State;
    xcb_get_property_cookie_t currentDesktopCookie{};
    if (withState)
        currentDesktopCookie = m_x.requestProperty(m_x.root(), e->_NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const xcb_window_t w = windows[i].id;
        Cookies &k = cookies[size_t(i)];
        k.attributes = xcb_get_window_attributes(c, w);
        if (fields & WindowInfo::Frame) {
            k.geometry = xcb_get_geometry(c, w);
            k.translate = xcb_translate_coordinates(c, w, m_x.root(), 0, 0);
            k.extents = m_x.requestProperty(w, e->_NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4);
            k.normalHints = m_x.requestProperty(w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
        }
        if (fields & WindowInfo::Title) {
            k.netName = m_x.requestProperty(w, e->_NET_WM_NAME, e->UTF8_STRING);
            k.wmName = m_x.requestProperty(w, XCB_ATOM_WM_NAME);
        }
        if (fields & WindowInfo::State) {
            k.netState = m_x.requestProperty(w, e->_NET_WM_STATE, XCB_ATOM_ATOM, 64);
            k.wmState = m_x.requestProperty(w, a.WM_STATE, a.WM_STATE, 2);
        }
        if (fields & WindowInfo::Type) {
            k.type = m_x.requestProperty(w, e->_NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 64);
            k.transient = m_x.requestProperty(w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
        }
        if (fields & WindowInfo::Identity) {
            k.pid = m_x.requestProperty(w, e->_NET_WM_PID, XCB_ATOM_CARDINAL, 1);
            k.machine = m_x.requestProperty(w, a.WM_CLIENT_MACHINE);
            k.wmClass = m_x.requestProperty(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
            k.gtk = m_x.requestProperty(w, a.GTK_APPLICATION_ID);
            k.kde = m_x.requestProperty(w, a.KDE_NET_WM_DESKTOP_FILE);
            k.clientPid = m_clientPids.request(w);
        }
        if (fields & (WindowInfo::Desktop | WindowInfo::State))
            k.desktop = m_x.requestProperty(w, e->_NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 1);
    }
    std::optional<std::uint32_t> currentDesktop;
    if (withState) {
        if (auto reply = m_x.property(currentDesktopCookie))
            currentDesktop = reply->first32();
    }

    const auto now = monotonicNow();
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const WindowRef window = windows[i];
        Cookies &k = cookies[size_t(i)];
        WindowInfo info;
        info.window = window;
        info.fields = fields;
        // Every reply is taken, also for a window that turns out to be gone, so none is left
        // waiting in xcb.
        auto attributes
            = takeReply<xcb_get_window_attributes_reply_t>(c, xcb_get_window_attributes_reply, k.attributes);
        bool exists = bool(attributes);
        if (attributes)
            info.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        if (fields & WindowInfo::Frame) {
            auto geometry = takeReply<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, k.geometry);
            auto translate
                = takeReply<xcb_translate_coordinates_reply_t>(c, xcb_translate_coordinates_reply, k.translate);
            auto extents = m_x.property(k.extents);
            auto normalHints = m_x.property(k.normalHints);
            if (normalHints)
                info.sizeHints = X11SizeHints::parse(normalHints->values32());
            if (!geometry || !translate) {
                exists = false;
            } else {
                info.frameExtents
                    = X11Frames::extentsFromProperty(extents ? extents->values32() : std::vector<std::uint32_t>{});
                info.frame = X11Frames::outerFrame(QPointF(translate->dst_x, translate->dst_y),
                    QSizeF(geometry->width, geometry->height), geometry->border_width, info.frameExtents);
                if (withPending) {
                    if (auto pending = m_pending.frame(window, now))
                        info.frame = *pending;
                }
            }
        }
        if (fields & WindowInfo::Title) {
            auto netName = m_x.property(k.netName);
            auto wmName = m_x.property(k.wmName);
            if (netName && netName->exists())
                info.title = text(*netName, e->UTF8_STRING);
            else if (wmName && wmName->exists())
                info.title = text(*wmName, e->UTF8_STRING);
        }
        auto desktop = fields & (WindowInfo::Desktop | WindowInfo::State) ? m_x.property(k.desktop) : std::nullopt;
        const std::optional<std::uint32_t> windowDesktop = desktop ? desktop->first32() : std::nullopt;
        if (fields & WindowInfo::State) {
            auto netState = m_x.property(k.netState);
            auto wmState = m_x.property(k.wmState);
            for (std::uint32_t atom : netState ? netState->values32() : std::vector<std::uint32_t>{}) {
                if (atom == e->_NET_WM_STATE_HIDDEN)
                    info.minimized = true;
                else if (atom == e->_NET_WM_STATE_FULLSCREEN)
                    info.fullscreen = true;
                else if (atom == e->_NET_WM_STATE_MAXIMIZED_VERT)
                    info.maximizedVert = true;
                else if (atom == e->_NET_WM_STATE_MAXIMIZED_HORZ)
                    info.maximizedHorz = true;
                else if (atom == e->_NET_WM_STATE_ABOVE)
                    info.above = true;
                else if (atom == e->_NET_WM_STATE_BELOW)
                    info.below = true;
                else if (atom == e->_NET_WM_STATE_SKIP_TASKBAR)
                    info.skipTaskbar = true;
            }
            const bool onCurrentDesktop = !windowDesktop || !currentDesktop || *windowDesktop == 0xFFFFFFFFu
                || *windowDesktop == *currentDesktop;
            if (wmState && wmState->first32() == 3u && onCurrentDesktop) // IconicState
                info.minimized = true;
        }
        if (fields & WindowInfo::Type) {
            auto type = m_x.property(k.type);
            auto transient = m_x.property(k.transient);
            info.type = X11WindowTypes::fromAtoms(type ? type->values32() : std::vector<std::uint32_t>{}, *e);
            info.transient = transient && transient->first32().value_or(0) != 0;
        }
        if (fields & WindowInfo::Identity) {
            auto pid = m_x.property(k.pid);
            auto machine = m_x.property(k.machine);
            auto wmClass = m_x.property(k.wmClass);
            auto gtk = m_x.property(k.gtk);
            auto kde = m_x.property(k.kde);
            if (machine && machine->exists())
                info.clientMachine = text(*machine, e->UTF8_STRING);
            // A pid means something only on the host it came from.
            const bool local
                = !info.clientMachine.isEmpty() && info.clientMachine.compare(m_x.hostName(), Qt::CaseInsensitive) == 0;
            const auto serverPid = m_clientPids.pid(k.clientPid);
            if (local && pid && pid->first32())
                info.pid = std::int32_t(*pid->first32());
            else if (local && serverPid) // a client that does not publish its pid
                info.pid = *serverPid;
            if (wmClass && wmClass->exists()) {
                const QList<QByteArray> parts = wmClass->data.split('\0');
                info.wmClassInstance = QString::fromLatin1(parts.value(0));
                info.wmClassClass = QString::fromLatin1(parts.value(1));
            }
            if (gtk && gtk->exists())
                info.gtkApplicationId = text(*gtk, e->UTF8_STRING);
            if (kde && kde->exists())
                info.kdeDesktopFile = text(*kde, e->UTF8_STRING);
        }
        if (fields & WindowInfo::Desktop)
            info.desktop = windowDesktop;
        if (exists)
            result.append(info);
    }
    m_x.dispatchSoon();
    return result;
}

bool X11WindowSystem::request(WindowRef window, const QRectF &outerFrame, bool positionOnly, bool mayDefer)
{
    if (!m_x.isConnected())
        return false;
    if (!FrameLimits::isUsable(outerFrame)) {
        Log::ax().error(QStringLiteral("Rejected an unusable frame request for window %1").arg(hex(window.id)));
        return false;
    }
    xcb_connection_t *c = m_x.xcb();
    xcb_ewmh_connection_t *e = m_x.ewmh();
    auto geometryCookie = xcb_get_geometry(c, window.id);
    auto extentsCookie = m_x.requestProperty(window.id, e->_NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4);
    auto stateCookie = m_x.requestProperty(window.id, e->_NET_WM_STATE, XCB_ATOM_ATOM, 64);
    auto geometry = takeReply<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, geometryCookie);
    auto extents = m_x.property(extentsCookie);
    auto state = m_x.property(stateCookie);
    if (!geometry) {
        Log::ax().info(QStringLiteral("Window %1 is gone; frame request skipped").arg(hex(window.id)));
        m_pending.forget(window);
        return false;
    }
    const X11Frames::ClientRequest r = X11Frames::clientRequest(outerFrame,
        X11Frames::extentsFromProperty(extents ? extents->values32() : std::vector<std::uint32_t>{}),
        geometry->border_width, positionOnly);
    if (r.clamped) {
        Log::ax().info(QStringLiteral("Clamped the frame request for window %1 to %2, %3, %4 x %5")
                           .arg(hex(window.id))
                           .arg(r.outer.x())
                           .arg(r.outer.y())
                           .arg(r.outer.width())
                           .arg(r.outer.height()));
    }

    const auto states = state ? state->values32() : std::vector<std::uint32_t>{};
    const bool maximized = std::any_of(states.begin(), states.end(),
        [e](std::uint32_t s) { return s == e->_NET_WM_STATE_MAXIMIZED_VERT || s == e->_NET_WM_STATE_MAXIMIZED_HORZ; });
    m_pending.request(window, r.outer, monotonicNow());
    // A window manager that ignores the gravity of moves is sent the origin it needs to put the
    // frame where it was asked.
    const long sx = std::clamp(r.x - std::lround(m_landingOffset.x()), -32768L, 32767L);
    const long sy = std::clamp(r.y - std::lround(m_landingOffset.y()), -32768L, 32767L);
    if (maximized && !mayDefer) {
        xcb_ewmh_request_change_wm_state(e, m_x.screenNumber(), window.id, XCB_EWMH_WM_STATE_REMOVE,
            e->_NET_WM_STATE_MAXIMIZED_VERT, e->_NET_WM_STATE_MAXIMIZED_HORZ, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    } else if (maximized) {
        // A maximised window ignores geometry requests, and its decorations change size when
        // it leaves that state; the request goes out once the window manager has restored
        // it (or after a short wait, should it never say so).
        xcb_ewmh_request_change_wm_state(e, m_x.screenNumber(), window.id, XCB_EWMH_WM_STATE_REMOVE,
            e->_NET_WM_STATE_MAXIMIZED_VERT, e->_NET_WM_STATE_MAXIMIZED_HORZ, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        m_x.flush();
        m_deferred.insert(window, Deferred{outerFrame, positionOnly});
        QTimer::singleShot(restoreWait, this, [this, window] { sendDeferred(window, true); });
        return true;
    }
    send(window, sx, sy, r.width, r.height, positionOnly);
    return true;
}

void X11WindowSystem::send(WindowRef window, long x, long y, long width, long height, bool positionOnly)
{
    auto flags = xcb_ewmh_moveresize_window_opt_flags_t(XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y);
    if (!positionOnly)
        flags = xcb_ewmh_moveresize_window_opt_flags_t(
            flags | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
    xcb_ewmh_request_moveresize_window(m_x.ewmh(), m_x.screenNumber(), window.id, XCB_GRAVITY_NORTH_WEST,
        XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, flags, std::uint32_t(std::int32_t(x)), std::uint32_t(std::int32_t(y)),
        std::uint32_t(width), std::uint32_t(height));
    m_x.flush();
}

void X11WindowSystem::sendDeferred(WindowRef window, bool anyway)
{
    auto it = m_deferred.find(window);
    if (it == m_deferred.end())
        return;
    if (!anyway) {
        const auto state = m_x.readProperty(window.id, m_x.ewmh()->_NET_WM_STATE, XCB_ATOM_ATOM, 64);
        const auto states = state ? state->values32() : std::vector<std::uint32_t>{};
        xcb_ewmh_connection_t *e = m_x.ewmh();
        if (std::any_of(states.begin(), states.end(), [e](std::uint32_t s) {
                return s == e->_NET_WM_STATE_MAXIMIZED_VERT || s == e->_NET_WM_STATE_MAXIMIZED_HORZ;
            }))
            return;
    }
    const Deferred deferred = *it;
    m_deferred.erase(it);
    request(window, deferred.frame, deferred.positionOnly, false);
}

void X11WindowSystem::refreshClientList()
{
    const QList<WindowRef> now = readWindowList(m_x.ewmh()->_NET_CLIENT_LIST);
    const QSet<WindowRef> before(m_known.cbegin(), m_known.cend());
    const QSet<WindowRef> after(now.cbegin(), now.cend());
    QList<WindowRef> added;
    for (WindowRef w : now) {
        if (!before.contains(w))
            added.append(w);
    }
    select(added);
    m_x.flush();
    const QList<WindowRef> previous = m_known;
    m_known = now;
    for (WindowRef w : previous) {
        if (!after.contains(w)) {
            m_pending.forget(w);
            m_deferred.remove(w);
            Q_EMIT windowDestroyed(w);
        }
    }
    for (WindowRef w : added)
        Q_EMIT windowCreated(w);
    Q_EMIT managedWindowsChanged();
}

void X11WindowSystem::handle(const xcb_generic_event_t *event)
{
    xcb_ewmh_connection_t *e = m_x.ewmh();
    switch (event->response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (p->window == m_x.root()) {
            if (p->atom == e->_NET_CLIENT_LIST)
                refreshClientList();
            else if (p->atom == e->_NET_CLIENT_LIST_STACKING)
                Q_EMIT stackingOrderChanged();
            else if (p->atom == e->_NET_ACTIVE_WINDOW)
                Q_EMIT activeWindowChanged();
            else if (p->atom == e->_NET_SUPPORTING_WM_CHECK || p->atom == e->_NET_SUPPORTED) {
                watchSupportingWindow();
                Q_EMIT windowManagerChanged();
            }
            return;
        }
        const WindowRef w(p->window);
        if ((p->atom == e->_NET_WM_STATE || p->atom == e->_NET_FRAME_EXTENTS) && m_deferred.contains(w))
            sendDeferred(w, false);
        if (p->atom == e->_NET_FRAME_EXTENTS)
            Q_EMIT windowFrameChanged(w);
        else if (p->atom == e->_NET_WM_STATE || p->atom == e->_NET_WM_NAME || p->atom == XCB_ATOM_WM_NAME
            || p->atom == e->_NET_WM_DESKTOP || p->atom == m_x.atoms().WM_STATE || p->atom == e->_NET_WM_WINDOW_TYPE)
            Q_EMIT windowPropertiesChanged(w);
        return;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto *c = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        const WindowRef w(c->window);
        if (c->window == m_x.root() || !m_known.contains(w))
            return;
        if (m_pending.frame(w, monotonicNow())) {
            const QList<WindowInfo> actual = read({w}, WindowInfo::Frame, false);
            if (!actual.isEmpty())
                m_pending.confirm(w, actual.first().frame);
        }
        Q_EMIT windowFrameChanged(w);
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *d = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
        if (d->window == m_wmCheck && m_wmCheck) {
            m_wmCheck = 0;
            m_landingOffset = {};
            Q_EMIT windowManagerChanged();
        }
        const WindowRef w(d->window);
        m_pending.forget(w);
        m_deferred.remove(w);
        if (m_known.removeAll(w) > 0) {
            Q_EMIT windowDestroyed(w);
            Q_EMIT managedWindowsChanged();
        }
        return;
    }
    default:
        return;
    }
}
