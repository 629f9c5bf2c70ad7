#pragma once

#include <QString>

#include <array>
#include <optional>

// The appearance of the program's own windows, overlays and HUD. Stored in the preferences by
// its raw value.
enum class AppearanceMode {
    system, // follows the desktop's light or dark appearance
    light,
    dark,
};

// Every case in declared order.
inline constexpr std::array<AppearanceMode, 3> allAppearanceModes{
    AppearanceMode::system, AppearanceMode::light, AppearanceMode::dark};

// "system", "light" or "dark". Also the id.
QString rawValue(AppearanceMode mode);
// Exact, case-sensitive match of a raw value; anything else is no value.
std::optional<AppearanceMode> appearanceModeFromRawValue(const QString &raw);
// Localised title: "Match system", "Light", "Dark".
QString title(AppearanceMode mode);
