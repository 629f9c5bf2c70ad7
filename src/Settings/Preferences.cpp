#include "Settings/Preferences.h"

#include "Settings/LoginItem.h"
#include "Settings/UserDefaults.h"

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
} // namespace

Preferences::Preferences(UserDefaults &defaults, std::function<void(bool)> setLoginItem, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_setLoginItem(setLoginItem ? std::move(setLoginItem) : std::function<void(bool)>(LoginItem::setEnabled))
{
    m_overlayOpacity = readNumber("overlayOpacity", 0.85);
    m_showZoneNumbers = readBoolean("showZoneNumbers", true);
    m_launchAtLogin = readBoolean("launchAtLogin", false);
    m_showInDock = readBoolean("showInDock", false);
    m_autoActivateDisplayProfile = readBoolean("autoActivateDisplayProfile", true);
    m_autoApplySpaceBinding = readBoolean("autoApplySpaceBinding", true);
    m_showSpaceLayoutHUD = readBoolean("showSpaceLayoutHUD", true);
    m_zoneGap = readNumber("zoneGap", 0);
    m_screenMargin = readNumber("screenMargin", 0);
    m_snapModifier = snapModifierFromRawValue(m_defaults.stringValue(keyString("snapModifier")).value_or(QString()))
                         .value_or(SnapModifier::shift);
    m_spanModifier = snapModifierFromRawValue(m_defaults.stringValue(keyString("spanModifier")).value_or(QString()))
                         .value_or(SnapModifier::control);
    m_dragToEdgeEnabled = readBoolean("dragToEdgeEnabled", true);
    m_holdToPreviewEnabled = readBoolean("holdToPreviewEnabled", false);
    m_holdToPreviewDelay = readNumber("holdToPreviewDelay", 0.5);
    m_liveResizeHandlesEnabled = readBoolean("liveResizeHandlesEnabled", true);
    m_hasSeenFirstRunTour = readBoolean("hasSeenFirstRunTour", false);
    m_appearance = appearanceModeFromRawValue(m_defaults.stringValue(keyString("appearance")).value_or(QString()))
                       .value_or(AppearanceMode::system);
    m_useCustomAccent = readBoolean("useCustomAccent", false);
    m_customAccentRed = readNumber("customAccentRed", 0);
    m_customAccentGreen = readNumber("customAccentGreen", 0.478);
    m_customAccentBlue = readNumber("customAccentBlue", 1.0);
    m_animateSnaps = readBoolean("animateSnaps", true);
    m_focusDimOpacity = readNumber("focusDimOpacity", 0.45);
}

double Preferences::readNumber(const char *key, double fallback) const
{
    return m_defaults.doubleValue(keyString(key)).value_or(fallback);
}

bool Preferences::readBoolean(const char *key, bool fallback) const
{
    return m_defaults.boolValue(keyString(key)).value_or(fallback);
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
