#include "Window/WindowMover.h"

#include "Logging/Log.h"
#include "Platform/FrameLimits.h"
#include "Platform/Platform.h"
#include "Window/AXWindow.h"
#include "Window/SnapFeedback.h"

#include <algorithm>
#include <cmath>

namespace WindowMover {

namespace {

void recheck(WindowRef window, const QRectF &target)
{
    const auto position = AXWindow::position(window);
    const auto size = AXWindow::size(window);
    if (!position || !size)
        return;
    const QRectF t = target.normalized();
    const double deviation = std::max({std::abs(position->x() - t.left()), std::abs(position->y() - t.top()),
        std::abs(size->width() - t.width()), std::abs(size->height() - t.height())});
    if (!(deviation > reissueThreshold))
        return;
    Log::ax().info(QStringLiteral("Window landed %1pt off target after snap; re-issuing")
                       .arg(static_cast<qint64>(std::trunc(deviation))));
    applyImmediate(window, target);
}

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

void applyImmediate(WindowRef window, const QRectF &toAXRect)
{
    // The enhanced user interface of other desktops has no counterpart here, so there is nothing
    // to switch off around the write.
    if (refuseUnusable(window, toAXRect))
        return;
    Platform::windows().requestFrame(window, toAXRect);
}

void move(WindowRef window, const QRectF &toAXRect)
{
    if (refuseUnusable(window, toAXRect))
        return;
    if (SnapFeedback::isActive() && SnapFeedback::handler) {
        const auto position = AXWindow::position(window);
        const auto size = AXWindow::size(window);
        if (position && size)
            SnapFeedback::handler(QRectF(*position, *size), toAXRect);
    }
    applyImmediate(window, toAXRect);
    Platform::scheduler().after(recheckDelay, [window, toAXRect] { recheck(window, toAXRect); });
}

void move(WindowRef window, const QPointF &toAXPosition)
{
    if (refuseUnusable(window, QRectF(toAXPosition, QSizeF(0, 0))))
        return;
    const auto size = AXWindow::size(window);
    if (size && SnapFeedback::isActive() && SnapFeedback::handler) {
        const auto position = AXWindow::position(window);
        const auto currentSize = AXWindow::size(window);
        if (position && currentSize)
            SnapFeedback::handler(QRectF(*position, *currentSize), QRectF(toAXPosition, *size));
    }
    Platform::windows().requestPosition(window, toAXPosition);
}

} // namespace WindowMover
