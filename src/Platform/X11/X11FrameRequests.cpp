/*
 * Turns a wanted outer frame into _NET_MOVERESIZE_WINDOW messages for the window manager. An
 * accepted request is reduced to a position and client size by X11Frames, noted in m_pending, then
 * sent, or parked in m_deferred while a maximised window is restored. A change of the window's
 * state or extents, or else a timer, hands the parked entry to sendDeferred, which runs it through
 * request again with fresh measurements and no second wait.
 */
#include "Platform/X11/X11FrameRequests.h"

#include "Platform/X11/X11Id.h"

#include "Logging/Log.h"
#include "Platform/FrameLimits.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Frames.h"
#include "Platform/X11/X11Reply.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

using X11Id::hex;

namespace {

PendingFrames::Duration monotonicNow()
{
    return std::chrono::duration_cast<PendingFrames::Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace

// The references are kept, so their objects must outlive this one. The restore timers call back
// into this object and are cancelled only by the end of `context`, which must therefore not
// outlive it.
X11FrameRequests::X11FrameRequests(X11Connection &x, const X11WindowProperties &properties, const X11ClientPids &pids,
    std::function<xcb_window_t(WindowRef)> frameWindowOf, QObject *context)
    : m_x(x)
    , m_properties(properties)
    , m_pids(pids)
    , m_frameWindowOf(std::move(frameWindowOf))
    , m_context(context)
{ }

bool X11FrameRequests::request(
    WindowRef window, const QRectF &outerFrame, bool positionOnly, const X11WindowProperties::Values *known)
{
    return request(window, outerFrame, positionOnly, true, known);
}

std::optional<QRectF> X11FrameRequests::pending(WindowRef window)
{
    return m_pending.frame(window, monotonicNow());
}

// A restore timer may still be running for the window; with its entry gone, sendDeferred does
// nothing.
void X11FrameRequests::forget(WindowRef window)
{
    m_pending.forget(window);
    m_deferred.remove(window);
}

void X11FrameRequests::propertyChanged(WindowRef window, xcb_atom_t atom)
{
    const xcb_ewmh_connection_t *e = m_x.ewmh();
    // New extents while the window is still maximised send nothing: sendDeferred reads the state
    // again before it lets the entry out.
    if ((atom == e->_NET_WM_STATE || atom == e->_NET_FRAME_EXTENTS) && m_deferred.contains(window))
        sendDeferred(window, false);
}

// True means sent or held back, not that the window manager complied.
bool X11FrameRequests::request(WindowRef window, const QRectF &outerFrame, bool positionOnly, bool mayDefer,
    const X11WindowProperties::Values *known)
{
    if (!m_x.isConnected())
        return false;
    if (!FrameLimits::isUsable(outerFrame)) {
        Log::x11().error(QStringLiteral("Rejected an unusable frame request for window %1").arg(hex(window.id)));
        return false;
    }
    xcb_ewmh_connection_t *e = m_x.ewmh();
    // The border, the decorations and whether it is maximised: as just read, or asked in one
    // round trip.
    X11WindowProperties::Values asked;
    if (!known) {
        xcb_connection_t *c = m_x.xcb();
        auto geometryCookie = xcb_get_geometry(c, window.id);
        // Where it stands inside the window manager's frame, for a decoration the window manager
        // does not publish.
        auto translateCookie = xcb_translate_coordinates(c, window.id, m_x.root(), 0, 0);
        const xcb_window_t frameWindow = m_frameWindowOf ? m_frameWindowOf(window) : 0;
        std::optional<xcb_get_geometry_cookie_t> frameCookie;
        if (frameWindow)
            frameCookie = xcb_get_geometry(c, frameWindow);
        const auto pending = m_properties.request(
            m_x, m_pids, window.id, X11WindowProperties::Extents | X11WindowProperties::State);
        // Replies are awaited only once the requests are out, and are taken before the check
        // below, so that leaving early strands none in xcb's queue.
        auto geometry = takeReply<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, geometryCookie);
        auto translate
            = takeReply<xcb_translate_coordinates_reply_t>(c, xcb_translate_coordinates_reply, translateCookie);
        auto frame = frameCookie ? takeReply<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, *frameCookie)
                                 : X11Reply<xcb_get_geometry_reply_t>();
        m_properties.take(m_x, m_pids, pending, asked);
        if (!geometry || !translate) {
            Log::x11().info(QStringLiteral("Window %1 is gone; frame request skipped").arg(hex(window.id)));
            m_pending.forget(window);
            return false;
        }
        asked.border = geometry->border_width;
        // The client's inside corner in root coordinates; the geometry's own x and y are relative
        // to the parent, which may be the window manager's frame.
        asked.origin = QPoint(translate->dst_x, translate->dst_y);
        asked.size = QSize(geometry->width, geometry->height);
        // X sizes leave out the border: a window 800 wide with a border of 2 takes up 804.
        if (frame)
            asked.frameWindow = QRect(
                frame->x, frame->y, frame->width + 2 * frame->border_width, frame->height + 2 * frame->border_width);
        known = &asked;
    }
    const X11Frames::ClientRequest r
        = X11Frames::clientRequest(outerFrame, X11WindowProperties::decoration(*known), known->border, positionOnly);
    if (r.clamped) {
        Log::x11().info(QStringLiteral("Clamped the frame request for window %1 to %2, %3, %4 x %5")
                           .arg(hex(window.id))
                           .arg(r.outer.x())
                           .arg(r.outer.y())
                           .arg(r.outer.width())
                           .arg(r.outer.height()));
    }

    const bool maximized = known->maximizedVert || known->maximizedHorz;
    // Notes the clamped frame, the one really asked for, and does so before the branch below, so
    // that pending also answers while a restore is awaited.
    m_pending.request(window, r.outer, monotonicNow());
    // A window manager that ignores the gravity of moves is sent the origin it needs to put the
    // frame where it was asked.
    const long sx = std::clamp(r.x - std::lround(m_landingOffset.x()), -32768L, 32767L);
    // Clamped again because the offset can push it out of 16 bits: 32760 less an offset of -20 is
    // 32780, sent as 32767.
    const long sy = std::clamp(r.y - std::lround(m_landingOffset.y()), -32768L, 32767L);
    if (maximized) {
        xcb_ewmh_request_change_wm_state(e, m_x.screenNumber(), window.id, XCB_EWMH_WM_STATE_REMOVE,
            e->_NET_WM_STATE_MAXIMIZED_VERT, e->_NET_WM_STATE_MAXIMIZED_HORZ, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    }
    // This path never reaches send, which flushes otherwise, so it flushes by itself.
    if (maximized && mayDefer) {
        // A maximised window ignores geometry requests, and its decorations change size when
        // it leaves that state; the request goes out once the window manager has restored
        // it (or after a short wait, should it never say so).
        m_x.flush();
        m_deferred.insert(window, Deferred{outerFrame, positionOnly});
        QTimer::singleShot(restoreWait, m_context, [this, window] { sendDeferred(window, true); });
        return true;
    }
    send(window, sx, sy, r.width, r.height, positionOnly);
    return true;
}

void X11FrameRequests::send(WindowRef window, long x, long y, long width, long height, bool positionOnly)
{
    auto flags = xcb_ewmh_moveresize_window_opt_flags_t(XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y);
    if (!positionOnly)
        flags = xcb_ewmh_moveresize_window_opt_flags_t(
            flags | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
    // With north-west gravity x and y are the outer frame's corner, while width and height are the
    // client's. The casts keep negative positions in two's complement: -5 travels as 0xFFFFFFFB.
    xcb_ewmh_request_moveresize_window(m_x.ewmh(), m_x.screenNumber(), window.id, XCB_GRAVITY_NORTH_WEST,
        XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, flags, std::uint32_t(std::int32_t(x)), std::uint32_t(std::int32_t(y)),
        std::uint32_t(width), std::uint32_t(height));
    m_x.flush();
}

void X11FrameRequests::sendDeferred(WindowRef window, bool anyway)
{
    auto it = m_deferred.find(window);
    if (it == m_deferred.end())
        return;
    if (!anyway) {
        // A property that cannot be read gives an empty list, which counts as not maximised and
        // lets the request out.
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
    // Passing no known values has the extents read anew: a frame 600 high leaves the client 600
    // without decorations, but 570 once a 30-pixel title bar is back.
    request(window, deferred.frame, deferred.positionOnly, false, nullptr);
}
