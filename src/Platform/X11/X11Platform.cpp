#include "Platform/X11/X11Platform.h"

#include "Logging/Log.h"
#include "Platform/FrameLimits.h"
#include "Platform/PendingFrames.h"
#include "Platform/X11/X11ClientPids.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11SizeHints.h"
#include "Platform/X11/X11WorkArea.h"

#include <QHash>
#include <QSet>
#include <QTimer>

#include <xcb/randr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template<typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Takes a reply and drops the error that comes instead of it.
template<typename R, typename Cookie, typename Fn>
Reply<R> take(xcb_connection_t *c, Fn replyFn, Cookie cookie)
{
    xcb_generic_error_t *error = nullptr;
    Reply<R> reply(replyFn(c, cookie, &error));
    std::free(error);
    return reply;
}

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

// ---------------------------------------------------------------------------------------------
// Windows

class X11Platform::Windows final : public WindowSystem
{
public:
    explicit Windows(X11Connection &x)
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

    bool isConnected() const override { return m_x.isConnected(); }

    bool isWindowManagerRunning() const override
    {
        if (!m_x.isConnected())
            return false;
        xcb_ewmh_connection_t *e = m_x.ewmh();
        auto checkCookie = m_x.requestProperty(m_x.root(), e->_NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1);
        auto supportedCookie = m_x.requestProperty(m_x.root(), e->_NET_SUPPORTED, XCB_ATOM_ATOM, 4096);
        const auto check = m_x.property(checkCookie);
        const auto supported = m_x.property(supportedCookie);
        const auto wm = check ? check->first32() : std::nullopt;
        if (!wm || !*wm)
            return false;
        // A window manager that died leaves the property behind, but not its window.
        const auto self = m_x.readProperty(*wm, e->_NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1);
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

    QList<WindowRef> managedWindows() const override { return readWindowList(m_x.ewmh()->_NET_CLIENT_LIST); }

    QList<WindowRef> stackingOrder() const override
    {
        QList<WindowRef> list = readWindowList(m_x.ewmh()->_NET_CLIENT_LIST_STACKING);
        std::reverse(list.begin(), list.end());
        return list;
    }

    std::optional<WindowRef> activeWindow() const override
    {
        if (!m_x.isConnected())
            return std::nullopt;
        const auto p = m_x.readProperty(m_x.root(), m_x.ewmh()->_NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 1);
        const auto id = p ? p->first32() : std::nullopt;
        if (!id || !*id)
            return std::nullopt;
        return WindowRef(*id);
    }

    std::optional<WindowInfo> windowInfo(WindowRef window, WindowInfo::Fields fields) const override
    {
        const QList<WindowInfo> infos = read({window}, fields, true);
        if (infos.isEmpty())
            return std::nullopt;
        return infos.first();
    }

    QList<WindowInfo> windowInfos(const QList<WindowRef> &windows, WindowInfo::Fields fields) const override
    {
        return read(windows, fields, true);
    }

    bool requestFrame(WindowRef window, const QRectF &outerFrame) override
    {
        return request(window, outerFrame, false);
    }

    bool requestPosition(WindowRef window, const QPointF &outerOrigin) override
    {
        const QList<WindowInfo> current = read({window}, WindowInfo::Frame, true);
        if (current.isEmpty()) {
            Log::ax().info(QStringLiteral("Window %1 is gone; position request skipped").arg(hex(window.id)));
            return false;
        }
        return request(window, QRectF(outerOrigin, current.first().frame.size()), true);
    }

    QPointF landingOffset() const override { return m_landingOffset; }
    void setLandingOffset(const QPointF &offset) override { m_landingOffset = offset; }

    bool requestFullscreen(WindowRef window, bool fullscreen) override
    {
        if (!m_x.isConnected() || !window.isValid())
            return false;
        xcb_ewmh_request_change_wm_state(m_x.ewmh(), m_x.screenNumber(), window.id,
            fullscreen ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE, m_x.ewmh()->_NET_WM_STATE_FULLSCREEN, 0,
            XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        m_x.flush();
        return true;
    }

    bool requestActivate(WindowRef window) override
    {
        if (!m_x.isConnected() || !window.isValid())
            return false;
        const auto active = activeWindow();
        xcb_ewmh_request_change_active_window(m_x.ewmh(), m_x.screenNumber(), window.id,
            XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, active ? active->id : XCB_NONE);
        m_x.flush();
        return true;
    }

    // Struts of the managed windows, for the visible frames.
    QList<WindowRef> known() const { return m_known; }

private:
    QList<WindowRef> readWindowList(xcb_atom_t property) const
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

    void select(const QList<WindowRef> &windows)
    {
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        for (WindowRef w : windows)
            xcb_change_window_attributes(m_x.xcb(), w.id, XCB_CW_EVENT_MASK, &mask);
    }

    void watchSupportingWindow()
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

    struct Cookies
    {
        xcb_get_window_attributes_cookie_t attributes{};
        xcb_get_geometry_cookie_t geometry{};
        xcb_translate_coordinates_cookie_t translate{};
        xcb_get_property_cookie_t extents{}, normalHints{}, netName{}, wmName{}, netState{}, wmState{}, type{},
            transient{}, pid{}, machine{}, wmClass{}, gtk{}, kde{}, desktop{};
        X11ClientPids::Cookie clientPid{};
    };

    // All requests of all windows first, then all replies: one round trip for the lot.
    QList<WindowInfo> read(const QList<WindowRef> &windows, WindowInfo::Fields fields, bool withPending) const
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
            auto attributes = take<xcb_get_window_attributes_reply_t>(c, xcb_get_window_attributes_reply, k.attributes);
            bool exists = bool(attributes);
            if (attributes)
                info.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            if (fields & WindowInfo::Frame) {
                auto geometry = take<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, k.geometry);
                auto translate
                    = take<xcb_translate_coordinates_reply_t>(c, xcb_translate_coordinates_reply, k.translate);
                auto extents = m_x.property(k.extents);
                auto normalHints = m_x.property(k.normalHints);
                if (normalHints)
                    info.sizeHints = X11SizeHints::parse(normalHints->values32());
                if (!geometry || !translate) {
                    exists = false;
                } else {
                    const auto ext = extents ? extents->values32() : std::vector<std::uint32_t>{};
                    const double bw = geometry->border_width;
                    if (ext.size() >= 4)
                        info.frameExtents = QMarginsF(ext[0], ext[2], ext[1], ext[3]);
                    const QMarginsF &m = info.frameExtents;
                    info.frame = QRectF(translate->dst_x - bw - m.left(), translate->dst_y - bw - m.top(),
                        geometry->width + 2 * bw + m.left() + m.right(),
                        geometry->height + 2 * bw + m.top() + m.bottom());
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
                info.type = windowType(type ? type->values32() : std::vector<std::uint32_t>{});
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
                const bool local = !info.clientMachine.isEmpty()
                    && info.clientMachine.compare(m_x.hostName(), Qt::CaseInsensitive) == 0;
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

    WindowType windowType(const std::vector<std::uint32_t> &atoms) const
    {
        xcb_ewmh_connection_t *e = m_x.ewmh();
        if (atoms.empty())
            return WindowType::Untyped;
        // The first type the program knows wins, as EWMH asks.
        for (std::uint32_t atom : atoms) {
            if (atom == e->_NET_WM_WINDOW_TYPE_NORMAL)
                return WindowType::Normal;
            if (atom == e->_NET_WM_WINDOW_TYPE_DIALOG)
                return WindowType::Dialog;
            if (atom == e->_NET_WM_WINDOW_TYPE_UTILITY)
                return WindowType::Utility;
            if (atom == e->_NET_WM_WINDOW_TYPE_TOOLBAR)
                return WindowType::Toolbar;
            if (atom == e->_NET_WM_WINDOW_TYPE_MENU || atom == e->_NET_WM_WINDOW_TYPE_DROPDOWN_MENU
                || atom == e->_NET_WM_WINDOW_TYPE_POPUP_MENU)
                return WindowType::Menu;
            if (atom == e->_NET_WM_WINDOW_TYPE_SPLASH)
                return WindowType::Splash;
            if (atom == e->_NET_WM_WINDOW_TYPE_DOCK)
                return WindowType::Dock;
            if (atom == e->_NET_WM_WINDOW_TYPE_DESKTOP)
                return WindowType::Desktop;
            if (atom == e->_NET_WM_WINDOW_TYPE_NOTIFICATION)
                return WindowType::Notification;
        }
        return WindowType::Other;
    }

    bool request(WindowRef window, const QRectF &outerFrame, bool positionOnly, bool mayDefer = true)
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
        auto geometry = take<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, geometryCookie);
        auto extents = m_x.property(extentsCookie);
        auto state = m_x.property(stateCookie);
        if (!geometry) {
            Log::ax().info(QStringLiteral("Window %1 is gone; frame request skipped").arg(hex(window.id)));
            m_pending.forget(window);
            return false;
        }
        const auto ext = extents ? extents->values32() : std::vector<std::uint32_t>{};
        const long left = ext.size() >= 4 ? long(ext[0]) : 0;
        const long right = ext.size() >= 4 ? long(ext[1]) : 0;
        const long top = ext.size() >= 4 ? long(ext[2]) : 0;
        const long bottom = ext.size() >= 4 ? long(ext[3]) : 0;
        const long border = 2 * long(geometry->border_width);

        const QRectF f = outerFrame.normalized();
        const long x = std::lround(f.x());
        const long y = std::lround(f.y());
        const long width = std::lround(f.width()) - left - right - border;
        const long height = std::lround(f.height()) - top - bottom - border;
        // The protocol carries positions in 16 signed bits and sizes in 16 unsigned bits, and a
        // window is at least one pixel.
        const long cx = std::clamp(x, -32768L, 32767L);
        const long cy = std::clamp(y, -32768L, 32767L);
        const long cw = std::clamp(width, 1L, 65535L);
        const long ch = std::clamp(height, 1L, 65535L);
        if (cx != x || cy != y || (!positionOnly && (cw != width || ch != height))) {
            Log::ax().info(QStringLiteral("Clamped the frame request for window %1 to %2, %3, %4 x %5")
                               .arg(hex(window.id))
                               .arg(cx)
                               .arg(cy)
                               .arg(cw + left + right + border)
                               .arg(ch + top + bottom + border));
        }

        const auto states = state ? state->values32() : std::vector<std::uint32_t>{};
        const bool maximized = std::any_of(states.begin(), states.end(), [e](std::uint32_t s) {
            return s == e->_NET_WM_STATE_MAXIMIZED_VERT || s == e->_NET_WM_STATE_MAXIMIZED_HORZ;
        });
        const QRectF requested = positionOnly
            ? QRectF(double(cx), double(cy), f.width(), f.height())
            : QRectF(double(cx), double(cy), double(cw + left + right + border), double(ch + top + bottom + border));
        m_pending.request(window, requested, monotonicNow());
        // A window manager that ignores the gravity of moves is sent the origin it needs to put the
        // frame where it was asked.
        const long sx = std::clamp(cx - std::lround(m_landingOffset.x()), -32768L, 32767L);
        const long sy = std::clamp(cy - std::lround(m_landingOffset.y()), -32768L, 32767L);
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
        send(window, sx, sy, cw, ch, positionOnly);
        return true;
    }

    void send(WindowRef window, long x, long y, long width, long height, bool positionOnly)
    {
        auto flags
            = xcb_ewmh_moveresize_window_opt_flags_t(XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y);
        if (!positionOnly)
            flags = xcb_ewmh_moveresize_window_opt_flags_t(
                flags | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
        xcb_ewmh_request_moveresize_window(m_x.ewmh(), m_x.screenNumber(), window.id, XCB_GRAVITY_NORTH_WEST,
            XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, flags, std::uint32_t(std::int32_t(x)), std::uint32_t(std::int32_t(y)),
            std::uint32_t(width), std::uint32_t(height));
        m_x.flush();
    }

    // Sends a request held back for a maximised window once it is no longer maximised (or when
    // `anyway`), with the decorations it has now.
    void sendDeferred(WindowRef window, bool anyway)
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

    void refreshClientList()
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

    void handle(const xcb_generic_event_t *event)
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
                || p->atom == e->_NET_WM_DESKTOP || p->atom == m_x.atoms().WM_STATE
                || p->atom == e->_NET_WM_WINDOW_TYPE)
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

    struct Deferred
    {
        QRectF frame;
        bool positionOnly = false;
    };
    static constexpr std::chrono::milliseconds restoreWait{50};

    X11Connection &m_x;
    X11ClientPids m_clientPids;
    QList<WindowRef> m_known;
    QHash<WindowRef, Deferred> m_deferred;
    mutable PendingFrames m_pending;
    xcb_window_t m_wmCheck = 0;
    QPointF m_landingOffset;
};

// ---------------------------------------------------------------------------------------------
// Displays

class X11Platform::Displays final : public DisplaySystem
{
public:
    Displays(X11Connection &x, Windows &windows)
        : m_x(x)
        , m_windows(windows)
    {
        m_x.addListener([this](const xcb_generic_event_t *e) { handle(e); });
        m_screens = read();
    }

    QList<PlatformScreen> screens() const override { return m_screens; }

    void refresh()
    {
        QList<PlatformScreen> now = read();
        if (now == m_screens)
            return;
        m_screens = std::move(now);
        Q_EMIT screensChanged();
    }

private:
    // Several events of one change (RandR sends a burst) give one refresh, on a later turn of the
    // event loop.
    void scheduleRefresh()
    {
        if (m_refreshPending)
            return;
        m_refreshPending = true;
        QTimer::singleShot(0, this, [this] {
            m_refreshPending = false;
            refresh();
        });
    }

    void handle(const xcb_generic_event_t *event)
    {
        const int type = event->response_type & 0x7F;
        const int base = m_x.randrEventBase();
        if (base >= 0 && (type == base + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == base + XCB_RANDR_NOTIFY)) {
            scheduleRefresh();
            return;
        }
        if (type == XCB_CONFIGURE_NOTIFY
            && reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window == m_x.root()) {
            scheduleRefresh();
            return;
        }
        if (type != XCB_PROPERTY_NOTIFY)
            return;
        const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        xcb_ewmh_connection_t *e = m_x.ewmh();
        if (p->atom == e->_NET_WM_STRUT || p->atom == e->_NET_WM_STRUT_PARTIAL
            || (p->window == m_x.root()
                && (p->atom == e->_NET_CLIENT_LIST || p->atom == e->_NET_WORKAREA
                    || p->atom == e->_NET_CURRENT_DESKTOP)))
            scheduleRefresh();
    }

    QList<PlatformScreen> read() const
    {
        QList<PlatformScreen> result;
        if (!m_x.isConnected())
            return result;
        xcb_connection_t *c = m_x.xcb();
        auto rootGeometry = take<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, xcb_get_geometry(c, m_x.root()));
        if (!rootGeometry)
            return result;
        const QSizeF rootSize(rootGeometry->width, rootGeometry->height);

        if (m_x.randrEventBase() >= 0) {
            auto monitors = take<xcb_randr_get_monitors_reply_t>(
                c, xcb_randr_get_monitors_reply, xcb_randr_get_monitors(c, m_x.root(), 1));
            if (monitors) {
                struct Pending
                {
                    PlatformScreen screen;
                    xcb_get_atom_name_cookie_t name{};
                    bool hasOutput = false;
                    xcb_randr_get_output_property_cookie_t edid{};
                };
                std::vector<Pending> pending;
                for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
                     xcb_randr_monitor_info_next(&it)) {
                    const xcb_randr_monitor_info_t *m = it.data;
                    Pending p;
                    p.screen.frame = QRectF(m->x, m->y, m->width, m->height);
                    p.screen.primary = m->primary;
                    p.name = xcb_get_atom_name(c, m->name);
                    if (xcb_randr_monitor_info_outputs_length(m) > 0) {
                        p.hasOutput = true;
                        p.edid = xcb_randr_get_output_property(
                            c, xcb_randr_monitor_info_outputs(m)[0], m_x.atoms().EDID, XCB_ATOM_ANY, 0, 256, 0, 0);
                    }
                    pending.push_back(p);
                }
                for (Pending &p : pending) {
                    auto name = take<xcb_get_atom_name_reply_t>(c, xcb_get_atom_name_reply, p.name);
                    if (name)
                        p.screen.name = QString::fromUtf8(
                            xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
                    if (p.hasOutput) {
                        auto edid = take<xcb_randr_get_output_property_reply_t>(
                            c, xcb_randr_get_output_property_reply, p.edid);
                        if (edid && edid->format == 8)
                            p.screen.edid = QByteArray(
                                reinterpret_cast<const char *>(xcb_randr_get_output_property_data(edid.get())),
                                xcb_randr_get_output_property_data_length(edid.get()));
                    }
                    result.append(p.screen);
                }
            }
        }
        if (result.isEmpty()) {
            PlatformScreen whole;
            whole.name = QStringLiteral("screen");
            whole.frame = QRectF(QPointF(0, 0), rootSize);
            whole.primary = true;
            result.append(whole);
        }
        std::stable_partition(result.begin(), result.end(), [](const PlatformScreen &s) { return s.primary; });

        const auto struts = readStruts(rootSize);
        const auto workArea = readWorkArea(rootSize);
        QMarginsF clientStruts;
        for (const Strut &s : struts) {
            switch (s.side) {
            case 0:
                clientStruts.setLeft(std::max(clientStruts.left(), s.reserved.right()));
                break;
            case 1:
                clientStruts.setRight(std::max(clientStruts.right(), rootSize.width() - s.reserved.left()));
                break;
            case 2:
                clientStruts.setTop(std::max(clientStruts.top(), s.reserved.bottom()));
                break;
            default:
                clientStruts.setBottom(std::max(clientStruts.bottom(), rootSize.height() - s.reserved.top()));
                break;
            }
        }
        for (PlatformScreen &s : result)
            s.visibleFrame
                = X11WorkArea::visibleFrame(s.frame, visible(s.frame, struts), clientStruts, workArea, rootSize);
        return result;
    }

    struct Strut
    {
        QRectF reserved; // the root area the dock keeps for itself
        int side; // 0 left, 1 right, 2 top, 3 bottom
    };

    // The window manager's work area of the current desktop, for the panels it draws itself.
    std::optional<QRectF> readWorkArea(const QSizeF &root) const
    {
        xcb_ewmh_connection_t *e = m_x.ewmh();
        auto areaCookie = m_x.requestProperty(m_x.root(), e->_NET_WORKAREA, XCB_ATOM_CARDINAL, 4 * 64);
        auto desktopCookie = m_x.requestProperty(m_x.root(), e->_NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
        const auto area = m_x.property(areaCookie);
        const auto desktop = m_x.property(desktopCookie);
        if (!area)
            return std::nullopt;
        return X11WorkArea::forDesktop(area->values32(), desktop ? desktop->first32().value_or(0) : 0, root);
    }

    std::vector<Strut> readStruts(const QSizeF &root) const
    {
        std::vector<Strut> struts;
        const QList<WindowRef> windows = m_windows.known();
        xcb_ewmh_connection_t *e = m_x.ewmh();
        std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
        for (WindowRef w : windows)
            cookies.emplace_back(m_x.requestProperty(w.id, e->_NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 12),
                m_x.requestProperty(w.id, e->_NET_WM_STRUT, XCB_ATOM_CARDINAL, 4));
        for (auto &[partialCookie, plainCookie] : cookies) {
            const auto partial = m_x.property(partialCookie);
            const auto plain = m_x.property(plainCookie);
            std::vector<std::uint32_t> v = partial ? partial->values32() : std::vector<std::uint32_t>{};
            if (v.size() < 12) {
                const auto p = plain ? plain->values32() : std::vector<std::uint32_t>{};
                if (p.size() < 4)
                    continue;
                const auto w = std::uint32_t(root.width()) - 1;
                const auto h = std::uint32_t(root.height()) - 1;
                v = {p[0], p[1], p[2], p[3], 0, h, 0, h, 0, w, 0, w};
            }
            if (v[0])
                struts.push_back({QRectF(0, v[4], v[0], double(v[5]) - v[4] + 1), 0});
            if (v[1])
                struts.push_back({QRectF(root.width() - v[1], v[6], v[1], double(v[7]) - v[6] + 1), 1});
            if (v[2])
                struts.push_back({QRectF(v[8], 0, double(v[9]) - v[8] + 1, v[2]), 2});
            if (v[3])
                struts.push_back({QRectF(v[10], root.height() - v[3], double(v[11]) - v[10] + 1, v[3]), 3});
        }
        return struts;
    }

    static QRectF visible(const QRectF &frame, const std::vector<Strut> &struts)
    {
        double left = frame.left(), right = frame.right(), top = frame.top(), bottom = frame.bottom();
        for (const Strut &s : struts) {
            if (!s.reserved.intersects(frame))
                continue;
            switch (s.side) {
            case 0:
                left = std::max(left, s.reserved.right());
                break;
            case 1:
                right = std::min(right, s.reserved.left());
                break;
            case 2:
                top = std::max(top, s.reserved.bottom());
                break;
            default:
                bottom = std::min(bottom, s.reserved.top());
                break;
            }
        }
        if (right < left || bottom < top)
            return QRectF(frame.topLeft(), QSizeF(0, 0));
        return QRectF(left, top, right - left, bottom - top);
    }

    X11Connection &m_x;
    Windows &m_windows;
    QList<PlatformScreen> m_screens;
    bool m_refreshPending = false;
};

// ---------------------------------------------------------------------------------------------
// Desktops

class X11Platform::Desktops final : public DesktopSystem
{
public:
    explicit Desktops(X11Connection &x)
        : m_x(x)
    {
        m_x.addListener([this](const xcb_generic_event_t *event) {
            if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
                return;
            const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (p->window == m_x.root()
                && (p->atom == m_x.ewmh()->_NET_CURRENT_DESKTOP || p->atom == m_x.ewmh()->_NET_NUMBER_OF_DESKTOPS))
                Q_EMIT desktopsChanged();
        });
    }

    int desktopCount() const override
    {
        const auto p = m_x.isConnected()
            ? m_x.readProperty(m_x.root(), m_x.ewmh()->_NET_NUMBER_OF_DESKTOPS, XCB_ATOM_CARDINAL, 1)
            : std::nullopt;
        return p ? int(p->first32().value_or(0)) : 0;
    }

    std::uint32_t currentDesktop() const override
    {
        const auto p = m_x.isConnected()
            ? m_x.readProperty(m_x.root(), m_x.ewmh()->_NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1)
            : std::nullopt;
        return p ? p->first32().value_or(0) : 0;
    }

    bool requestDesktop(std::uint32_t index) override
    {
        if (!m_x.isConnected())
            return false;
        xcb_ewmh_request_change_current_desktop(m_x.ewmh(), m_x.screenNumber(), index, XCB_CURRENT_TIME);
        m_x.flush();
        return true;
    }

private:
    X11Connection &m_x;
};

// ---------------------------------------------------------------------------------------------

X11Platform::X11Platform(const QByteArray &display)
    : m_connection(std::make_unique<X11Connection>(display))
    , m_windows(std::make_unique<Windows>(*m_connection))
    , m_displays(std::make_unique<Displays>(*m_connection, *m_windows))
    , m_desktops(std::make_unique<Desktops>(*m_connection))
{ }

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

Platform::Backend X11Platform::backend(Scheduler &scheduler)
{
    return Platform::Backend{m_windows.get(), m_displays.get(), m_desktops.get(), &scheduler};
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
