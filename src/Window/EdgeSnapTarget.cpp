/*
 * Picks a snap target from the pointer's distances to the four screen edges, and turns a target
 * into a rectangle or a name. The functions keep no state, so calls may come in any order.
 * target() measures with y up while fractionRect() answers with y down, so its bottom targets
 * start at y 0.5.
 */
#include "Window/EdgeSnapTarget.h"

namespace EdgeSnap {

QRectF fractionRect(EdgeSnapTarget target)
{
    switch (target) {
    case EdgeSnapTarget::leftHalf:
        return {0, 0, 0.5, 1};
    case EdgeSnapTarget::rightHalf:
        return {0.5, 0, 0.5, 1};
    case EdgeSnapTarget::bottomHalf:
        return {0, 0.5, 1, 0.5};
    case EdgeSnapTarget::maximize:
        return {0, 0, 1, 1};
    case EdgeSnapTarget::topLeft:
        return {0, 0, 0.5, 0.5};
    case EdgeSnapTarget::topRight:
        return {0.5, 0, 0.5, 0.5};
    case EdgeSnapTarget::bottomLeft:
        return {0, 0.5, 0.5, 0.5};
    case EdgeSnapTarget::bottomRight:
        return {0.5, 0.5, 0.5, 0.5};
    }
    // Reached only by a value outside the enumerators, which gets a null rectangle.
    return {};
}

QString name(EdgeSnapTarget target)
{
    switch (target) {
    case EdgeSnapTarget::leftHalf:
        return QStringLiteral("leftHalf");
    case EdgeSnapTarget::rightHalf:
        return QStringLiteral("rightHalf");
    case EdgeSnapTarget::bottomHalf:
        return QStringLiteral("bottomHalf");
    case EdgeSnapTarget::maximize:
        return QStringLiteral("maximize");
    case EdgeSnapTarget::topLeft:
        return QStringLiteral("topLeft");
    case EdgeSnapTarget::topRight:
        return QStringLiteral("topRight");
    case EdgeSnapTarget::bottomLeft:
        return QStringLiteral("bottomLeft");
    case EdgeSnapTarget::bottomRight:
        return QStringLiteral("bottomRight");
    }
    return {};
}

std::optional<EdgeSnapTarget> target(const QPointF &cursor, const QRectF &screenFrame)
{
    // With a negative width or height the edges would trade places and the distances change sign.
    const QRectF f = screenFrame.normalized();
    // Screen space: y grows upwards, so the top edge is the rectangle's larger y.
    const double left = cursor.x() - f.left();
    const double right = f.right() - cursor.x();
    const double top = f.bottom() - cursor.y();
    const double bottom = cursor.y() - f.top();
    // A pointer beyond the edge has a negative distance and still counts. Left is tested before
    // right, so it wins where both corners are in reach.
    if (top <= edgeBand)
        return left <= cornerReach ? EdgeSnapTarget::topLeft
            : right <= cornerReach ? EdgeSnapTarget::topRight
                                   : EdgeSnapTarget::maximize;
    if (bottom <= edgeBand)
        return left <= cornerReach ? EdgeSnapTarget::bottomLeft
            : right <= cornerReach ? EdgeSnapTarget::bottomRight
                                   : EdgeSnapTarget::bottomHalf;
    // The side bands reach the corners too: at (10, 960) on a 1920 x 1080 screen at the origin,
    // top is 120, past edgeBand but within cornerReach, so the result is topLeft.
    if (left <= edgeBand)
        return top <= cornerReach   ? EdgeSnapTarget::topLeft
            : bottom <= cornerReach ? EdgeSnapTarget::bottomLeft
                                    : EdgeSnapTarget::leftHalf;
    if (right <= edgeBand)
        return top <= cornerReach   ? EdgeSnapTarget::topRight
            : bottom <= cornerReach ? EdgeSnapTarget::bottomRight
                                    : EdgeSnapTarget::rightHalf;
    return std::nullopt;
}

} // namespace EdgeSnap
