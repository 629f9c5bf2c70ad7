#include "Hotkeys/ActionRun.h"

#include "Window/AXWindow.h"
#include "Window/OwnMoves.h"
#include "Window/WindowMover.h"

std::optional<QRectF> ActionRun::frame() const
{
    // Position, size, extents and hints in one read of the window.
    return OwnMoves::of(services.windows).placedFrame(window);
}

std::optional<PlacementModel::Context> ActionRun::context() const
{
    const auto read = frame();
    return read ? services.model.context(*read) : std::nullopt;
}

std::optional<PlacementModel::Placement> ActionRun::placement() const
{
    const auto read = frame();
    return read ? services.model.placement(*read) : std::nullopt;
}

void ActionRun::move(const QRectF &toAXRect) const
{
    services.mover.move(window, toAXRect, animation);
}

void ActionRun::place(const Zone &zone, const Screen &on) const
{
    move(services.model.zoneFrame(zone.rect, on));
}

void ActionRun::centre(const Screen &on) const
{
    // The size it has, not the one it was sent to: a fixed-size window is smaller than its zone.
    const auto size = AXWindow::frame(services.windows, window);
    if (!size)
        return;
    const QRectF v = services.model.visibleAXFrame(on);
    services.mover.move(
        window, QPointF(v.center().x() - size->width() * 0.5, v.center().y() - size->height() * 0.5), animation);
}
