/*
 * Converts between the fraction of a display and the number read or typed for it, by multiplying
 * or dividing with one factor. Both directions take that factor from scale(), so they stay inverse
 * to each other apart from the rounding for display.
 */
#include "Editor/InspectorValues.h"

#include "Editor/EditorGeometry.h"
#include "Localization/L10n.h"

#include <cmath>

namespace InspectorValues {

InspectorAxis axis(RectField field)
{
    return field == RectField::x || field == RectField::width ? InspectorAxis::horizontal : InspectorAxis::vertical;
}

double scale(InspectorUnit unit, InspectorAxis axis, const QSizeF &reference)
{
    if (unit == InspectorUnit::percent)
        return 100;
    return axis == InspectorAxis::horizontal ? reference.width() : reference.height();
}

qint64 shown(double fraction, InspectorUnit unit, InspectorAxis axis, const QSizeF &reference)
{
    // Against a reference 1920 wide, a width of 0.25 shows as 480 in px and as 25 in percent.
    return EditorGeometry::roundHalfAwayFromZero(fraction * scale(unit, axis, reference));
}

std::optional<double> fraction(double typed, InspectorUnit unit, InspectorAxis axis, const QSizeF &reference)
{
    const double size = scale(unit, axis, reference);
    // Not `size <= 0`: a NaN size must be refused as well.
    if (!std::isfinite(typed) || !(size > 0))
        return std::nullopt;
    // There is no clamping: 150 typed as percent gives 1.5.
    const double f = typed / size;
    // A finite entry over a tiny size can still overflow.
    if (!std::isfinite(f))
        return std::nullopt;
    return f;
}

QString unitLabel(InspectorUnit unit)
{
    return unit == InspectorUnit::percent ? QStringLiteral("%") : L10n::text("px");
}

} // namespace InspectorValues
