#pragma once

#include "Models/Zone.h"

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// The editor canvas's shared arithmetic and texts: where the miniature display sits in the
// canvas, where a zone lands on it, the grid guide and what a zone tile says about itself.
// Everything here is a pure function of its arguments.
namespace EditorGeometry {

// Rounds to the nearest whole number, halves away from zero (2.5 → 3, −2.5 → −3). Values beyond
// the range of qint64 saturate and NaN gives 0, so no input leads to an undefined conversion.
qint64 roundHalfAwayFromZero(double value);

// The largest rectangle of width-to-height ratio `aspect` that fits `size`, centred on the free
// axis. A size exactly of that ratio takes the width-limited branch.
QRectF canvasRect(const QSizeF &size, double aspect);

// A zone rectangle (display fractions) mapped onto the card.
QRectF zoneFrame(const QRectF &canvasRect, const QRectF &zoneRect);
// The inverse: a canvas point as display fractions (unclamped).
QPointF fractionAt(const QRectF &canvasRect, const QPointF &point);

// Grid cells per axis as the grid is drawn, snapped to and rounded to: at least 2.
int effectiveGridDivisions(int gridDivisions);
// The inner grid lines on the card: n − 1 vertical lines, then n − 1 horizontal lines.
QList<QLineF> gridLines(const QRectF &canvasRect, int gridDivisions);

// "Zone 3" or "Zone 3, Chat" for the zone at index `position`.
QString zoneCanvasLabel(const Zone &zone, qsizetype position);
// "50 by 100 percent at 25, 0": width, height, x and y in whole percent.
QString zoneCanvasValue(const QRectF &rect);
// The tile's caption: the zone's name, or "Zone" when it has none (an empty name stays empty).
QString zoneTitle(const Zone &zone);
// The tile's size line, "33×50%".
QString zoneSizeText(const QRectF &rect);
// The position badge's tool tip.
QString badgeToolTip(qsizetype position);
// The canvas's accessible name and description.
QString canvasAccessibleName(const QString &layoutName);
QString canvasAccessibleHint(qsizetype zoneCount);
// Every zone tile's accessible description.
QString zoneAccessibleHint();

} // namespace EditorGeometry
