#pragma once

#include "Platform/WindowRef.h"

#include <QPointF>
#include <QRectF>

#include <chrono>

class Scheduler;
class SnapFeedback;
class WindowSystem;

// The write side of window control: sets another application's window to a frame or a position
// (window space, outer frame). It holds nothing but the WindowSystem it asks and the Scheduler it
// times its re-check on, both given by its owner and outliving it, so it is cheap to keep or to
// make for one move.
//
// Each move is one request: the window manager receives the whole outer frame at once (and
// un-maximises the window first), so the window never shows a half-applied frame. Because it
// applies the request later and may adjust it (size increments, minimum sizes), a rectangle move
// looks again 130 ms later and re-issues the request once when the window landed more than
// 6 px off the target as the window can take it (a terminal sized in character cells lands on
// whole cells, which is no fault). A window manager that puts the client instead of the frame
// where it is asked (ignoring the request's gravity) shows up as a landing off by the decoration;
// that offset is measured and kept for the window manager (WindowSystem::setLandingOffset), so the
// re-issue and every later request land right. Frames that are not finite are refused and logged;
// a window that vanished is logged and skipped.
class WindowMover
{
public:
    static constexpr std::chrono::milliseconds recheckDelay{130};
    static constexpr double reissueThreshold = 6.0;

    WindowMover(WindowSystem &windows, Scheduler &scheduler);

    // Moves and resizes the window, with the delayed re-check. Given `feedback`, the move is
    // reported to it for the snap animation.
    void move(WindowRef window, const QRectF &toAXRect, SnapFeedback *feedback = nullptr) const;
    // One request, no animation, no re-check (live seam dragging).
    void applyImmediate(WindowRef window, const QRectF &toAXRect) const;
    // Moves the window, keeping its size; no re-check. Given `feedback`, the move is reported to
    // it with the size kept.
    void move(WindowRef window, const QPointF &toAXPosition, SnapFeedback *feedback = nullptr) const;

private:
    void recheck(WindowRef window, const QRectF &target) const;

    WindowSystem &m_windows;
    Scheduler &m_scheduler;
};
