/*
 * Keeps three frames per window in separate hashes. recordBefore() checks the frame
 * recordSettled() stored to tell whether the window has moved since, and takeRestorePoint() clears
 * that record with the point it hands out. The fill frame is independent of both.
 */
#include "Hotkeys/RestorePoints.h"

#include "Hotkeys/PlacementModel.h"

namespace {

// A frame is given back once: the action that uses it ends what it was kept for.
std::optional<QRectF> take(QHash<WindowRef, QRectF> &frames, WindowRef window)
{
    const auto it = frames.constFind(window);
    if (it == frames.constEnd())
        return std::nullopt;
    // Copied out first, because erase() removes the value the iterator points at.
    const QRectF frame = *it;
    frames.erase(it);
    return frame;
}

} // namespace

void RestorePoints::recordBefore(WindowRef window, const QRectF &frame)
{
    // Settled at x 100 and now at 108, the window counts as unmoved and keeps its older point; at
    // 109 the new frame replaces it.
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
    const std::optional<QRectF> point = take(m_restoreRects, window);
    if (point)
        m_lastManagedRects.remove(window);
    return point;
}

void RestorePoints::rememberFill(WindowRef window, const QRectF &frame)
{
    m_fillRestore.insert(window, frame);
}

std::optional<QRectF> RestorePoints::takeFill(WindowRef window)
{
    return take(m_fillRestore, window);
}

void RestorePoints::forget(WindowRef window)
{
    m_fillRestore.remove(window);
    m_restoreRects.remove(window);
    m_lastManagedRects.remove(window);
}
