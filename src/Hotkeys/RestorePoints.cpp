#include "Hotkeys/RestorePoints.h"

#include "Hotkeys/PlacementModel.h"

void RestorePoints::recordBefore(WindowRef window, const QRectF &frame)
{
    const auto managed = m_lastManagedRects.constFind(window);
    if (managed != m_lastManagedRects.constEnd() && PlacementModel::approxEqual(frame, *managed, managedTolerance))
        return;
    m_restoreRects.insert(window, frame);
}

void RestorePoints::recordSettled(WindowRef window, const QRectF &frame)
{
    m_lastManagedRects.insert(window, frame);
}

std::optional<QRectF> RestorePoints::takeRestorePoint(WindowRef window)
{
    const auto it = m_restoreRects.constFind(window);
    if (it == m_restoreRects.constEnd())
        return std::nullopt;
    const QRectF point = *it;
    m_restoreRects.erase(it);
    m_lastManagedRects.remove(window);
    return point;
}

void RestorePoints::rememberFill(WindowRef window, const QRectF &frame)
{
    m_fillRestore.insert(window, frame);
}

std::optional<QRectF> RestorePoints::takeFill(WindowRef window)
{
    const auto it = m_fillRestore.constFind(window);
    if (it == m_fillRestore.constEnd())
        return std::nullopt;
    const QRectF frame = *it;
    m_fillRestore.erase(it);
    return frame;
}

void RestorePoints::forget(WindowRef window)
{
    m_fillRestore.remove(window);
    m_restoreRects.remove(window);
    m_lastManagedRects.remove(window);
}
