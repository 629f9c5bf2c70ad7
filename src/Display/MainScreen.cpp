/*
 * Picks a screen from the caller's list by trying the active window first and falling through to
 * the primary and then the first screen. A window without a readable frame, or with its centre
 * outside the screens, also falls through.
 */
#include "Display/MainScreen.h"

#include "Display/ScreenSpace.h"
#include "Platform/WindowSystem.h"

namespace MainScreen {

std::optional<Screen> of(const QList<Screen> &screens, const WindowSystem &windows, const DisplaySystem &displays)
{
    if (screens.isEmpty())
        return std::nullopt;
    if (const auto active = windows.activeWindow()) {
        if (const auto info = windows.windowInfo(*active, WindowInfo::Frame)) {
            // Window frames count y downwards and screen frames upwards, so the centre must be
            // converted before the comparison.
            const QPointF centre = ScreenSpace::cocoaRect(displays, info->frame).center();
            for (const Screen &screen : screens) {
                const QRectF f = screen.frame.normalized();
                if (centre.x() >= f.left() && centre.x() < f.right() && centre.y() >= f.top()
                    && centre.y() < f.bottom())
                    return screen;
            }
        }
    }
    for (const Screen &screen : screens) {
        if (screen.primary)
            return screen;
    }
    return screens.first();
}

} // namespace MainScreen
