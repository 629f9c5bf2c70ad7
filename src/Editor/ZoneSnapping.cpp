/*
 * Pulls the edges of a dragged rectangle onto nearby lines, then limits the result to the display.
 * The lines come from candidates; moveStep and resizeStep take them with the starting rectangle
 * and the total translation, and look up the edges through nearest. The axes are handled apart, so
 * a zone can snap on one and stay free on the other.
 */
#include "Editor/ZoneSnapping.h"

#include "Editor/EditorGeometry.h"

#include <algorithm>
#include <cmath>

namespace ZoneSnapping {

Candidates candidates(const Layout *layout, const QUuid &excluding, std::optional<int> gridDivisions)
{
    Candidates c;
    c.x = {0.0, 0.5, 1.0};
    c.y = {0.0, 0.5, 1.0};
    if (!layout)
        return c;
    for (const Zone &zone : layout->zones) {
        // With its own edges in the list, the dragged zone would be pulled back to where it
        // already lies.
        if (zone.id == excluding)
            continue;
        c.x << zone.rect.left() << zone.rect.right();
        c.y << zone.rect.top() << zone.rect.bottom();
    }
    if (gridDivisions) {
        const int n = EditorGeometry::effectiveGridDivisions(*gridDivisions);
        for (int k = 0; k <= n; ++k) {
            c.x << double(k) / n;
            c.y << double(k) / n;
        }
    }
    return c;
}

std::optional<double> nearest(double value, const QList<double> &candidates)
{
    std::optional<double> best;
    double bestDistance = 0;
    for (double candidate : candidates) {
        const double distance = std::abs(candidate - value);
        // Written as a negation so that a distance that is not a number is skipped too.
        if (!(distance <= snapThreshold))
            continue;
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

QRectF snapForMove(const QRectF &r, const Candidates &c)
{
    double x = r.left();
    // The right edge is tried only when the left finds no line, even if it is nearer to one. With
    // lines at 0, 0.5 and 1, a zone from 0.31 to 0.49 snaps by its right edge and moves to 0.32.
    if (const auto lead = nearest(r.left(), c.x))
        x = *lead;
    else if (const auto trail = nearest(r.right(), c.x))
        x = *trail - r.width();
    double y = r.top();
    if (const auto top = nearest(r.top(), c.y))
        y = *top;
    else if (const auto bottom = nearest(r.bottom(), c.y))
        y = *bottom - r.height();
    return QRectF(x, y, r.width(), r.height());
}

QRectF snapForResize(const QRectF &r, Corner corner, const Candidates &c)
{
    const double m = minZoneSize;
    double x = r.left();
    double y = r.top();
    double w = r.width();
    double h = r.height();
    if (corner.movesLeadingEdge()) {
        if (const auto s = nearest(r.left(), c.x)) {
            // The right edge stays put and the left keeps the minimum distance from it: with edges
            // at 0.465 and 0.52 and a line at 0.48, x becomes 0.47 and the width 0.05.
            x = std::max(0.0, std::min(*s, r.right() - m));
            w = std::max(m, r.right() - x);
        }
    } else if (const auto s = nearest(r.right(), c.x)) {
        w = std::max(m, std::min(*s - r.left(), 1 - r.left()));
    }
    if (corner.movesTopEdge()) {
        if (const auto s = nearest(r.top(), c.y)) {
            y = std::max(0.0, std::min(*s, r.bottom() - m));
            h = std::max(m, r.bottom() - y);
        }
    } else if (const auto s = nearest(r.bottom(), c.y)) {
        h = std::max(m, std::min(*s - r.top(), 1 - r.top()));
    }
    // Runs whether or not an edge snapped. The origin is limited first, to at most 0.95, which
    // leaves room for the minimum size when the width and height are limited against it.
    x = std::max(0.0, std::min(x, 1 - m));
    y = std::max(0.0, std::min(y, 1 - m));
    w = std::max(m, std::min(w, 1 - x));
    h = std::max(m, std::min(h, 1 - y));
    return QRectF(x, y, w, h);
}

QRectF moveStep(const QRectF &o, const QPointF &t, const Candidates &c)
{
    const QRectF s = snapForMove(o.translated(t), c);
    // Limiting after the snap may take the zone off its line again, but keeps its size: a zone 0.4
    // wide stops at x 0.6.
    const double x = std::max(0.0, std::min(s.left(), 1 - s.width()));
    const double y = std::max(0.0, std::min(s.top(), 1 - s.height()));
    return QRectF(x, y, s.width(), s.height());
}

QRectF resizeStep(const QRectF &o, Corner corner, const QPointF &t, const Candidates &c)
{
    return snapForResize(corner.apply(o, t.x(), t.y(), minZoneSize), corner, c);
}

} // namespace ZoneSnapping
