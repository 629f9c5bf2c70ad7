#pragma once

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

} // namespace PreviewAspects
