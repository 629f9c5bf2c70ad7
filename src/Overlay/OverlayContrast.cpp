/*
 * Compares colours by their luminance, computed from linearised sRGB channels; the darkening loop
 * uses the same ratio as its stopping test.
 */
#include "Overlay/OverlayContrast.h"

#include <cmath>

namespace {

double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double OverlayContrast::ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor OverlayContrast::fillUnderWhiteText(const QColor &color)
{
    QColor fill = color.toRgb();
    fill.setAlpha(255);
    // Each step takes 5% off every channel, which keeps their proportions. White, the lightest
    // input, passes at step 15, near 0.46 per channel, so the limit of 20 is not reached.
    for (int step = 0; step < 20 && ratio(fill, Qt::white) < 4.5; ++step)
        fill = QColor::fromRgbF(fill.redF() * 0.95f, fill.greenF() * 0.95f, fill.blueF() * 0.95f);
    return fill;
}
