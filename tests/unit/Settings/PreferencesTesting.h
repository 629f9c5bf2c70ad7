#pragma once

// The settings every preferences test reads: their defaults, the login item's calls, another
// value for each and the form a value takes in the settings file.
#include "Settings/AppearanceMode.h"
#include "Settings/SnapModifier.h"

#include <QJsonValue>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace PreferencesTesting {

struct LoginItemCalls
{
    std::vector<bool> calls;
    std::function<void(bool)> recorder()
    {
        return [this](bool enabled) { calls.push_back(enabled); };
    }
};

struct Default
{
    const char *key;
    QVariant value;
};

inline const std::vector<Default> &defaults()
{
    static const std::vector<Default> table{
        {"overlayOpacity", 0.85},
        {"showZoneNumbers", true},
        {"launchAtLogin", false},
        {"showInDock", false},
        {"autoActivateDisplayProfile", true},
        {"autoApplySpaceBinding", true},
        {"showSpaceLayoutHUD", true},
        {"zoneGap", 0.0},
        {"screenMargin", 0.0},
        {"snapModifier", QVariant::fromValue(SnapModifier::shift)},
        {"spanModifier", QVariant::fromValue(SnapModifier::control)},
        {"dragToEdgeEnabled", true},
        {"holdToPreviewEnabled", false},
        {"holdToPreviewDelay", 0.5},
        {"liveResizeHandlesEnabled", true},
        {"hasSeenFirstRunTour", false},
        {"appearance", QVariant::fromValue(AppearanceMode::system)},
        {"useCustomAccent", false},
        {"customAccentRed", 0.0},
        {"customAccentGreen", 0.478},
        {"customAccentBlue", 1.0},
        {"animateSnaps", true},
        {"focusDimOpacity", 0.45},
    };
    return table;
}

// A value of the property's type that differs from `current`, within what its control offers
// (a value outside would read back as the nearest end).
inline QVariant otherValue(const QVariant &current)
{
    if (current.metaType() == QMetaType::fromType<bool>())
        return !current.toBool();
    if (current.metaType() == QMetaType::fromType<double>())
        return current.toDouble() >= 0.5 ? current.toDouble() - 0.25 : current.toDouble() + 0.25;
    if (current.metaType() == QMetaType::fromType<SnapModifier>())
        return QVariant::fromValue(
            current.value<SnapModifier>() == SnapModifier::option ? SnapModifier::none : SnapModifier::option);
    if (current.metaType() == QMetaType::fromType<AppearanceMode>())
        return QVariant::fromValue(AppearanceMode::dark);
    ADD_FAILURE() << "unexpected property type " << current.typeName();
    return {};
}

// How the entry of `value` must look in the store: numbers and Booleans as themselves,
// enumerations as their raw strings.
inline QJsonValue storedForm(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<SnapModifier>())
        return rawValue(value.value<SnapModifier>());
    if (value.metaType() == QMetaType::fromType<AppearanceMode>())
        return rawValue(value.value<AppearanceMode>());
    return QJsonValue::fromVariant(value);
}

} // namespace PreferencesTesting
