#pragma once

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <vector>

// The space docks and panels keep for themselves (_NET_WM_STRUT_PARTIAL, or the older
// _NET_WM_STRUT), and what it leaves of a monitor. Coordinates are the root window's.
namespace X11Struts {

enum class Side { Left, Right, Top, Bottom };

struct Strut
{
    QRectF reserved; // the root area the dock keeps for itself
    Side side = Side::Left;
    friend bool operator==(const Strut &, const Strut &) = default;
};

// The struts of one window from its property values: `partial` with 12 values wins, else
// `plain` with 4 values reserves whole root edges; anything shorter reserves nothing. Values that
// cannot belong to the root window (a strut as deep as the screen or deeper, a span that starts
// beyond it or ends before it starts) reserve nothing either, and `implausible` (when given) is
// set; a span that runs past the screen's end is cut there.
std::vector<Strut> fromProperties(const std::vector<std::uint32_t> &partial, const std::vector<std::uint32_t> &plain,
    const QSizeF &rootSize, bool *implausible = nullptr);

// The part of `frame` that no strut touching it reserves; an empty rectangle at the frame's
// corner when struts cover it all.
QRectF visibleFrame(const QRectF &frame, const std::vector<Strut> &struts);

// How far the struts reach in from each edge of the root window, the widest per edge.
QMarginsF reservedMargins(const std::vector<Strut> &struts, const QSizeF &rootSize);

} // namespace X11Struts
