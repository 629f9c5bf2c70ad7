#pragma once

#include "Editor/InspectorAxis.h"
#include "Editor/InspectorUnit.h"
#include "Editor/RectField.h"

#include <QSizeF>
#include <QString>

#include <optional>

// The inspector's arithmetic between a zone's fractions and the whole numbers its fields show:
// percent of the display, or px of the reference display's visible frame.
namespace InspectorValues {

// x and width run along the width of the display, y and height along its height.
InspectorAxis axis(RectField field);
// What one display (fraction 1.0) is worth in the unit: 100, or the reference width or height.
double scale(InspectorUnit unit, InspectorAxis axis, const QSizeF &reference);
// The whole number a field shows for `fraction`, halves away from zero.
qint64 shown(double fraction, InspectorUnit unit, InspectorAxis axis, const QSizeF &reference);
// The fraction an entry `typed` in the unit stands for; none when it cannot be one: a value that
// is not finite, or px against a reference size that is not positive. The typed value is
// not rounded.
std::optional<double> fraction(double typed, InspectorUnit unit, InspectorAxis axis, const QSizeF &reference);
// The unit's segment label and field suffix: "%" (verbatim) or "px".
QString unitLabel(InspectorUnit unit);

} // namespace InspectorValues
