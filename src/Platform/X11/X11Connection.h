#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include "Platform/X11/X11EventText.h"
#include "Platform/X11/X11NextTurn.h"
#include "Platform/X11/X11Reply.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QSocketNotifier;

// A connection to the X server, driven by the Qt event loop: a socket notifier reads events as
// they arrive, and events that xcb queued while the program waited for a reply are handled before
// the event loop goes to sleep. Platform/X11 talks to the server only through this class. The
// platform's main connection (X11Platform) carries the windows, monitors and desktops; the hot-key
// grabs, the pointer's raw input and the drag observation each keep a connection of their own,
// for the reasons their classes give, and select on it only what they need.
class X11Connection : public QObject
{
    Q_OBJECT

public:
    // What the connection follows of its own accord: the desktop (the root window's properties
    // and structure, and the monitors through RandR), as the main connection does, or nothing,
    // so that only what its owner selects wakes it.
    enum class Follow { Desktop, Nothing };

    // Connects to `display` (":1"); an empty name means $DISPLAY. `name` tells the connection's
    // lines in the event trail apart ("main", "hotkeys", "pointer", "drag"): the same event can
    // reach several connections, and each handles it for its own owner.
    explicit X11Connection(const QByteArray &display, Follow follow = Follow::Desktop,
        const QString &name = QStringLiteral("main"), QObject *parent = nullptr);
    ~X11Connection() override;

    bool isConnected() const;
    xcb_connection_t *xcb() const { return m_c; }
    xcb_window_t root() const { return m_root; }
    // The root window's size, followed through its ConfigureNotify (RandR resizes it): what
    // another client's sizes and positions are checked against.
    QSize rootSize() const { return m_rootSize; }
    int screenNumber() const { return m_screenNumber; }
    xcb_ewmh_connection_t *ewmh() { return &m_ewmh; }
    const QString &hostName() const { return m_hostName; }
    int randrEventBase() const { return m_randrEventBase; } // -1 without RandR 1.5

    // Atoms that xcb-ewmh does not intern.
    struct Atoms
    {
        xcb_atom_t WM_STATE = 0;
        xcb_atom_t WM_CLIENT_MACHINE = 0;
        xcb_atom_t GTK_APPLICATION_ID = 0;
        xcb_atom_t KDE_NET_WM_DESKTOP_FILE = 0;
        xcb_atom_t EDID = 0;
    };
    const Atoms &atoms() const { return m_atoms; }
    // One round trip; XCB_ATOM_NONE when the connection failed.
    xcb_atom_t intern(const char *name) const;

    // Property reads, in two halves so that many can be in flight at once.
    xcb_get_property_cookie_t requestProperty(xcb_window_t window, xcb_atom_t property,
        xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY, std::uint32_t longLength = 1024);
    struct Property
    {
        xcb_atom_t type = 0;
        std::uint8_t format = 0;
        QByteArray data;
        bool exists() const { return type != XCB_NONE; }
        std::vector<std::uint32_t> values32() const;
        std::optional<std::uint32_t> first32() const;
    };
    // Absent when the window does not exist (BadWindow) or the connection failed.
    std::optional<Property> property(xcb_get_property_cookie_t cookie);
    // One property, one round trip.
    std::optional<Property> readProperty(xcb_window_t window, xcb_atom_t property,
        xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY, std::uint32_t longLength = 1024);

    // Handles queued events now (also called by the event loop).
    void dispatch();
    // Waiting for a reply lets xcb read the events in front of it into its queue, where the socket
    // notifier cannot see them; this has them handled on the next turn of the event loop.
    void dispatchSoon();
    void flush();
    // Shows the observers every event that has reached the program so far. Called after a reply
    // has arrived, it brings what they keep up to date with everything the server did before it
    // answered; the receivers of eventArrived get those events later, in order, as usual.
    void catchUp();
    // Like catchUp(), and also reads what has reached the socket, without waiting.
    void takeArrived();

    using Observer = std::function<void(const xcb_generic_event_t *event)>;
    using ObserverId = std::uint64_t;
    // An observer, removed when this goes: held as a member of the class whose `this` it
    // captures, it is removed before that class is gone, whatever else is destroyed when.
    class Subscription
    {
    public:
        Subscription() = default;
        Subscription(Subscription &&other) noexcept;
        Subscription &operator=(Subscription &&other) noexcept;
        ~Subscription() { reset(); }
        void reset();

    private:
        friend class X11Connection;
        Subscription(X11Connection *x, ObserverId id);
        QPointer<X11Connection> m_x;
        ObserverId m_id = 0;
    };
    // Observers see every event as soon as it is taken from xcb, which can be in the middle of a
    // read (catchUp()), before eventArrived has carried it anywhere: they only bring what is kept
    // about windows up to date and must not call back into the program.
    [[nodiscard]] Subscription observe(Observer observer);

Q_SIGNALS:
    // Every event, in the order the server sent it, from dispatch() on the event loop; receivers
    // see it in the order they connected, and one that disconnects meanwhile sees none after.
    // Errors of requests nobody waits for are logged, not sent.
    void eventArrived(const xcb_generic_event_t *event);
    // The receivers have seen every event that had arrived: for work done once per burst.
    void eventsHandled();
    // The connection to the server broke (once; nothing arrives any more).
    void broken();

private:
    // Every event passes here once, as it is taken from xcb.
    void showObservers(const xcb_generic_event_t *event);
    void take(xcb_generic_event_t *(*next)(xcb_connection_t *));
    void remove(ObserverId id);
    // For the event trail.
    const X11EventText::Names &eventNames();
    QString atomName(xcb_atom_t atom);

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    QSize m_rootSize;
    int m_screenNumber = 0;
    xcb_ewmh_connection_t m_ewmh{};
    bool m_ewmhReady = false;
    Atoms m_atoms;
    QString m_hostName;
    int m_randrEventBase = -1;
    QSocketNotifier *m_notifier = nullptr;
    std::vector<std::pair<ObserverId, Observer>> m_observers;
    // Events the observers have seen and the receivers of eventArrived not yet.
    std::deque<X11Reply<xcb_generic_event_t>> m_caughtUp;
    ObserverId m_nextObserver = 0;
    bool m_dispatching = false;
    X11NextTurn m_dispatchSoon{this, [this] { dispatch(); }};
    bool m_loggedFailure = false;
    QString m_name;
    std::optional<X11EventText::Names> m_eventNames;
    QHash<xcb_atom_t, QString> m_atomNames;
};
