#pragma once

#include "Platform/WindowRef.h"

#include <QFlags>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>

// What the window manager's kind of window (_NET_WM_WINDOW_TYPE) says about a window. A window
// without the property is Untyped; the rules below treat it as a normal window unless it is
// transient for another.
enum class WindowType { Untyped, Normal, Dialog, Utility, Toolbar, Menu, Splash, Dock, Desktop, Notification, Other };

// Everything the platform reads about one window in a single pass. Which parts are filled is
// chosen with WindowFields; reading only the frame of many windows is much cheaper than reading
// everything. All rectangles are in window space (X root coordinates, top-left origin, y down).
struct WindowInfo
{
    enum Field : unsigned {
        Frame = 1u << 0, // frame, frameExtents, sizeHints
        Title = 1u << 1, // title
        State = 1u << 2, // viewable, minimized, fullscreen, maximized*, above, below, skipTaskbar
        Type = 1u << 3, // type, transient
        Identity = 1u << 4, // pid, clientMachine, wmClass*, gtkApplicationId, kdeDesktopFile
        Desktop = 1u << 5, // desktop
        All = 0x3fu,
    };
    Q_DECLARE_FLAGS(Fields, Field)

    WindowRef window;
    Fields fields; // the parts that were read

    // The outer frame: the client area grown by the window manager's decoration
    // (_NET_FRAME_EXTENTS), as the user sees the window. Moves take and give this same quantity.
    QRectF frame;
    QMarginsF frameExtents;
    // What sizes the client accepts (WM_NORMAL_HINTS), in sizes of the client area without the
    // decoration. An empty size means no such hint; a window manager gives the window
    // base + n × increment within minimum and maximum.
    struct SizeHints
    {
        QSizeF minimum;
        QSizeF maximum;
        QSizeF base;
        QSizeF increment;
        friend bool operator==(const SizeHints &, const SizeHints &) = default;
    };
    SizeHints sizeHints;

    // _NET_WM_NAME, else WM_NAME; absent when the window has neither.
    std::optional<QString> title;

    bool viewable = false; // mapped and shown (not on another desktop, not iconified)
    bool minimized = false; // _NET_WM_STATE_HIDDEN or WM_STATE Iconic
    bool fullscreen = false;
    bool maximizedVert = false;
    bool maximizedHorz = false;
    bool above = false;
    bool below = false;
    bool skipTaskbar = false;

    WindowType type = WindowType::Untyped;
    bool transient = false; // WM_TRANSIENT_FOR is set

    // Process id from _NET_WM_PID, 0 when absent or when WM_CLIENT_MACHINE does not name this host
    // (a remote client's pid means nothing here).
    std::int32_t pid = 0;
    QString clientMachine;
    QString wmClassInstance;
    QString wmClassClass;
    QString gtkApplicationId; // _GTK_APPLICATION_ID
    QString kdeDesktopFile; // _KDE_NET_WM_DESKTOP_FILE

    // _NET_WM_DESKTOP; allDesktops for sticky windows, absent when the property is missing.
    static constexpr std::uint32_t allDesktops = 0xFFFFFFFFu;
    std::optional<std::uint32_t> desktop;

    // A "standard window": NORMAL, or untyped and not transient.
    bool isStandard() const { return type == WindowType::Normal || (type == WindowType::Untyped && !transient); }
    // A window of the ordinary application layer: NORMAL, DIALOG or untyped, and neither kept
    // above nor below the others.
    bool isOrdinaryLayer() const
    {
        return (type == WindowType::Normal || type == WindowType::Dialog || type == WindowType::Untyped) && !above
            && !below;
    }
    // Part of the desktop itself rather than an application window.
    bool isDesktopElement() const { return type == WindowType::Desktop || type == WindowType::Dock; }
    bool isOnDesktop(std::uint32_t current) const { return !desktop || *desktop == allDesktops || *desktop == current; }
};

Q_DECLARE_OPERATORS_FOR_FLAGS(WindowInfo::Fields)
