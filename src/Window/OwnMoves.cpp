#include "Window/OwnMoves.h"

#include "Platform/WindowSystem.h"

#include <cmath>

namespace {

bool near(double a, double b)
{
    return std::abs(a - b) <= OwnMoves::landingTolerance;
}

} // namespace

OwnMoves::OwnMoves(WindowSystem &windows)
    : QObject(&windows)
{ }

OwnMoves &OwnMoves::of(WindowSystem &windows)
{
    if (auto *record = windows.findChild<OwnMoves *>(QString(), Qt::FindDirectChildrenOnly))
        return *record;
    return *new OwnMoves(windows);
}

void OwnMoves::note(WindowRef window, Duration now, const QRectF &target)
{
    insert(window, Request{now, target});
}

void OwnMoves::notePosition(WindowRef window, Duration now, const QPointF &target)
{
    insert(window, Request{now, QRectF(target, QSizeF()), true});
}

void OwnMoves::insert(WindowRef window, const Request &request)
{
    // Old entries go as new ones come, so windows that are gone are not kept for long.
    for (auto it = m_latest.begin(); it != m_latest.end();) {
        if (request.at - it->at >= settleTime)
            it = m_latest.erase(it);
        else
            ++it;
    }
    m_latest.insert(window, request);
}

bool OwnMoves::explains(WindowRef window, Duration since, Duration now) const
{
    const auto it = m_latest.constFind(window);
    return it != m_latest.cend() && !it->landed && it->at >= since && now - it->at < settleTime;
}

void OwnMoves::seen(WindowRef window, const QRectF &frame)
{
    const auto it = m_latest.find(window);
    if (it == m_latest.end() || it->landed)
        return;
    const QRectF &t = it->target;
    it->landed = near(frame.x(), t.x()) && near(frame.y(), t.y())
        && (it->positionOnly || (near(frame.width(), t.width()) && near(frame.height(), t.height())));
}
