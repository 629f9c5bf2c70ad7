/*
 * Keeps a copy of the screen list, filled at construction and replaced by refresh() when the
 * display system signals a change. The lookups search that copy in list order and return the first
 * match.
 */
#include "Display/DisplayManager.h"

#include "Display/ScreenSpace.h"
#include "Platform/DisplaySystem.h"

namespace {

bool containsPoint(const QRectF &frame, const QPointF &p)
{
    const QRectF r = frame.normalized();
    // With frames from 0 to 1920 and 1920 to 3840, x = 1920 falls in the second only.
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

} // namespace

DisplayManager::DisplayManager(DisplaySystem &displays, QObject *parent)
    : QObject(parent)
    , m_displays(displays)
    , m_screens(currentScreens())
{
    connect(&m_displays, &DisplaySystem::screensChanged, this, &DisplayManager::refresh);
}

QList<Screen> DisplayManager::currentScreens() const
{
    return ScreenSpace::screensOf(m_displays.screens());
}

std::optional<Screen> DisplayManager::screen(const QPointF &at) const
{
    for (const Screen &s : m_screens) {
        if (containsPoint(s.frame, at))
            return s;
    }
    return std::nullopt;
}

void DisplayManager::refresh()
{
    QList<Screen> now = currentScreens();
    if (now == m_screens)
        return;
    // Stored before the signal, so a slot that calls screens() reads the new list.
    m_screens = std::move(now);
    Q_EMIT screensChanged();
}

std::optional<Screen> DisplayManager::screenWithUUID(const QString &displayUUID) const
{
    for (const Screen &s : m_screens) {
        if (s.displayUUID == displayUUID)
            return s;
    }
    return std::nullopt;
}
