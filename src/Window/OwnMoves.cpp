#include "Window/OwnMoves.h"

#include "Platform/WindowSystem.h"
#include "Window/LandingCheck.h"

#include <cmath>

namespace {

bool near(double a, double b)
{
    return std::abs(a - b) <= OwnMoves::landingTolerance;
}

bool near(const QRectF &a, const QRectF &b)
{
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) && near(a.height(), b.height());
}

} // namespace

OwnMoves::OwnMoves(WindowSystem &windows)
    : QObject(&windows)
    , m_windows(windows)
{
    // X hands a destroyed window's id to the next window: nothing of this one may reach it.
    connect(&windows, &WindowSystem::windowDestroyed, this, [this](WindowRef window) { m_latest.remove(window); });
}

OwnMoves &OwnMoves::of(WindowSystem &windows)
{
    if (auto *record = windows.findChild<OwnMoves *>(QString(), Qt::FindDirectChildrenOnly))
        return *record;
    return *new OwnMoves(windows);
}

void OwnMoves::note(WindowRef window, Duration now, const QRectF &target)
{
    m_latest.insert(window, Request{now, target, false, false, std::nullopt});
}

void OwnMoves::notePosition(WindowRef window, Duration now, const QPointF &target)
{
    m_latest.insert(window, Request{now, QRectF(target, QSizeF()), true, false, std::nullopt});
}

bool OwnMoves::explains(WindowRef window, Duration since, Duration now) const
{
    const auto it = m_latest.constFind(window);
    return it != m_latest.cend() && !it->landed && it->at >= since && now - it->at < settleTime;
}

bool OwnMoves::fulfils(const Request &request, const WindowInfo &read)
{
    const QRectF &t = request.target;
    if (request.positionOnly)
        return near(read.frame.x(), t.x()) && near(read.frame.y(), t.y());
    // A window that sizes in steps or within limits lands on the size nearest to the target that
    // it can take.
    return LandingCheck::deviation(read.frame, t, read.frameExtents, read.sizeHints) <= landingTolerance;
}

void OwnMoves::seen(WindowRef window, const QRectF &frame)
{
    const auto it = m_latest.find(window);
    if (it == m_latest.end() || it->landed)
        return;
    // Exactly where it was sent needs no second look; short of it, the window's own hints say
    // whether it can go further.
    const QRectF &t = it->target;
    bool fulfilled = it->positionOnly ? near(frame.x(), t.x()) && near(frame.y(), t.y()) : near(frame, t);
    if (!fulfilled && !it->positionOnly) {
        auto read = m_windows.windowInfo(window, WindowInfo::Frame);
        if (!read)
            return;
        read->frame = frame;
        fulfilled = fulfils(*it, *read);
    }
    if (fulfilled) {
        it->landed = true;
        it->landedAt = frame;
    }
}

void OwnMoves::answered(WindowRef window, const QRectF &frame, Duration now)
{
    const auto it = m_latest.find(window);
    if (it == m_latest.end() || it->landed || now - it->at >= settleTime)
        return;
    it->landed = true;
    it->landedAt = frame;
}

bool OwnMoves::movedSinceLanding(WindowRef window, const QRectF &frame) const
{
    const auto it = m_latest.constFind(window);
    return it != m_latest.cend() && it->landedAt && !near(frame, *it->landedAt);
}

QRectF OwnMoves::placedFrame(const WindowInfo &read) const
{
    const auto it = m_latest.constFind(read.window);
    if (it == m_latest.cend() || it->positionOnly)
        return read.frame;
    // Where the window manager put it in answer, or where the window can take the target: either
    // way the window has not moved since the request.
    const bool standsWhereLanded = it->landedAt && near(read.frame, *it->landedAt);
    if (standsWhereLanded || fulfils(*it, read))
        return it->target;
    return read.frame;
}

std::optional<QRectF> OwnMoves::placedFrame(WindowRef window) const
{
    const auto read = m_windows.windowInfo(window, WindowInfo::Frame);
    if (!read)
        return std::nullopt;
    return placedFrame(*read);
}
