/*
 * Opens an X connection and feeds its events to the program in two stages. An event taken from xcb
 * first goes to the observers, then through eventArrived to the receivers; events taken early by
 * catchUp() or takeArrived() wait in m_caughtUp between the two. dispatch() runs the second stage,
 * woken by the socket notifier, by the event loop about to block, or by dispatchSoon() after a
 * property read. Property reads split into request and reply, and the reply half schedules a
 * dispatch because waiting may have queued events.
 */
#include "Platform/X11/X11Connection.h"

#include "Logging/Log.h"
#include "Platform/X11/X11EventText.h"
#include "Platform/X11/X11Reply.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QThread>

#include <xcb/randr.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>
// The XKB protocol header names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

X11Connection::X11Connection(const QByteArray &display, Follow follow, const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        m_hostName = QString::fromLocal8Bit(host);

    // xcb_connect gives a non-null connection even when it fails, so the error check decides; m_c
    // then stays set and is still released in the destructor.
    m_c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &m_screenNumber);
    if (xcb_connection_has_error(m_c)) {
        Log::x11().error(QStringLiteral("Cannot connect to the X display %1")
                             .arg(QString::fromLocal8Bit(display.isEmpty() ? qgetenv("DISPLAY") : display)));
        // Marks the failure as reported, so a later dispatch() neither logs it again nor emits
        // broken().
        m_loggedFailure = true;
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
    // The display name picks the screen: ":1.1" gives number 1, so one step from the first root.
    for (int i = 0; i < m_screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    m_root = it.data->root;
    m_rootSize = QSize(it.data->width_in_pixels, it.data->height_in_pixels);

    xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(m_c, &m_ewmh);
    m_ewmhReady = xcb_ewmh_init_atoms_replies(&m_ewmh, cookies, nullptr);
    m_atoms.WM_STATE = intern("WM_STATE");
    m_atoms.WM_CLIENT_MACHINE = intern("WM_CLIENT_MACHINE");
    m_atoms.GTK_APPLICATION_ID = intern("_GTK_APPLICATION_ID");
    m_atoms.KDE_NET_WM_DESKTOP_FILE = intern("_KDE_NET_WM_DESKTOP_FILE");
    m_atoms.EDID = intern("EDID");

    // RandR 1.5 gives monitors (several per screen, also virtual ones).
    const xcb_query_extension_reply_t *randr = xcb_get_extension_data(m_c, &xcb_randr_id);
    if (randr && randr->present) {
        X11Reply<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(m_c, xcb_randr_query_version(m_c, 1, 5), nullptr));
        if (version && (version->major_version > 1 || version->minor_version >= 5))
            m_randrEventBase = randr->first_event;
    }

    if (follow == Follow::Desktop) {
        // The structure events bring the root's ConfigureNotify, from which showObservers() keeps
        // m_rootSize; without this selection the size stays as read at connect unless the owner
        // selects them.
        const std::uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &rootMask);
    }
    if (follow == Follow::Desktop && m_randrEventBase >= 0) {
        xcb_randr_select_input(m_c, m_root,
            XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE
                | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_PROPERTY
                | XCB_RANDR_NOTIFY_MASK_RESOURCE_CHANGE);
    }
    // The selections above have no reply to wait for, so they could otherwise sit in xcb's output
    // buffer while the program waits for events.
    xcb_flush(m_c);

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11Connection::dispatch);
    // Replies we wait for can carry events in front of them; xcb keeps those in its queue, where
    // the socket notifier never sees them.
    if (auto *dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &X11Connection::dispatch);
}

X11Connection::~X11Connection()
{
    // The notifier watches the connection's descriptor, so it goes before xcb_disconnect() closes
    // that.
    delete m_notifier;
    if (m_ewmhReady)
        xcb_ewmh_connection_wipe(&m_ewmh);
    if (m_c)
        xcb_disconnect(m_c);
}

xcb_atom_t X11Connection::intern(const char *name) const
{
    if (!m_c)
        return XCB_ATOM_NONE;
    // The 0 asks the server to create a missing atom, so a name no client has used yet still gets
    // a valid value.
    const auto r = takeReply<xcb_intern_atom_reply_t>(
        m_c, xcb_intern_atom_reply, xcb_intern_atom(m_c, 0, std::uint16_t(std::strlen(name)), name));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool X11Connection::isConnected() const
{
    return m_c && !xcb_connection_has_error(m_c);
}

xcb_get_property_cookie_t X11Connection::requestProperty(
    xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::uint32_t longLength)
{
    // Reads from the start without deleting; longLength counts 4-byte units, so the default 1024
    // returns at most 4096 bytes.
    return xcb_get_property(m_c, 0, window, property, type, 0, longLength);
}

std::optional<X11Connection::Property> X11Connection::property(xcb_get_property_cookie_t cookie)
{
    const auto r = takeReply<xcb_get_property_reply_t>(m_c, xcb_get_property_reply, cookie);
    // Comes before the check on the reply, since a failed read has waited too and may have queued
    // events.
    dispatchSoon();
    if (!r)
        return std::nullopt;
    Property p;
    p.type = r->type;
    p.format = r->format;
    const int length = xcb_get_property_value_length(r.get());
    if (length > 0)
        p.data = QByteArray(static_cast<const char *>(xcb_get_property_value(r.get())), length);
    return p;
}

std::optional<X11Connection::Property> X11Connection::readProperty(
    xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::uint32_t longLength)
{
    if (!isConnected())
        return std::nullopt;
    return this->property(requestProperty(window, property, type, longLength));
}

std::vector<std::uint32_t> X11Connection::Property::values32() const
{
    std::vector<std::uint32_t> values;
    if (format != 32)
        return values;
    // Whole values count: 10 bytes would give 2 values and drop the last 2 bytes. The copy avoids
    // reading the byte array through a pointer of another type.
    values.resize(size_t(data.size()) / 4);
    if (!values.empty())
        std::memcpy(values.data(), data.constData(), values.size() * 4);
    return values;
}

std::optional<std::uint32_t> X11Connection::Property::first32() const
{
    const auto values = values32();
    if (values.empty())
        return std::nullopt;
    return values.front();
}

void X11Connection::flush()
{
    if (m_c)
        xcb_flush(m_c);
}

void X11Connection::dispatchSoon()
{
    if (m_c)
        m_dispatchSoon.request();
}

void X11Connection::dispatch()
{
    // A receiver may get here again, directly or through a nested event loop. Returning keeps the
    // order, as the outer loop below goes on until nothing is left and takes the new events
    // itself.
    if (!m_c || m_dispatching)
        return;
    if (xcb_connection_has_error(m_c)) {
        if (!m_loggedFailure) {
            m_loggedFailure = true;
            Log::x11().error(QStringLiteral("The connection to the X server broke"));
            // A connection that failed at the start never had a notifier.
            if (m_notifier)
                m_notifier->setEnabled(false);
            Q_EMIT broken();
        }
        return;
    }
    m_dispatching = true;
    bool handled = false;
    for (;;) {
        // What catchUp() took comes first: it was sent before anything still in xcb.
        X11Reply<xcb_generic_event_t> owned;
        if (!m_caughtUp.empty()) {
            owned = std::move(m_caughtUp.front());
            m_caughtUp.pop_front();
        } else if (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
            owned.reset(event);
            // Events from m_caughtUp were shown in take(), so showing just the freshly polled ones
            // gives observers each event once.
            showObservers(event);
        } else {
            break;
        }
        const xcb_generic_event_t *event = owned.get();
        // The top bit marks events sent by another client with SendEvent; masked, a sent
        // ConfigureNotify of 150 reads as 22. Zero is an error.
        if ((event->response_type & 0x7F) == 0) {
            // The error of a request whose reply nobody waits for, typically a window that was
            // destroyed in between; the request simply had no effect.
            const auto *error = reinterpret_cast<const xcb_generic_error_t *>(event);
            Log::x11().debug([error] {
                return QStringLiteral("X error %1 for resource 0x%2 (request %3)")
                    .arg(error->error_code)
                    .arg(error->resource_id, 0, 16)
                    .arg(error->major_code);
            });
            continue;
        }
        handled = true;
        Log::x11Events().debug(
            [this, event] { return m_name + QStringLiteral(": ") + X11EventText::describe(event, eventNames()); });
        Q_EMIT eventArrived(event);
    }
    // Sends what the receivers requested, before eventsHandled and the return to the event loop.
    xcb_flush(m_c);
    m_dispatching = false;
    if (handled)
        Q_EMIT eventsHandled();
}

const X11EventText::Names &X11Connection::eventNames()
{
    if (m_eventNames)
        return *m_eventNames;
    // Asked only once the trail is switched on: a round trip for each extension the connection
    // has not used yet, and one for each atom the first time it is named.
    X11EventText::Names names;
    names.atom = [this](xcb_atom_t atom) { return atomName(atom); };
    names.randrBase = m_randrEventBase;
    const auto base = [this](xcb_extension_t *extension) {
        const xcb_query_extension_reply_t *data = xcb_get_extension_data(m_c, extension);
        return data && data->present ? data : nullptr;
    };
    if (const auto *xkb = base(&xcb_xkb_id))
        names.xkbBase = xkb->first_event;
    if (const auto *xfixes = base(&xcb_xfixes_id))
        names.xfixesBase = xfixes->first_event;
    if (const auto *xinput = base(&xcb_input_id))
        names.xinputOpcode = xinput->major_opcode;
    m_eventNames = std::move(names);
    return *m_eventNames;
}

QString X11Connection::atomName(xcb_atom_t atom)
{
    const auto known = m_atomNames.constFind(atom);
    if (known != m_atomNames.constEnd())
        return *known;
    const auto reply = takeReply<xcb_get_atom_name_reply_t>(m_c, xcb_get_atom_name_reply, xcb_get_atom_name(m_c, atom));
    QString name;
    if (reply)
        name = QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
    // A failed lookup is kept as an empty name, so the same atom costs one round trip at most.
    m_atomNames.insert(atom, name);
    return name;
}

void X11Connection::catchUp()
{
    take(xcb_poll_for_queued_event);
}

void X11Connection::takeArrived()
{
    take(xcb_poll_for_event);
}

// The shared loop of catchUp() and takeArrived(), which differ in whether next may read the
// socket. Events are shown now and queued in arrival order.
void X11Connection::take(xcb_generic_event_t *(*next)(xcb_connection_t *))
{
    if (!m_c)
        return;
    bool took = false;
    while (xcb_generic_event_t *event = next(m_c)) {
        showObservers(event);
        m_caughtUp.emplace_back(event);
        took = true;
    }
    // These events have left xcb and the socket, so the notifier will not wake the loop for them.
    if (took)
        dispatchSoon();
}

void X11Connection::showObservers(const xcb_generic_event_t *event)
{
    const int type = event->response_type & 0x7F;
    if (type == 0)
        return;
    // Updated before the observers run, so one that asks rootSize() gets the size this event
    // brings.
    if (type == XCB_CONFIGURE_NOTIFY) {
        const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        if (configure->window == m_root)
            m_rootSize = QSize(configure->width, configure->height);
    }
    // Observers must not subscribe or unsubscribe from here: either changes the vector being
    // walked.
    for (const auto &entry : m_observers)
        entry.second(event);
}

X11Connection::Subscription X11Connection::observe(Observer observer)
{
    // Ids start at 1, which leaves 0 for an empty Subscription.
    const ObserverId id = ++m_nextObserver;
    m_observers.emplace_back(id, std::move(observer));
    return Subscription(this, id);
}

void X11Connection::remove(ObserverId id)
{
    std::erase_if(m_observers, [id](const auto &entry) { return entry.first == id; });
}

X11Connection::Subscription::Subscription(X11Connection *x, ObserverId id)
    : m_x(x)
    , m_id(id)
{ }

// Clears the source, so its destructor does not remove the observer the new object now owns.
X11Connection::Subscription::Subscription(Subscription &&other) noexcept
    : m_x(other.m_x)
    , m_id(std::exchange(other.m_id, 0))
{
    other.m_x = nullptr;
}

X11Connection::Subscription &X11Connection::Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        // Removes the observer held so far; the self check keeps a move onto itself from dropping
        // its own.
        reset();
        m_x = other.m_x;
        m_id = std::exchange(other.m_id, 0);
        other.m_x = nullptr;
    }
    return *this;
}

void X11Connection::Subscription::reset()
{
    // The connection may have gone first; its observers went with it.
    if (m_x && m_id)
        m_x->remove(m_id);
    m_x = nullptr;
    m_id = 0;
}
