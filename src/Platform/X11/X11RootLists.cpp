#include "Platform/X11/X11RootLists.h"

#include "Platform/X11/X11Id.h"

#include "Logging/Log.h"
#include "Platform/X11/X11Reply.h"

#include <QSet>

#include <algorithm>
#include <vector>

using X11Id::hex;

X11RootLists::X11RootLists(X11Connection &x)
    : m_x(x)
{ }

bool X11RootLists::askWindowManagerRunning(xcb_window_t &checkWindow) const
{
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
    checkWindow = m_lastWindowManagerCheck;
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

QList<WindowRef> X11RootLists::read(xcb_atom_t property) const
{
    QList<WindowRef> list;
    if (!m_x.isConnected())
        return list;
    const auto p = m_x.readProperty(m_x.root(), property, XCB_ATOM_WINDOW, 65536);
    if (!p)
        return list;
    const std::vector<std::uint32_t> ids = p->values32();
    QSet<std::uint32_t> seen;
    seen.reserve(qsizetype(ids.size()));
    for (std::uint32_t id : ids) {
        if (id && !seen.contains(id)) {
            seen.insert(id);
            list.append(WindowRef(id));
        }
    }
    return list;
}

QList<WindowRef> X11RootLists::readClientList(const QSet<WindowRef> &known) const
{
    return windowsAmong(read(m_x.ewmh()->_NET_CLIENT_LIST), known);
}

QList<WindowRef> X11RootLists::windowsAmong(const QList<WindowRef> &listed, const QSet<WindowRef> &known) const
{
    xcb_connection_t *c = m_x.xcb();
    QSet<WindowRef> notWindows;
    QSet<WindowRef> left; // not asked this time
    std::vector<std::pair<WindowRef, xcb_get_window_attributes_cookie_t>> asked;
    for (WindowRef w : listed) {
        if (known.contains(w))
            continue;
        if (m_notWindows.contains(w))
            notWindows.insert(w);
        else if (qsizetype(asked.size()) < maxAskedPerRead)
            asked.emplace_back(w, xcb_get_window_attributes(c, w.id));
        else
            left.insert(w);
    }
    std::optional<WindowRef> firstFound;
    qsizetype found = 0;
    for (const auto &[w, cookie] : asked) {
        xcb_generic_error_t *error = nullptr;
        X11Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(c, cookie, &error));
        // Only the server's word that there is no such window counts: a broken connection says
        // nothing about the id.
        if (!reply && error && error->error_code == XCB_WINDOW) {
            notWindows.insert(w);
            if (!firstFound)
                firstFound = w;
            ++found;
        }
        std::free(error);
    }
    if (!asked.empty())
        m_x.dispatchSoon();
    // A window that closes is named until the window manager has seen it go, so one read naming
    // it is ordinary; a list written again that still names it is the writer's fault.
    if (found) {
        Log::x11().info(QStringLiteral("The root's client list names %1 ids that are no windows (the first: %2); "
                                      "they are left out while it names them")
                           .arg(found)
                           .arg(hex(firstFound->id)));
    }
    if (listed != m_lastListed) {
        const qsizetype stillNamed = std::count_if(
            notWindows.cbegin(), notWindows.cend(), [this](WindowRef w) { return m_notWindows.contains(w); });
        if (stillNamed && !m_reportedStillNamed) {
            Log::x11().error(QStringLiteral("The root's client list, written again, still names %1 ids that are "
                                           "no windows; they stay left out while it names them")
                                .arg(stillNamed));
        }
        m_reportedStillNamed = stillNamed > 0;
        m_lastListed = listed;
    }
    if (!left.isEmpty() && !m_leftUnasked) {
        Log::x11().error(QStringLiteral("The root's client list names %1 ids; %2 of them wait for later reads, as "
                                       "a read asks about at most %3 ids it has not seen")
                            .arg(listed.size())
                            .arg(left.size())
                            .arg(maxAskedPerRead));
    }
    m_leftUnasked = !left.isEmpty();
    // Forgotten once the list no longer names them: a window made later may get the same id.
    m_notWindows = std::move(notWindows);
    QList<WindowRef> windows;
    windows.reserve(listed.size());
    for (WindowRef w : listed) {
        if (!m_notWindows.contains(w) && !left.contains(w))
            windows.append(w);
    }
    return windows;
}
