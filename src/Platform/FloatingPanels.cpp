/*
 * Cuts the rectangle asked for a panel down to one monitor: the member overload collects the
 * monitors from the display service, and the static one does the arithmetic on them.
 */
#include "Platform/FloatingPanels.h"

#include "Platform/DisplaySystem.h"

void FloatingPanels::setDisplays(const DisplaySystem *displays)
{
    m_displays = displays;
}

QRect FloatingPanels::onMonitor(const QRect &frame, const QPoint &anchor) const
{
    QList<QRect> monitors;
    if (m_displays) {
        for (const PlatformScreen &screen : m_displays->screens())
            monitors.append(screen.frame.toAlignedRect());
    }
    return onMonitor(frame, anchor, monitors);
}

QRect FloatingPanels::onMonitor(const QRect &frame, const QPoint &anchor, const QList<QRect> &monitors)
{
    if (monitors.isEmpty())
        return frame;
    const QRect *monitor = nullptr;
    for (const QRect &m : monitors) {
        if (m.contains(anchor)) {
            monitor = &m;
            break;
        }
    }
    if (!monitor) {
        qint64 most = 0;
        for (const QRect &m : monitors) {
            const QRect shared = m & frame;
            const qint64 area = shared.isEmpty() ? 0 : qint64(shared.width()) * shared.height();
            // Only a larger area replaces the choice, so on a tie the earlier monitor stays.
            if (area > most) {
                most = area;
                monitor = &m;
            }
        }
    }
    if (monitor) {
        const QRect shared = frame & *monitor;
        if (!shared.isEmpty())
            return shared;
    }
    // Reached when the frame misses the anchor's monitor, or every monitor. With a 1920x1080
    // bound, a 5000x300 frame keeps its corner and becomes 1920x300.
    const QRect &bound = monitor ? *monitor : monitors.first();
    return QRect(frame.topLeft(), frame.size().boundedTo(bound.size()));
}
