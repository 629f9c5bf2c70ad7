#include "Window/WindowOccupancy.h"

#include "Platform/Applications.h"
#include "Platform/Platform.h"
#include "Window/ZoneGeometry.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Minimum edges in, maximum edges out.
bool centreLies(const QRectF &rect, const QRectF &zoneRect)
{
    const QPointF c = rect.center();
    const QRectF z = zoneRect.normalized();
    return c.x() >= z.left() && c.x() < z.right() && c.y() >= z.top() && c.y() < z.bottom();
}

} // namespace

namespace WindowOccupancy {

QList<OccupantWindow> windows(const Screen &on, const QSet<std::uint32_t> &restrictedTo)
{
    QList<OccupantWindow> result;
    const QRectF v = ZoneGeometry::visibleAXFrame(on);
    if (!(v.width() > 0) || !(v.height() > 0))
        return result;

    const auto ownPID = std::int32_t(QCoreApplication::applicationPid());
    for (const RunningApplication &app : Applications::running()) {
        if (!app.isRegular || app.pid < 1 || app.pid == ownPID)
            continue;
        // The application's windows come with it: asking for them per application would read
        // every window once for each application.
        const QList<WindowRef> &list = app.windows;
        // One read of everything needed for all of the application's windows; a window that went
        // away in between is missing from the answer, like one whose frame cannot be read.
        const QList<WindowInfo> infos
            = Platform::windows().windowInfos(list, WindowInfo::Frame | WindowInfo::State | WindowInfo::Title);
        for (const WindowInfo &info : infos) {
            if (info.minimized || info.fullscreen)
                continue;
            const QRectF frame = info.frame;
            if (!(frame.width() > 1) || !(frame.height() > 1))
                continue;
            if (!restrictedTo.isEmpty() && !restrictedTo.contains(info.window.id))
                continue;
            const QRectF normalized = *ZoneGeometry::fractionsOf(frame, v);
            const QPointF centre = normalized.center();
            if (!(centre.x() >= 0 && centre.x() <= 1 && centre.y() >= 0 && centre.y() <= 1))
                continue;
            OccupantWindow window;
            window.element = info.window;
            window.pid = app.pid;
            window.appName = app.name;
            window.title = info.title;
            window.ordinal = int(list.indexOf(info.window));
            window.normalizedRect = normalized;
            result.append(window);
        }
    }
    return result;
}

QList<OccupantWindow> occupants(const QRectF &ofZoneRect, const Screen &on, const QSet<std::uint32_t> &restrictedTo)
{
    QList<OccupantWindow> result;
    for (const OccupantWindow &window : windows(on, restrictedTo)) {
        if (centreLies(window.normalizedRect, ofZoneRect))
            result.append(window);
    }
    return result;
}

std::optional<Zone> bestMatchingZone(const QRectF &forRect, const QList<Zone> &in)
{
    std::optional<Zone> best;
    double bestArea = 0;
    for (const Zone &zone : in) {
        const double area = ZoneGeometry::overlapArea(zone.rect, forRect);
        if (area > bestArea) {
            best = zone;
            bestArea = area;
        }
    }
    return best;
}

} // namespace WindowOccupancy
