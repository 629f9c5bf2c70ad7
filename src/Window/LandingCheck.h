#pragma once

#include "Platform/WindowInfo.h"

#include <QMarginsF>
#include <QPointF>
#include <QRectF>

#include <optional>

// Judges where a moved window landed against where it was sent. A window that sizes in steps (a
// terminal in character cells) or within limits can never take every size: it lands on the size
// nearest to the target that it can take, which is where it was sent as far as it can go.
namespace LandingCheck {

// How far the window landed from the target, in px: the largest deviation of the origin and
// of the size, where the size counts from the nearest size (below or above the target) that the
// window's hints allow. `extents` is the decoration around the client, which the hints do not
// include.
double deviation(
    const QRectF &landed, const QRectF &target, const QMarginsF &extents, const WindowInfo::SizeHints &hints);

// A window manager that applies the position of a move to the client window, ignoring the
// request's NorthWest gravity, puts the outer frame off by the decoration's left and top. When the
// window landed with the size it was given but its origin off by the decoration, the offset by
// which it landed (landed origin minus target origin); none otherwise.
std::optional<QPointF> gravityOffset(
    const QRectF &landed, const QRectF &target, const QMarginsF &extents, const WindowInfo::SizeHints &hints);

} // namespace LandingCheck
