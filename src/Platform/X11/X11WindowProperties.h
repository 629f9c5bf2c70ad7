#pragma once

#include "Platform/WindowInfo.h"
#include "Platform/X11/X11ClientPids.h"
#include "Platform/X11/X11Connection.h"

#include <QMarginsF>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdint>
#include <optional>
#include <vector>

// The properties of a managed window the program reads, part by part: for each part the
// properties asked for it and how their replies are read, in one table. The same table says which
// property change makes a part stale.
//
//     X11WindowProperties properties(*x.ewmh(), x.atoms());
//     auto pending = properties.request(x, pids, window, X11WindowProperties::Title);
//     X11WindowProperties::Values values;
//     properties.take(x, pids, pending, values);   // values.title
class X11WindowProperties
{
public:
    enum Part : unsigned {
        Identity = 1u << 0,
        Type = 1u << 1,
        State = 1u << 2,
        Desktop = 1u << 3,
        Title = 1u << 4,
        Extents = 1u << 5,
        Hints = 1u << 6,
        // Not properties, but kept beside them: where the client window stands in root
        // coordinates with its size and border, and whether it is viewable (it and every window
        // around it mapped). Their changes are structure events.
        Place = 1u << 7,
        Shown = 1u << 8,
    };
    static constexpr unsigned shape = Place | Shown;

    // What the parts said when read.
    struct Values
    {
        // Identity and Type, as in WindowInfo.
        std::int32_t pid = 0;
        QString clientMachine, wmClassInstance, wmClassClass, gtkApplicationId, kdeDesktopFile;
        WindowType type = WindowType::Untyped;
        bool transient = false;
        // State: what _NET_WM_STATE says, and whether WM_STATE is Iconic (which minimises only on
        // the current desktop, known at the time of the read).
        bool hidden = false, fullscreen = false, maximizedVert = false, maximizedHorz = false, above = false,
             below = false, skipTaskbar = false, iconic = false;
        std::optional<std::uint32_t> desktop;
        std::optional<QString> title;
        // _NET_FRAME_EXTENTS; absent when the window manager sets none or they cannot be real.
        std::optional<QMarginsF> extents;
        WindowInfo::SizeHints hints;
        QPoint origin;
        QSize size;
        std::uint16_t border = 0;
        // Place: the window manager's frame window around the client (the client's ancestor
        // below the root), its outer rectangle in root coordinates; null when there is none.
        QRect frameWindow;
        bool viewable = false;
    };

    X11WindowProperties(const xcb_ewmh_connection_t &ewmh, const X11Connection::Atoms &atoms);

    // Another client's numbers as a log line shows them: "(1, 2, 3)".
    static QString listed(const std::vector<std::uint32_t> &values);

    // The parts that fill in `fields` of a WindowInfo.
    static unsigned partsFor(WindowInfo::Fields fields);
    // The parts a change of the property `atom` of a window makes stale.
    unsigned partsChangedBy(xcb_atom_t atom) const;

    // The requests of one window's property parts, in flight.
    struct Pending
    {
        xcb_window_t window = 0;
        unsigned parts = 0;
        std::vector<xcb_get_property_cookie_t> cookies;
        X11ClientPids::Cookie clientPid;
    };
    Pending request(X11Connection &x, const X11ClientPids &pids, xcb_window_t window, unsigned parts) const;
    // Takes every reply of `pending` (also of a window that is gone, so none is left waiting in
    // xcb) and reads the parts asked into `values`. Sizes no window on the screen can have (frame
    // extents, size hints) are read as absent, logged once per window.
    void take(X11Connection &x, const X11ClientPids &pids, const Pending &pending, Values &values) const;

    // The decoration around the client: its frame extents, else (a window manager that sets
    // none, or extents read as absent) what lies between the client and its frame window.
    static QMarginsF decoration(const Values &values);

    // Fills in `fields` of `info` from `values`; an Iconic window counts as minimised only on
    // `currentDesktop`.
    static void fill(
        WindowInfo &info, const Values &values, WindowInfo::Fields fields, std::optional<std::uint32_t> currentDesktop);

private:
    using Replies = std::vector<std::optional<X11Connection::Property>>;
    struct Context
    {
        const X11WindowProperties &table;
        const QString &hostName;
        std::optional<std::int32_t> serverPid;
        QSizeF screen;
        // What was read as absent because it cannot belong to the screen, for the log.
        QStringList &implausible;
    };
    struct Property
    {
        xcb_atom_t atom = 0;
        xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY;
        std::uint32_t length = 1024;
    };
    struct Row
    {
        Part part;
        std::vector<Property> properties;
        void (*read)(Values &values, const Replies &replies, const Context &context);
    };

    const xcb_ewmh_connection_t &m_ewmh;
    std::vector<Row> m_rows;
    // The windows whose implausible values were logged: a client that keeps writing them is
    // named once.
    mutable QSet<xcb_window_t> m_loggedImplausible;
};
