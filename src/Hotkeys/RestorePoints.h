#pragma once

#include "Platform/WindowRef.h"

#include <QHash>
#include <QRectF>

#include <optional>

// The frames a window can go back to, per window: the restore point of "Restore Last Position",
// the frame at which the window settled after the last action that placed it, and the frame it
// had before "Fill Display". Only memory and its rule: the caller reads the frames and decides
// when; the entries of a window go when forget() is told it was destroyed, because X reuses
// window ids.
class RestorePoints
{
public:
    // A window within this many pixels of its last managed frame still stands where it was put.
    static constexpr double managedTolerance = 8.0;

    // An action is about to move the window from `frame`: that becomes its restore point, unless
    // the window still stands where the last action left it, so a run of actions goes back to
    // where the window was before the first of them.
    void recordBefore(WindowRef window, const QRectF &frame);
    // The window settled at `frame` after an action placed it.
    void recordSettled(WindowRef window, const QRectF &frame);
    // The restore point, used up: the window goes back there and no action placed it any more.
    std::optional<QRectF> takeRestorePoint(WindowRef window);

    // The frame before "Fill Display" filled the window, for the press that undoes it.
    void rememberFill(WindowRef window, const QRectF &frame);
    std::optional<QRectF> takeFill(WindowRef window);

    void forget(WindowRef window);

    // The per-window memory, for inspection.
    const QHash<WindowRef, QRectF> &fillRestore() const { return m_fillRestore; }
    const QHash<WindowRef, QRectF> &restoreRects() const { return m_restoreRects; }
    const QHash<WindowRef, QRectF> &lastManagedRects() const { return m_lastManagedRects; }

private:
    QHash<WindowRef, QRectF> m_fillRestore;
    QHash<WindowRef, QRectF> m_restoreRects;
    QHash<WindowRef, QRectF> m_lastManagedRects;
};
