#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// One accent the Appearance settings offer as a swatch.
struct AccentPreset
{
    QString id; // stable, lower case; the preset's identity
    QString name; // localised display name
    double red = 0; // sRGB, 0…1
    double green = 0;
    double blue = 0;

    QColor color() const { return QColor::fromRgbF(float(red), float(green), float(blue)); }

    friend bool operator==(const AccentPreset &, const AccentPreset &) = default;
};

size_t qHash(const AccentPreset &preset, size_t seed = 0);

namespace AccentPalette {

// The nine presets, blue first (the default custom accent). Built once, names localised then.
const QList<AccentPreset> &presets();

// The preset whose three components each differ by less than 0.005 from the given ones, if any.
std::optional<int> indexMatching(double red, double green, double blue);

} // namespace AccentPalette
