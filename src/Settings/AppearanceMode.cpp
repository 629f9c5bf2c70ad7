/*
 * Converts the appearance choice to its stored text and back, and to a title for the user; reading
 * compares against rawValue itself, so both directions share one spelling.
 */
#include "Settings/AppearanceMode.h"

#include "Localization/L10n.h"

QString rawValue(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::system:
        return QStringLiteral("system");
    case AppearanceMode::light:
        return QStringLiteral("light");
    case AppearanceMode::dark:
        return QStringLiteral("dark");
    }
    // Reached only by a value outside the enum, which is treated as system here and in title.
    return QStringLiteral("system");
}

std::optional<AppearanceMode> appearanceModeFromRawValue(const QString &raw)
{
    for (AppearanceMode mode : allAppearanceModes) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

QString title(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::system:
        return L10n::text("Match system");
    case AppearanceMode::light:
        return L10n::text("Light");
    case AppearanceMode::dark:
        return L10n::text("Dark");
    }
    return L10n::text("Match system");
}
