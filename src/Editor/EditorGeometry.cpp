/*
 * Maps zone rectangles between display fractions and canvas coordinates, and builds the texts that
 * describe zones. canvasRect yields the kind of rectangle that zoneFrame, fractionAt and gridLines
 * take as their canvas. Positions come in counted from 0 and are shown counted from 1.
 */
#include "Editor/EditorGeometry.h"

#include "Localization/L10n.h"

#include <cmath>
#include <limits>

namespace EditorGeometry {

qint64 roundHalfAwayFromZero(double value)
{
    // NaN fails both range comparisons below and would otherwise reach the cast.
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value); // std::round already rounds halves away from zero
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (rounded >= limit)
        return std::numeric_limits<qint64>::max();
    // Strict, unlike the upper test, because −2^63 itself fits in a qint64.
    if (rounded < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

QRectF canvasRect(const QSizeF &size, double aspect)
{
    const double w = size.width();
    const double h = size.height();
    // The negated test also catches a NaN aspect, which "aspect <= 0" would let through. The whole
    // size is used then, with negative sides raised to 0.
    if (!(aspect > 0) || !std::isfinite(aspect) || w <= 0 || h <= 0)
        return QRectF(0, 0, std::max(0.0, w), std::max(0.0, h));
    // The height limits: 1000 by 500 at 1.6 gives 800 by 500, starting at x = 100.
    if (w / h > aspect)
        return QRectF((w - h * aspect) / 2, 0, h * aspect, h);
    // The width limits: 800 by 600 at 1.6 gives 800 by 500, starting at y = 50.
    return QRectF(0, (h - w / aspect) / 2, w, w / aspect);
}

QRectF zoneFrame(const QRectF &canvas, const QRectF &r)
{
    return QRectF(canvas.x() + r.x() * canvas.width(), canvas.y() + r.y() * canvas.height(), r.width() * canvas.width(),
        r.height() * canvas.height());
}

QPointF fractionAt(const QRectF &canvas, const QPointF &p)
{
    // A canvas without width or height gives 0 on that axis instead of a division by zero.
    const double fx = canvas.width() > 0 ? (p.x() - canvas.x()) / canvas.width() : 0;
    const double fy = canvas.height() > 0 ? (p.y() - canvas.y()) / canvas.height() : 0;
    return QPointF(fx, fy);
}

int effectiveGridDivisions(int gridDivisions)
{
    // Zero and negative values become 2 as well, so gridLines has a nonzero divisor and at least
    // one line per axis.
    return gridDivisions < 3 ? 2 : gridDivisions;
}

QList<QLineF> gridLines(const QRectF &canvas, int gridDivisions)
{
    const int n = effectiveGridDivisions(gridDivisions);
    QList<QLineF> lines;
    lines.reserve(2 * (n - 1));
    for (int i = 1; i < n; ++i) {
        const double x = canvas.x() + canvas.width() * i / n;
        lines.append(QLineF(x, canvas.top(), x, canvas.bottom()));
    }
    for (int i = 1; i < n; ++i) {
        const double y = canvas.y() + canvas.height() * i / n;
        lines.append(QLineF(canvas.left(), y, canvas.right(), y));
    }
    return lines;
}

QString zoneCanvasLabel(const Zone &zone, qsizetype position)
{
    QString label = L10n::text("Zone %1").arg(position + 1);
    if (zone.name && !zone.name->isEmpty())
        label += QStringLiteral(", ") + *zone.name;
    return label;
}

QString zoneCanvasValue(const QRectF &r)
{
    // A width of 0.125 is read out as 13 percent here, while zoneSizeText shows 12 for it.
    return L10n::text("%1 by %2 percent at %3, %4")
        .arg(QString::number(roundHalfAwayFromZero(r.width() * 100)),
            QString::number(roundHalfAwayFromZero(r.height() * 100)),
            QString::number(roundHalfAwayFromZero(r.x() * 100)), QString::number(roundHalfAwayFromZero(r.y() * 100)));
}

QString zoneTitle(const Zone &zone)
{
    return zone.name ? *zone.name : L10n::text("Zone");
}

QString zoneSizeText(const QRectF &r)
{
    // printf's "%.0f" rounds halves to even; the tile shows what that format shows.
    return QString::asprintf("%.0f×%.0f%%", r.width() * 100, r.height() * 100);
}

QString badgeToolTip(qsizetype position)
{
    const QString number = QString::number(position + 1);
    return L10n::text("Zone %1 — referenced by the \"Move to Zone %2\" shortcut").arg(number, number);
}

QString canvasAccessibleName(const QString &layoutName)
{
    return L10n::text("Layout canvas — %1").arg(layoutName);
}

QString canvasAccessibleHint(qsizetype zoneCount)
{
    return L10n::plural("Contains %n zone.", "Contains %n zones.", zoneCount)
        + L10n::text(" Use a screen reader's navigation to move between zones, or focus the canvas and press arrow "
                     "keys to nudge the selected zone.");
}

QString zoneAccessibleHint()
{
    return L10n::text("Drag to move, drag corners to resize. When selected, arrow keys nudge by 1 px; Shift = 5 px, "
                      "Ctrl = 10 px, Alt resizes the trailing edge. Delete removes the zone.");
}

} // namespace EditorGeometry
