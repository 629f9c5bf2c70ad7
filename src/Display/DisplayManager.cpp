#include "Display/DisplayManager.h"

#include "Display/DisplayIdentity.h"
#include "Platform/Platform.h"

namespace {

// Screen space flips y against the height of the first screen.
QRectF flipped(const QRectF &r, double height)
{
    return QRectF(r.x(), height - (r.y() + r.height()), r.width(), r.height());
}

bool containsPoint(const QRectF &frame, const QPointF &p)
{
    const QRectF r = frame.normalized();
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

} // namespace

DisplayManager::DisplayManager(QObject *parent)
    : QObject(parent)
    , m_screens(currentScreens())
{
    connect(&Platform::displays(), &DisplaySystem::screensChanged, this, &DisplayManager::refresh);
}

QList<Screen> DisplayManager::currentScreens()
{
    const QList<PlatformScreen> platformScreens = Platform::displays().screens();
    QList<Screen> result;
    if (platformScreens.isEmpty())
        return result;
    const double height = platformScreens.first().frame.height();
    for (const PlatformScreen &p : platformScreens) {
        Screen s;
        s.frame = flipped(p.frame, height);
        s.visibleFrame = flipped(p.visibleFrame, height);
        s.name = DisplayIdentity::name(p);
        s.outputName = p.name;
        s.primary = p.primary;
        s.displayUUID = DisplayIdentity::uuid(p);
        result.append(s);
    }
    return result;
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
