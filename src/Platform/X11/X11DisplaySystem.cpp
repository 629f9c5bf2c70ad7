/*
 * Builds the list of screens with their frames, EDID and usable area, and announces it when it
 * changes. read() gathers monitors, window struts and the work area from the server; refresh()
 * compares the result with m_screens. Events reach it twice: observe() drops kept struts as soon
 * as an event is taken from xcb, while handle() asks for a refresh once the event loop delivers
 * it. read() depends on that order, since it catches up on events before it relies on the kept
 * struts.
 */
#include "Platform/X11/X11DisplaySystem.h"

#include "Logging/Log.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Reply.h"
#include "Platform/X11/X11WorkArea.h"
#include "Platform/X11/X11WindowSystem.h"

#include <QTimer>

#include <xcb/randr.h>

#include <algorithm>

X11DisplaySystem::X11DisplaySystem(X11Connection &x, X11WindowSystem &windows)
    : m_x(x)
    , m_windows(windows)
{
    // Registered before the first read(), which already fills the kept struts and needs their
    // changes reported.
    m_observer = m_x.observe([this](const xcb_generic_event_t *e) { observe(e); });
    connect(&m_x, &X11Connection::eventArrived, this, &X11DisplaySystem::handle);
    m_screens = read();
}

void X11DisplaySystem::refresh()
{
    QList<PlatformScreen> now = read();
    if (now == m_screens)
        return;
    m_screens = std::move(now);
    Q_EMIT screensChanged();
}

void X11DisplaySystem::scheduleRefresh()
{
    m_refreshSoon.request();
}

void X11DisplaySystem::handle(const xcb_generic_event_t *event)
{
    const int type = event->response_type & 0x7F;
    const int base = m_x.randrEventBase();
    // RandR numbers its events from the base: with a base of 89, screen changes are 89 and the
    // other notifications 90. A base of -1 means the monitors are not followed.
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
    // Struts count on any window; the other properties count on the root, where the window manager
    // keeps them.
    if (p->atom == e->_NET_WM_STRUT || p->atom == e->_NET_WM_STRUT_PARTIAL
        || (p->window == m_x.root()
            && (p->atom == e->_NET_CLIENT_LIST || p->atom == e->_NET_WORKAREA || p->atom == e->_NET_CURRENT_DESKTOP)))
        scheduleRefresh();
}

// Removing an entry makes the next readStruts() ask for that window again. A destroyed window's
// entry must go as well, as the server may hand its id to a new window.
void X11DisplaySystem::observe(const xcb_generic_event_t *event)
{
    const int type = event->response_type & 0x7F;
    if (type == XCB_DESTROY_NOTIFY) {
        m_strutProperties.remove(WindowRef(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window));
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (p->atom == m_x.ewmh()->_NET_WM_STRUT || p->atom == m_x.ewmh()->_NET_WM_STRUT_PARTIAL)
            m_strutProperties.remove(WindowRef(p->window));
    }
}

QList<PlatformScreen> X11DisplaySystem::read() const
{
    QList<PlatformScreen> result;
    if (!m_x.isConnected())
        return result;
    xcb_connection_t *c = m_x.xcb();
    auto rootGeometry = takeReply<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, xcb_get_geometry(c, m_x.root()));
    if (!rootGeometry)
        return result;
    // Every event sent before that reply is in now: kept struts that changed are dropped first.
    m_x.catchUp();
    const QSizeF rootSize(rootGeometry->width, rootGeometry->height);

    if (m_x.randrEventBase() >= 0) {
        auto monitors = takeReply<xcb_randr_get_monitors_reply_t>(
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
            // All requests go out before the first reply is awaited: two monitors with outputs
            // make four requests in flight, not four round trips.
            for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t *m = it.data;
                Pending p;
                p.screen.frame = QRectF(m->x, m->y, m->width, m->height);
                p.screen.primary = m->primary;
                p.name = xcb_get_atom_name(c, m->name);
                // A virtual monitor may have no output, and then there is no EDID to ask for. With
                // several outputs the first one stands for the monitor.
                if (xcb_randr_monitor_info_outputs_length(m) > 0) {
                    p.hasOutput = true;
                    p.edid = xcb_randr_get_output_property(
                        c, xcb_randr_monitor_info_outputs(m)[0], m_x.atoms().EDID, XCB_ATOM_ANY, 0, 256, 0, 0);
                }
                pending.push_back(p);
            }
            for (Pending &p : pending) {
                auto name = takeReply<xcb_get_atom_name_reply_t>(c, xcb_get_atom_name_reply, p.name);
                if (name)
                    p.screen.name = QString::fromUtf8(
                        xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
                if (p.hasOutput) {
                    auto edid = takeReply<xcb_randr_get_output_property_reply_t>(
                        c, xcb_randr_get_output_property_reply, p.edid);
                    // EDID is raw bytes; an output without the property answers with format 0 and
                    // leaves it empty.
                    if (edid && edid->format == 8)
                        p.screen.edid
                            = QByteArray(reinterpret_cast<const char *>(xcb_randr_get_output_property_data(edid.get())),
                                xcb_randr_get_output_property_data_length(edid.get()));
                }
                result.append(p.screen);
            }
        }
    }
    // Reached without RandR 1.5, after a failed monitor request or with no active monitors; the
    // whole root then serves as one primary screen, so the list is not empty from here on.
    if (result.isEmpty()) {
        PlatformScreen whole;
        whole.name = QStringLiteral("screen");
        whole.frame = QRectF(QPointF(0, 0), rootSize);
        whole.primary = true;
        result.append(whole);
    }
    // Primary first, the rest in server order: A, B (primary), C becomes B, A, C.
    std::stable_partition(result.begin(), result.end(), [](const PlatformScreen &s) { return s.primary; });

    const auto struts = readStruts(rootSize);
    const auto workArea = readWorkArea(rootSize);
    const QMarginsF clientStruts = X11Struts::reservedMargins(struts, rootSize);
    // The client margins and the work area describe the whole root, so they are worked out once
    // and applied to each screen's own frame.
    for (PlatformScreen &s : result)
        s.visibleFrame = X11WorkArea::visibleFrame(
            s.frame, X11Struts::visibleFrame(s.frame, struts), clientStruts, workArea, rootSize);
    return result;
}

// Keeps the raw property values per window and asks only for windows without an entry: with 20
// windows of which 19 are kept, two requests go out. The struts themselves are worked out anew
// each time, as the root size they are checked against may have changed.
std::vector<X11Struts::Strut> X11DisplaySystem::readStruts(const QSizeF &root) const
{
    const QList<WindowRef> windows = m_windows.known();
    xcb_ewmh_connection_t *e = m_x.ewmh();
    QHash<WindowRef, StrutProperties> now;
    now.reserve(windows.size());
    std::vector<std::pair<WindowRef, std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>>> cookies;
    for (WindowRef w : windows) {
        if (const auto known = m_strutProperties.constFind(w); known != m_strutProperties.constEnd())
            now.insert(w, *known);
        else
            cookies.push_back({w,
                {m_x.requestProperty(w.id, e->_NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 12),
                    m_x.requestProperty(w.id, e->_NET_WM_STRUT, XCB_ATOM_CARDINAL, 4)}});
    }
    for (auto &[w, pair] : cookies) {
        const auto partial = m_x.property(pair.first);
        const auto plain = m_x.property(pair.second);
        // A failed or absent property becomes an empty list and is kept as well, so a window
        // without struts is not asked again until observe() drops its entry.
        const StrutProperties read{partial ? partial->values32() : std::vector<std::uint32_t>{},
            plain ? plain->values32() : std::vector<std::uint32_t>{}};
        // Said once per value the window writes: what is read is kept until it changes.
        bool implausible = false;
        // Called for the flag alone; the struts are derived in the loop below.
        X11Struts::fromProperties(read.partial, read.plain, root, &implausible);
        if (implausible) {
            Log::x11().error(
                QStringLiteral("Window 0x%1 has struts %4, which cannot belong to the %2 x %3 screen; read as none")
                    .arg(w.id, 0, 16)
                    .arg(root.width())
                    .arg(root.height())
                    .arg(X11WindowProperties::listed(read.partial.size() >= 12 ? read.partial : read.plain)));
        }
        now.insert(w, read);
    }
    // Windows no longer managed are dropped with their entries.
    m_strutProperties = now;
    std::vector<X11Struts::Strut> struts;
    for (WindowRef w : windows) {
        const StrutProperties &properties = now[w];
        const auto ofWindow = X11Struts::fromProperties(properties.partial, properties.plain, root);
        struts.insert(struts.end(), ofWindow.begin(), ofWindow.end());
    }
    return struts;
}

std::optional<QRectF> X11DisplaySystem::readWorkArea(const QSizeF &root) const
{
    xcb_ewmh_connection_t *e = m_x.ewmh();
    // Four values per desktop, so this covers 64 desktops.
    auto areaCookie = m_x.requestProperty(m_x.root(), e->_NET_WORKAREA, XCB_ATOM_CARDINAL, 4 * 64);
    auto desktopCookie = m_x.requestProperty(m_x.root(), e->_NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
    const auto area = m_x.property(areaCookie);
    // Both replies are taken before the first return, as an abandoned one would stay queued in
    // xcb.
    const auto desktop = m_x.property(desktopCookie);
    if (!area)
        return std::nullopt;
    const std::vector<std::uint32_t> values = area->values32();
    bool implausible = false;
    // A missing current desktop counts as desktop 0.
    const std::optional<QRectF> result
        = X11WorkArea::forDesktop(values, desktop ? desktop->first32().value_or(0) : 0, root, &implausible);
    // Said once per value: the work area is read at every refresh.
    if (implausible && values != m_loggedWorkArea) {
        Log::x11().error(QStringLiteral("The work area %1 cannot belong to the %2 x %3 screen; read as none")
                            .arg(X11WindowProperties::listed(values))
                            .arg(root.width())
                            .arg(root.height()));
    }
    // A plausible area clears the memory, so the same bad value is logged again if it returns
    // later.
    m_loggedWorkArea = implausible ? values : std::vector<std::uint32_t>{};
    return result;
}
