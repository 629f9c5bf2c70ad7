#include "Window/WindowMover.h"

#include "Logging/Log.h"
#include "Platform/FrameLimits.h"
#include "Platform/Scheduler.h"
#include "Platform/WindowSystem.h"
#include "Window/AXWindow.h"
#include "Window/OwnMoves.h"
#include "Window/LandingCheck.h"
#include "Window/SnapFeedback.h"

#include <algorithm>
#include <cmath>

namespace {

bool refuseUnusable(WindowRef window, const QRectF &target)
{
    if (FrameLimits::isUsable(target))
        return false;
    Log::ax().error(QStringLiteral("Refused to move window 0x%1 to an unusable frame (%2, %3, %4 x %5)")
                        .arg(window.id, 0, 16)
                        .arg(target.x())
                        .arg(target.y())
                        .arg(target.width())
                        .arg(target.height()));
    return true;
}

} // namespace

WindowMover::WindowMover(WindowSystem &windows, Scheduler &scheduler)
    : m_windows(windows)
    , m_scheduler(scheduler)
{
}

void WindowMover::recheck(WindowRef window, const QRectF &target) const
{
    WindowSystem &system = m_windows;
    const auto info = system.windowInfo(window, WindowInfo::Frame);
    if (!info)
        return;
    // The window is judged against the target as it can take it: one that sizes in steps or
    // within limits lands on the nearest size it can have, and sending it again changes nothing.
    const double deviation = LandingCheck::deviation(info->frame, target, info->frameExtents, info->sizeHints);
    if (!(deviation > reissueThreshold))
        return;
    // The window manager answered, and the window has moved on from its answer: the user took
    // the window (a drag right after the key), which a second request would pull away from them.
    if (OwnMoves::of(system).movedSinceLanding(window, info->frame))
        return;
    Log::ax().info(QStringLiteral("Window landed %1 px off target after snap; re-issuing")
                       .arg(static_cast<qint64>(std::trunc(deviation))));
    // Off by its decoration: the window manager ignored the request's gravity. The offset is kept
    // for this window manager, so the re-issue and every later move go out corrected.
    if (const auto offset = LandingCheck::gravityOffset(info->frame, target, info->frameExtents, info->sizeHints)) {
        const QPointF learned = system.landingOffset() + *offset;
        Log::ax().info(QStringLiteral("The window manager ignores the gravity of moves; correcting by (%1, %2)")
                           .arg(learned.x())
                           .arg(learned.y()));
        system.setLandingOffset(learned);
    }
    applyImmediate(window, target);
}

void WindowMover::applyImmediate(WindowRef window, const QRectF &toAXRect) const
{
    if (refuseUnusable(window, toAXRect))
        return;
    // Noted first: a window manager may report the new frame before the request returns.
    OwnMoves::of(m_windows).note(window, m_scheduler.monotonicNow(), toAXRect);
    m_windows.requestFrame(window, toAXRect);
}

void WindowMover::move(WindowRef window, const QRectF &toAXRect, SnapFeedback *feedback) const
{
    if (refuseUnusable(window, toAXRect))
        return;
    if (feedback && feedback->isHeard()) {
        if (const auto from = AXWindow::frame(m_windows, window))
            feedback->report(*from, toAXRect);
    }
    Log::ax().debug([&] {
        return QStringLiteral("Moving window 0x%1 to (%2, %3, %4 x %5)")
            .arg(window.id, 0, 16)
            .arg(toAXRect.x())
            .arg(toAXRect.y())
            .arg(toAXRect.width())
            .arg(toAXRect.height());
    });
    applyImmediate(window, toAXRect);
    // The mover may be a temporary: the re-check keeps the services, which outlive it.
    m_scheduler.after(recheckDelay, [mover = *this, window, toAXRect] { mover.recheck(window, toAXRect); });
}

void WindowMover::move(WindowRef window, const QPointF &toAXPosition, SnapFeedback *feedback) const
{
    if (refuseUnusable(window, QRectF(toAXPosition, QSizeF(0, 0))))
        return;
    if (feedback && feedback->isHeard()) {
        if (const auto from = AXWindow::frame(m_windows, window))
            feedback->report(*from, QRectF(toAXPosition, from->size()));
    }
    OwnMoves::of(m_windows).notePosition(window, m_scheduler.monotonicNow(), toAXPosition);
    m_windows.requestPosition(window, toAXPosition);
}
