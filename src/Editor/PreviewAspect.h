#pragma once

#include <QList>
#include <QString>

#include <optional>

// The shape of the editor's miniature display. The raw values are the case names.
enum class PreviewAspect {
    matchDisplay,
    sixteenTen,
    sixteenNine,
    twentyOneNine,
    thirtyTwoNine,
    fourThree,
    threeTwo,
    square
};

namespace PreviewAspects {

// Width over height of a fixed shape; none for matchDisplay, whose ratio comes from a display.
std::optional<double> fixedRatio(PreviewAspect aspect);
QString rawValue(PreviewAspect aspect);
// Every case, in the aspect picker's order.
const QList<PreviewAspect> &all();
// The picker's label. The spacing is part of the text; the last three are shown as they stand.
QString label(PreviewAspect aspect);

} // namespace PreviewAspects
