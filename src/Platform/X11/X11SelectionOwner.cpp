/*
 * Reads once who owns a selection, with blocking requests in the constructor, and from then on
 * keeps the answer current from events the connection hands on. handleEvent turns an XFixes notice
 * about that selection into an owner or none, stores it and emits ownerChanged only when it
 * differs. The owner read at construction is stored without a signal, so users read owner() first
 * and then listen.
 */
#include "Platform/X11/X11SelectionOwner.h"

#include "Logging/Log.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Reply.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

X11SelectionOwner::X11SelectionOwner(X11Connection &connection, const QByteArray &selectionPrefix, QObject *parent)
    : QObject(parent)
    , m_x(connection)
{
    // Unconnected, the object keeps its defaults: owner 0, not following, no signal.
    if (!m_x.isConnected())
        return;
    xcb_connection_t *c = m_x.xcb();
    const QByteArray name = selectionPrefix + QByteArray::number(m_x.screenNumber());
    // Asked together: one round trip for the atom and the extension's version.
    const xcb_intern_atom_cookie_t atomCookie = xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.constData());
    // This reply belongs to xcb's own cache and must not be freed, unlike those taken below.
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    const bool hasXfixes = xfixes && xfixes->present;
    xcb_xfixes_query_version_cookie_t versionCookie{};
    // XFixes wants the version agreed before its other requests, so this has to precede the
    // selection request below.
    if (hasXfixes)
        versionCookie = xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, 0);
    auto atom = takeReply<xcb_intern_atom_reply_t>(c, xcb_intern_atom_reply, atomCookie);
    if (hasXfixes) {
        auto version = takeReply<xcb_xfixes_query_version_reply_t>(c, xcb_xfixes_query_version_reply, versionCookie);
        m_following = version && version->major_version >= 1;
        m_xfixesEventBase = xfixes->first_event;
    }
    m_selection = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (m_selection == XCB_ATOM_NONE) {
        m_following = false;
        return;
    }
    if (m_following) {
        // Selected before the owner is read, so no change falls between the two.
        xcb_xfixes_select_selection_input(c, m_x.root(), m_selection,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        connect(&m_x, &X11Connection::eventArrived, this, [this](const xcb_generic_event_t *event) { handleEvent(event); });
    } else {
        Log::x11().info(
            QStringLiteral("The X server cannot report who takes or leaves %1").arg(QString::fromLatin1(name)));
    }
    auto owner = takeReply<xcb_get_selection_owner_reply_t>(
        c, xcb_get_selection_owner_reply, xcb_get_selection_owner(c, m_selection));
    m_owner = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
    m_x.flush();
    // The replies above may have queued events behind them.
    m_x.dispatchSoon();
}

void X11SelectionOwner::handleEvent(const void *raw)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(raw);
    // The server hands out extension event numbers at run time, hence the base; the mask strips
    // the bit that marks an event sent by another client.
    if ((event->response_type & 0x7F) != std::uint8_t(m_xfixesEventBase + XCB_XFIXES_SELECTION_NOTIFY))
        return;
    const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
    if (notify->selection != m_selection)
        return;
    // A destroyed owner window or a closed owner client counts as no owner, whatever the event's
    // owner field holds.
    const std::uint32_t owner = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER
        ? notify->owner
        : xcb_window_t(XCB_WINDOW_NONE);
    if (owner == m_owner)
        return;
    m_owner = owner;
    Q_EMIT ownerChanged(owner);
}
