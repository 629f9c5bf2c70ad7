#pragma once

#include "Platform/WindowRef.h"
#include "Platform/X11/X11Connection.h"

#include <QList>
#include <QSet>

#include <xcb/xcb.h>

// The root window's properties that say which windows there are and whether a window manager
// runs, read as what they are: values any client may write, with any ids, as long and as often as
// it likes. Only windows count: ids the server says are none are left out (and not asked again
// while the list names them), and a read asks about at most maxAskedPerRead ids it has not seen,
// far more than any desktop has windows; the rest wait for the next read (logged).
//
//     X11RootLists lists(x);
//     const QList<WindowRef> managed = lists.readClientList();
class X11RootLists
{
public:
    static constexpr qsizetype maxAskedPerRead = 4096;

    explicit X11RootLists(X11Connection &x);

    // A root list: each id once, at its first place.
    QList<WindowRef> read(xcb_atom_t property) const;
    // The managed windows: the root's client list less the ids that are no windows. The ids of
    // `known` are windows (their destruction would have been seen) and are not asked about.
    QList<WindowRef> readClientList(const QSet<WindowRef> &known) const;
    // Asks the server whether a window manager runs; `checkWindow` is its check window (0: none).
    bool askWindowManagerRunning(xcb_window_t &checkWindow) const;

private:
    // Of `listed`, the ids that are windows, in their order: those of `known` are; ids found to be
    // none are known too; the others are asked, all at once.
    QList<WindowRef> windowsAmong(const QList<WindowRef> &listed, const QSet<WindowRef> &known) const;

    X11Connection &m_x;
    // Ids the client list names that the server said are no windows, as long as it names them.
    mutable QSet<WindowRef> m_notWindows;
    // The list as last read, and whether a list written since still named ids found to be no
    // windows before it (logged once while it lasts).
    mutable QList<WindowRef> m_lastListed;
    mutable bool m_reportedStillNamed = false;
    // The last read left ids unasked (logged once until a read asks them all).
    mutable bool m_leftUnasked = false;
    // The window manager's check window as last read (0: none).
    mutable xcb_window_t m_lastWindowManagerCheck = 0;
};
