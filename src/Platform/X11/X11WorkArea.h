#pragma once

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <vector>

// The part of a monitor that windows may cover. Two sources tell what the desktop keeps for
// itself: the struts of client windows (_NET_WM_STRUT_PARTIAL, per monitor and exact) and the
// window manager's work area (_NET_WORKAREA), the only place where a window manager publishes the
// panels it draws itself (icewm's task bar, fluxbox's toolbar and slit). The work area is one
// rectangle for all monitors, which is wrong for monitors a panel does not touch; so it counts
// only on the sides of the screen where it keeps more than the client struts explain, and there
// only for the monitors on that side of the screen. With one monitor that is the work area itself.
namespace X11WorkArea {

// The rectangle of the current desktop in _NET_WORKAREA (4 values per desktop); the first one when
// the current desktop has none; none when the property is missing, empty or outside the screen
// (then `implausible`, when given, is set).
std::optional<QRectF> forDesktop(const std::vector<std::uint32_t> &values, std::uint32_t currentDesktop,
    const QSizeF &root, bool *implausible = nullptr);

// The visible frame of `monitor`: `strutVisible` (the monitor less the client struts that touch
// it), further cut on each side of the screen where `workArea` keeps more than `clientStruts`
// (the widths the client struts keep from each edge of the screen) and the monitor lies on that
// side of the screen.
QRectF visibleFrame(const QRectF &monitor, const QRectF &strutVisible, const QMarginsF &clientStruts,
    const std::optional<QRectF> &workArea, const QSizeF &root);

} // namespace X11WorkArea
