#include "Editor/PreviewAspect.h"

namespace PreviewAspects {

std::optional<double> fixedRatio(PreviewAspect aspect)
{
    switch (aspect) {
    case PreviewAspect::matchDisplay:
        return std::nullopt;
    case PreviewAspect::sixteenTen:
        return 1.6;
    case PreviewAspect::sixteenNine:
        return 16.0 / 9.0;
    case PreviewAspect::twentyOneNine:
        return 21.0 / 9.0;
    case PreviewAspect::thirtyTwoNine:
        return 32.0 / 9.0;
    case PreviewAspect::fourThree:
        return 4.0 / 3.0;
    case PreviewAspect::threeTwo:
        return 1.5;
    case PreviewAspect::square:
        return 1.0;
    }
    return std::nullopt;
}

QString rawValue(PreviewAspect aspect)
{
    switch (aspect) {
    case PreviewAspect::matchDisplay:
        return QStringLiteral("matchDisplay");
    case PreviewAspect::sixteenTen:
        return QStringLiteral("sixteenTen");
    case PreviewAspect::sixteenNine:
        return QStringLiteral("sixteenNine");
    case PreviewAspect::twentyOneNine:
        return QStringLiteral("twentyOneNine");
    case PreviewAspect::thirtyTwoNine:
        return QStringLiteral("thirtyTwoNine");
    case PreviewAspect::fourThree:
        return QStringLiteral("fourThree");
    case PreviewAspect::threeTwo:
        return QStringLiteral("threeTwo");
    case PreviewAspect::square:
        return QStringLiteral("square");
    }
    return {};
}

} // namespace PreviewAspects
