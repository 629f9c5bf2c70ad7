/*
 * Lists the windows standing on one display and finds the zone a rectangle belongs to. windows()
 * gathers the windows of the ordinary applications, reads them in one request, drops those that
 * don't count and expresses the rest as fractions of the display's visible frame. occupants()
 * narrows that list to one zone by window centre, while bestMatchingZone() goes by overlap area,
 * so the two can disagree about a window that spans zones.
 */
#include "Window/WindowOccupancy.h"

#include "Platform/Applications.h"
#include "Platform/WindowSystem.h"
#include "Window/ZoneGeometry.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

namespace {

// Minimum edges in, maximum edges out.
bool centreLies(const QRectF &rect, const QRectF &zoneRect)
{
    const QPointF c = rect.center();
    // A zone with a negative width or height is turned the right way round first, else no centre
    // could lie between its edges.
    const QRectF z = zoneRect.normalized();
    return c.x() >= z.left() && c.x() < z.right() && c.y() >= z.top() && c.y() < z.bottom();
}

} // namespace

namespace WindowOccupancy {

QList<OccupantWindow> windows(const WindowSystem &system, const DisplaySystem &displays, const Screen &on,
    const std::optional<QSet<std::uint32_t>> &restrictedTo)
{
    QList<OccupantWindow> result;
    const QRectF v = ZoneGeometry::visibleAXFrame(displays, on);
    // An empty visible frame allows no fractions. Leaving here is also what makes it valid to
    // dereference fractionsOf() below without a check.
    if (!(v.width() > 0) || !(v.height() > 0))
        return result;

    const auto ownPID = std::int32_t(QCoreApplication::applicationPid());
    // The windows of all applications in one read: a read per application would wait on the
    // server once for every application.
    struct Owner
    {
        const RunningApplication *app = nullptr;
        int ordinal = 0;
    };
    // Owner keeps pointers into this list, so it must stay unchanged until the last use of owners.
    const QList<RunningApplication> apps = Applications::processes(system);
    QList<WindowRef> all;
    QHash<WindowRef, Owner> owners;
    for (const RunningApplication &app : apps) {
        if (!app.isRegular || app.pid < 1 || app.pid == ownPID)
            continue;
        for (qsizetype i = 0; i < app.windows.size(); ++i) {
            all.append(app.windows.at(i));
            owners.insert(app.windows.at(i), Owner{&app, int(i)});
        }
    }
    // A window that went away in between is missing from the answer, like one whose frame
    // cannot be read.
    const QList<WindowInfo> infos
        = system.windowInfos(all, WindowInfo::Frame | WindowInfo::State | WindowInfo::Title);
    for (const WindowInfo &info : infos) {
        if (info.minimized || info.fullscreen)
            continue;
        const QRectF frame = info.frame;
        if (!(frame.width() > 1) || !(frame.height() > 1))
            continue;
        if (restrictedTo && !restrictedTo->contains(info.window.id))
            continue;
        // In a visible frame 1000 px wide starting at 0, a window at x 900 and 300 px wide gets x
        // 0.9 and width 0.3; its centre is at 1.05, so the test below leaves it out.
        const QRectF normalized = *ZoneGeometry::fractionsOf(frame, v);
        const QPointF centre = normalized.center();
        if (!(centre.x() >= 0 && centre.x() <= 1 && centre.y() >= 0 && centre.y() <= 1))
            continue;
        const Owner owner = owners.value(info.window);
        OccupantWindow window;
        window.element = info.window;
        window.pid = owner.app->pid;
        window.title = info.title;
        window.ordinal = owner.ordinal;
        window.normalizedRect = normalized;
        result.append(window);
    }
    return result;
}

QList<OccupantWindow> occupants(const WindowSystem &system, const DisplaySystem &displays, const QRectF &ofZoneRect,
    const Screen &on, const std::optional<QSet<std::uint32_t>> &restrictedTo)
{
    QList<OccupantWindow> result;
    for (const OccupantWindow &window : windows(system, displays, on, restrictedTo)) {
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
