#pragma once

#include "Display/DisplayManager.h"
#include "Overlay/ZoneOverlayController.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Sim/FakeScheduler.h"
#include "Settings/Preferences.h"
#include "support/FakeZoneOverlaySurface.h"

#include <QString>

#include <map>

// The zone overlay the drag monitor drives, on panels that keep what they were asked to draw.
class DrawnOverlay
{
public:
    DrawnOverlay(LayoutStore &store, DisplayManager &displays, const Preferences &preferences,
        const ReducedMotion &reducedMotion, FakeScheduler &scheduler)
        : controller(store, displays, preferences, reducedMotion, scheduler, [this, &scheduler](const Screen &screen) {
            auto surface = std::make_unique<FakeZoneOverlaySurface>(scheduler);
            surfaces[screen.name] = surface.get();
            return surface;
        })
    { }

    ZoneOverlayController controller;
    // By display name; a display's panel is made the first time something shows on it.
    std::map<QString, FakeZoneOverlaySurface *> surfaces;

    // What shows now: "zones <display>", "hint <x,y,w,h> <display>" (an edge target, drawn as an
    // unnamed one-zone layout) or "".
    QString showing() const
    {
        const std::optional<Screen> &screen = controller.activeScreen();
        const std::optional<Layout> &layout = controller.activeLayout();
        if (!screen || !layout)
            return {};
        if (!layout->name.isEmpty() || layout->zones.size() != 1)
            return QStringLiteral("zones ") + screen->name;
        const QRectF rect = layout->zones.first().rect;
        return QStringLiteral("hint %1,%2,%3,%4 %5")
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height())
            .arg(screen->name);
    }
    // How often any display's panel was drawn.
    int draws() const
    {
        int total = 0;
        for (const auto &[name, surface] : surfaces)
            total += surface->redraws;
        return total;
    }
    // What the display's panel drew last; none before it drew anything.
    std::optional<ZoneOverlayContent> drawn(const QString &display) const
    {
        const auto it = surfaces.find(display);
        if (it == surfaces.end())
            return std::nullopt;
        return it->second->content;
    }
    QSet<QUuid> &selection() { return controller.selectedZoneIDs; }
};
