#include "Settings/Preferences.h"

#include "Logging/Log.h"
#include "Settings/LoginItem.h"
#include "Settings/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace {
bool differs(double current, double next)
{
    return current != next || std::isnan(current) || std::isnan(next);
}

template<typename T>
bool differs(T current, T next)
{
    return current != next;
}

QString keyString(const char *key)
{
    return QString::fromLatin1(key);
}

// A stored value as it stands in the file, cut short: the file may hold anything, of any length.
QString shown(const QJsonValue &value)
{
    constexpr qsizetype longest = 60;
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    const QString text = array.mid(1, array.size() - 2);
    return text.size() > longest ? text.left(longest) + QStringLiteral("...") : text;
}

void logRepair(const char *key, const QJsonValue &stored, const QString &used)
{
    Log::app().error(QStringLiteral("Setting %1 holds %2, which no control offers; using %3")
                         .arg(keyString(key), shown(stored), used));
}
} // namespace

Preferences::Preferences(UserDefaults &defaults, std::function<void(bool)> setLoginItem, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_setLoginItem(setLoginItem ? std::move(setLoginItem) : std::function<void(bool)>(LoginItem::setEnabled))
{
    m_overlayOpacity = readNumber("overlayOpacity", 0.85, overlayOpacityRange);
    m_showZoneNumbers = readBoolean("showZoneNumbers", true);
    m_launchAtLogin = readBoolean("launchAtLogin", false);
    m_showInDock = readBoolean("showInDock", false);
    m_autoActivateDisplayProfile = readBoolean("autoActivateDisplayProfile", true);
    m_autoApplySpaceBinding = readBoolean("autoApplySpaceBinding", true);
    m_showSpaceLayoutHUD = readBoolean("showSpaceLayoutHUD", true);
    m_zoneGap = readNumber("zoneGap", 0, spacingRange);
    m_screenMargin = readNumber("screenMargin", 0, spacingRange);
    m_snapModifier = readChoice("snapModifier", SnapModifier::shift, &snapModifierFromRawValue);
    m_spanModifier = readChoice("spanModifier", SnapModifier::control, &snapModifierFromRawValue);
    m_dragToEdgeEnabled = readBoolean("dragToEdgeEnabled", true);
    m_holdToPreviewEnabled = readBoolean("holdToPreviewEnabled", false);
    m_holdToPreviewDelay = readNumber("holdToPreviewDelay", 0.5, holdToPreviewDelayRange);
    m_liveResizeHandlesEnabled = readBoolean("liveResizeHandlesEnabled", true);
    m_hasSeenFirstRunTour = readBoolean("hasSeenFirstRunTour", false);
    m_appearance = readChoice("appearance", AppearanceMode::system, &appearanceModeFromRawValue);
    m_useCustomAccent = readBoolean("useCustomAccent", false);
    m_customAccentRed = readNumber("customAccentRed", 0, accentComponentRange);
    m_customAccentGreen = readNumber("customAccentGreen", 0.478, accentComponentRange);
    m_customAccentBlue = readNumber("customAccentBlue", 1.0, accentComponentRange);
    m_animateSnaps = readBoolean("animateSnaps", true);
    m_focusDimOpacity = readNumber("focusDimOpacity", 0.45, focusDimOpacityRange);
}

// The readers below are the one check every stored entry passes: a missing entry is the default
// without a word; anything else that cannot be used as it is, is replaced and logged.

double Preferences::readNumber(const char *key, double fallback, Range range) const
{
    const QJsonValue stored = m_defaults.value(keyString(key));
    if (stored.isUndefined())
        return fallback;
    // A non-finite number cannot come from a control; its nearest end would be a guess.
    if (!stored.isDouble() || !std::isfinite(stored.toDouble())) {
        logRepair(key, stored, QString::number(fallback));
        return fallback;
    }
    const double value = std::clamp(stored.toDouble(), range.lowest, range.highest);
    if (value != stored.toDouble())
        logRepair(key, stored, QString::number(value));
    return value;
}

bool Preferences::readBoolean(const char *key, bool fallback) const
{
    const QJsonValue stored = m_defaults.value(keyString(key));
    if (stored.isUndefined())
        return fallback;
    if (!stored.isBool()) {
        logRepair(key, stored, Log::boolean(fallback));
        return fallback;
    }
    return stored.toBool();
}

template<typename Choice>
Choice Preferences::readChoice(
    const char *key, Choice fallback, std::optional<Choice> (*fromRawValue)(const QString &)) const
{
    const QJsonValue stored = m_defaults.value(keyString(key));
    if (stored.isUndefined())
        return fallback;
    if (const std::optional<Choice> choice = stored.isString() ? fromRawValue(stored.toString()) : std::nullopt)
        return *choice;
    logRepair(key, stored, rawValue(fallback));
    return fallback;
}

// A failed write is logged by the store; the in-memory value stays the truth for this run.
void Preferences::write(const char *key, double value)
{
    m_defaults.set(keyString(key), value);
}

void Preferences::write(const char *key, bool value)
{
    m_defaults.set(keyString(key), value);
}

void Preferences::write(const char *key, SnapModifier value)
{
    m_defaults.set(keyString(key), rawValue(value));
}

void Preferences::write(const char *key, AppearanceMode value)
{
    m_defaults.set(keyString(key), rawValue(value));
}

template<typename T>
void Preferences::assign(T &field, T value, const char *key, void (Preferences::*changed)())
{
    const bool isChange = differs(field, value);
    field = value;
    write(key, value);
    if (isChange)
        Q_EMIT(this->*changed)();
}

#define PANELOOM_SETTER(Setter, Type, name) \
    void Preferences::Setter(Type value) \
    { \
        assign(m_##name, value, #name, &Preferences::name##Changed); \
    }

PANELOOM_SETTER(setOverlayOpacity, double, overlayOpacity)
PANELOOM_SETTER(setShowZoneNumbers, bool, showZoneNumbers)
PANELOOM_SETTER(setShowInDock, bool, showInDock)
PANELOOM_SETTER(setAutoActivateDisplayProfile, bool, autoActivateDisplayProfile)
PANELOOM_SETTER(setAutoApplySpaceBinding, bool, autoApplySpaceBinding)
PANELOOM_SETTER(setShowSpaceLayoutHUD, bool, showSpaceLayoutHUD)
PANELOOM_SETTER(setZoneGap, double, zoneGap)
PANELOOM_SETTER(setScreenMargin, double, screenMargin)
PANELOOM_SETTER(setSnapModifier, SnapModifier, snapModifier)
PANELOOM_SETTER(setSpanModifier, SnapModifier, spanModifier)
PANELOOM_SETTER(setDragToEdgeEnabled, bool, dragToEdgeEnabled)
PANELOOM_SETTER(setHoldToPreviewEnabled, bool, holdToPreviewEnabled)
PANELOOM_SETTER(setHoldToPreviewDelay, double, holdToPreviewDelay)
PANELOOM_SETTER(setLiveResizeHandlesEnabled, bool, liveResizeHandlesEnabled)
PANELOOM_SETTER(setHasSeenFirstRunTour, bool, hasSeenFirstRunTour)
PANELOOM_SETTER(setAppearance, AppearanceMode, appearance)
PANELOOM_SETTER(setUseCustomAccent, bool, useCustomAccent)
PANELOOM_SETTER(setCustomAccentRed, double, customAccentRed)
PANELOOM_SETTER(setCustomAccentGreen, double, customAccentGreen)
PANELOOM_SETTER(setCustomAccentBlue, double, customAccentBlue)
PANELOOM_SETTER(setAnimateSnaps, bool, animateSnaps)
PANELOOM_SETTER(setFocusDimOpacity, double, focusDimOpacity)

#undef PANELOOM_SETTER

void Preferences::setLaunchAtLogin(bool value)
{
    assign(m_launchAtLogin, value, "launchAtLogin", &Preferences::launchAtLoginChanged);
    // Every set, changed or not: the login item skips the work when the desktop already agrees.
    m_setLoginItem(value);
}

QColor Preferences::customAccent() const
{
    QColor color;
    color.setRgbF(float(m_customAccentRed), float(m_customAccentGreen), float(m_customAccentBlue), 1.0f);
    return color;
}

void Preferences::setCustomAccent(const QColor &color)
{
    if (!color.isValid())
        return;
    // QColor converts other specs (HSV, CMYK, HSL) to sRGB components on request.
    setCustomAccentRed(color.redF());
    setCustomAccentGreen(color.greenF());
    setCustomAccentBlue(color.blueF());
}
