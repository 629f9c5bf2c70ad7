#pragma once

#include "Platform/WindowRef.h"

#include <QHash>
#include <QRectF>

#include <chrono>
#include <cmath>
#include <optional>

// The frames the program asked for and the server has not confirmed yet. A window manager applies
// a request a little later, sometimes in several steps (un-maximise, then move); until a
// configure event shows the requested frame, reads of the window answer the requested frame. A
// window manager that does not give the window exactly that frame (size increments, minimum
// sizes, a refusal) sends no matching configure, so a request also expires after `lifetime`,
// shorter than the mover's 130 ms re-check, which must see where the window really landed.
class PendingFrames
{
public:
    using Duration = std::chrono::milliseconds;
    static constexpr Duration lifetime{100};
    // A confirmed frame matches a request when no edge is further off than this (the server works
    // in whole pixels, requests may not).
    static constexpr double tolerance = 1.0;

    void request(WindowRef window, const QRectF &frame, Duration now)
    {
        m_pending.insert(window, {frame, now + lifetime});
    }
    // Called with the frame a configure event shows; drops the request it fulfils.
    void confirm(WindowRef window, const QRectF &actual)
    {
        auto it = m_pending.find(window);
        if (it != m_pending.end() && matches(it->frame, actual))
            m_pending.erase(it);
    }
    void forget(WindowRef window) { m_pending.remove(window); }
    void clear() { m_pending.clear(); }

    // The requested frame while it is pending.
    std::optional<QRectF> frame(WindowRef window, Duration now)
    {
        auto it = m_pending.find(window);
        if (it == m_pending.end())
            return std::nullopt;
        if (now >= it->expires) {
            m_pending.erase(it);
            return std::nullopt;
        }
        return it->frame;
    }

    static bool matches(const QRectF &a, const QRectF &b)
    {
        return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance
            && std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
    }

private:
    struct Entry
    {
        QRectF frame;
        Duration expires;
    };
    QHash<WindowRef, Entry> m_pending;
};
