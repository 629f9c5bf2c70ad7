/*
 * Gives each preview shape its ratio, its raw value and its label, with one switch for each. The
 * switches have no default, so a compiler can warn when a new case is left out; the list in all()
 * has no such check and must be extended by hand. A value outside the enum ends in the empty
 * result after the switch.
 */
#include "Editor/PreviewAspect.h"

#include "Localization/L10n.h"

namespace PreviewAspects {

// Height times ratio gives the width: sixteenNine at a height of 90 is 160 wide. Callers must
// handle the empty result before they calculate.
std::optional<double> fixedRatio(PreviewAspect aspect)
{
    switch (aspect) {
    case PreviewAspect::matchDisplay:
        return std::nullopt;
    case PreviewAspect::sixteenTen:
        return 1.6;
    case PreviewAspect::sixteenNine:
        // The decimals matter: 16 / 9 in integers would be 1.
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

// Spelled out by hand, so renaming a case does not change its string.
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

const QList<PreviewAspect> &all()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<PreviewAspect> cases{PreviewAspect::matchDisplay, PreviewAspect::sixteenTen,
        PreviewAspect::sixteenNine, PreviewAspect::twentyOneNine, PreviewAspect::thirtyTwoNine,
        PreviewAspect::fourThree, PreviewAspect::threeTwo, PreviewAspect::square};
    return cases;
}

QString label(PreviewAspect aspect)
{
    switch (aspect) {
    case PreviewAspect::matchDisplay:
        return L10n::text("Match display");
    case PreviewAspect::sixteenTen:
        return L10n::text("16 : 10  (laptop)");
    case PreviewAspect::sixteenNine:
        return L10n::text("16 : 9   (1080p / 4K)");
    case PreviewAspect::twentyOneNine:
        return L10n::text("21 : 9   (ultrawide)");
    case PreviewAspect::thirtyTwoNine:
        return L10n::text("32 : 9   (super-ultrawide)");
    case PreviewAspect::fourThree:
        return QStringLiteral("4 : 3");
    case PreviewAspect::threeTwo:
        return QStringLiteral("3 : 2");
    case PreviewAspect::square:
        return QStringLiteral("1 : 1");
    }
    return {};
}

} // namespace PreviewAspects
