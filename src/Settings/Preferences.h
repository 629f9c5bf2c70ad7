#pragma once

#include "Settings/AppearanceMode.h"
#include "Settings/SnapModifier.h"

#include <QColor>
#include <QObject>

#include <functional>
#include <optional>

class UserDefaults;

// The user's settings. One instance, created before every other store, read directly by
// everything that needs a setting. Each setting is the user-defaults entry named like the
// property; all are read once at construction and written back on every set.
//
// The settings file is the user's to edit, and a value no control could have stored (an opacity
// of 70000, a margin of 1e300, a number where a switch belongs) must not reach the overlays,
// the frame arithmetic or the palette. So every entry is read through one check: a number
// outside its range reads as the nearest end of it (not a number at all: the default), a value
// of the wrong type or an unknown choice reads as the default, and a log line names the key and
// what was used instead. The file itself is left as it is until that setting is set. Setters
// store what they are given: the settings pages keep their values in the ranges below.
//
// Every setter stores and writes the value; its change signal fires only when the value really
// changed (for numbers: differs, or either is not a number).
//
// Each setting is one block below: its property, accessors and change signal, then its entry
// (key, default, range and signal), which reads it from the store as the object is made. A new
// setting is a new block; the blocks' order is the order settings are read in.
class Preferences : public QObject
{
    Q_OBJECT

public:
    // Reads every setting from `defaults` (which must outlive this object); writes nothing.
    // `setLoginItem` is what a set of launchAtLogin calls (the real login item by default).
    explicit Preferences(
        UserDefaults &defaults, std::function<void(bool)> setLoginItem = {}, QObject *parent = nullptr);

    // The values a number setting may hold: what its control on the settings pages offers.
    struct Range
    {
        double lowest;
        double highest;
    };
    static constexpr Range overlayOpacityRange{0.3, 1.0};
    // The zone gap and the screen margin, in pixels.
    static constexpr Range spacingRange{0, 40};
    // Seconds.
    static constexpr Range holdToPreviewDelayRange{0.2, 1.5};
    // Each of red, green and blue of the custom accent.
    static constexpr Range accentComponentRange{0, 1};
    static constexpr Range focusDimOpacityRange{0.15, 0.85};

    // The store every setting lives in.
    UserDefaults &defaults() const { return m_defaults; }

    // The custom accent in sRGB at full opacity, whatever useCustomAccent says.
    QColor customAccent() const;
    // Sets red, green and blue, in that order, each through its own setter. An invalid colour
    // (no components at all) changes nothing.
    void setCustomAccent(const QColor &color);

private:
    // One stored setting: its key, the signal its changes send and its value, read through the
    // check above when the object is made.
    template<typename T>
    struct Entry
    {
        template<typename... Bounds>
        Entry(const Preferences &owner, const char *key, T fallback, void (Preferences::*changed)(), Bounds... range)
            : key(key)
            , changed(changed)
            , value(owner.read(key, fallback, range...))
        { }

        const char *key;
        void (Preferences::*changed)();
        T value;
    };

    // Stores and writes the value; signals only a change.
    template<typename T>
    void assign(Entry<T> &entry, T value);

    double read(const char *key, double fallback, Range range) const;
    bool read(const char *key, bool fallback) const;
    SnapModifier read(const char *key, SnapModifier fallback) const;
    AppearanceMode read(const char *key, AppearanceMode fallback) const;
    template<typename Choice>
    Choice readChoice(const char *key, Choice fallback, std::optional<Choice> (*fromRawValue)(const QString &)) const;
    void write(const char *key, double value);
    void write(const char *key, bool value);
    void write(const char *key, SnapModifier value);
    void write(const char *key, AppearanceMode value);

    // Before the entries, which read from it.
    UserDefaults &m_defaults;
    std::function<void(bool)> m_setLoginItem;

    Q_PROPERTY(double overlayOpacity READ overlayOpacity WRITE setOverlayOpacity NOTIFY overlayOpacityChanged)
public:
    double overlayOpacity() const { return m_overlayOpacity.value; }
    void setOverlayOpacity(double value) { assign(m_overlayOpacity, value); }
    Q_SIGNAL void overlayOpacityChanged();

private:
    Entry<double> m_overlayOpacity{
        *this, "overlayOpacity", 0.85, &Preferences::overlayOpacityChanged, overlayOpacityRange};

    Q_PROPERTY(bool showZoneNumbers READ showZoneNumbers WRITE setShowZoneNumbers NOTIFY showZoneNumbersChanged)
public:
    bool showZoneNumbers() const { return m_showZoneNumbers.value; }
    void setShowZoneNumbers(bool value) { assign(m_showZoneNumbers, value); }
    Q_SIGNAL void showZoneNumbersChanged();

private:
    Entry<bool> m_showZoneNumbers{*this, "showZoneNumbers", true, &Preferences::showZoneNumbersChanged};

    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
public:
    bool launchAtLogin() const { return m_launchAtLogin.value; }
    // Also asks the login item for this state on every set, changed or not.
    void setLaunchAtLogin(bool value);
    Q_SIGNAL void launchAtLoginChanged();

private:
    Entry<bool> m_launchAtLogin{*this, "launchAtLogin", false, &Preferences::launchAtLoginChanged};

    Q_PROPERTY(bool showInDock READ showInDock WRITE setShowInDock NOTIFY showInDockChanged)
public:
    bool showInDock() const { return m_showInDock.value; }
    void setShowInDock(bool value) { assign(m_showInDock, value); }
    Q_SIGNAL void showInDockChanged();

private:
    Entry<bool> m_showInDock{*this, "showInDock", false, &Preferences::showInDockChanged};

    Q_PROPERTY(bool autoActivateDisplayProfile READ autoActivateDisplayProfile WRITE setAutoActivateDisplayProfile
            NOTIFY autoActivateDisplayProfileChanged)
public:
    bool autoActivateDisplayProfile() const { return m_autoActivateDisplayProfile.value; }
    void setAutoActivateDisplayProfile(bool value) { assign(m_autoActivateDisplayProfile, value); }
    Q_SIGNAL void autoActivateDisplayProfileChanged();

private:
    Entry<bool> m_autoActivateDisplayProfile{
        *this, "autoActivateDisplayProfile", true, &Preferences::autoActivateDisplayProfileChanged};

    Q_PROPERTY(bool autoApplySpaceBinding READ autoApplySpaceBinding WRITE setAutoApplySpaceBinding NOTIFY
            autoApplySpaceBindingChanged)
public:
    bool autoApplySpaceBinding() const { return m_autoApplySpaceBinding.value; }
    void setAutoApplySpaceBinding(bool value) { assign(m_autoApplySpaceBinding, value); }
    Q_SIGNAL void autoApplySpaceBindingChanged();

private:
    Entry<bool> m_autoApplySpaceBinding{
        *this, "autoApplySpaceBinding", true, &Preferences::autoApplySpaceBindingChanged};

    Q_PROPERTY(
        bool showSpaceLayoutHUD READ showSpaceLayoutHUD WRITE setShowSpaceLayoutHUD NOTIFY showSpaceLayoutHUDChanged)
public:
    bool showSpaceLayoutHUD() const { return m_showSpaceLayoutHUD.value; }
    void setShowSpaceLayoutHUD(bool value) { assign(m_showSpaceLayoutHUD, value); }
    Q_SIGNAL void showSpaceLayoutHUDChanged();

private:
    Entry<bool> m_showSpaceLayoutHUD{*this, "showSpaceLayoutHUD", true, &Preferences::showSpaceLayoutHUDChanged};

    Q_PROPERTY(double zoneGap READ zoneGap WRITE setZoneGap NOTIFY zoneGapChanged)
public:
    double zoneGap() const { return m_zoneGap.value; }
    void setZoneGap(double value) { assign(m_zoneGap, value); }
    Q_SIGNAL void zoneGapChanged();

private:
    Entry<double> m_zoneGap{*this, "zoneGap", 0.0, &Preferences::zoneGapChanged, spacingRange};

    Q_PROPERTY(double screenMargin READ screenMargin WRITE setScreenMargin NOTIFY screenMarginChanged)
public:
    double screenMargin() const { return m_screenMargin.value; }
    void setScreenMargin(double value) { assign(m_screenMargin, value); }
    Q_SIGNAL void screenMarginChanged();

private:
    Entry<double> m_screenMargin{*this, "screenMargin", 0.0, &Preferences::screenMarginChanged, spacingRange};

    Q_PROPERTY(SnapModifier snapModifier READ snapModifier WRITE setSnapModifier NOTIFY snapModifierChanged)
public:
    SnapModifier snapModifier() const { return m_snapModifier.value; }
    void setSnapModifier(SnapModifier value) { assign(m_snapModifier, value); }
    Q_SIGNAL void snapModifierChanged();

private:
    Entry<SnapModifier> m_snapModifier{*this, "snapModifier", SnapModifier::shift, &Preferences::snapModifierChanged};

    Q_PROPERTY(SnapModifier spanModifier READ spanModifier WRITE setSpanModifier NOTIFY spanModifierChanged)
public:
    SnapModifier spanModifier() const { return m_spanModifier.value; }
    void setSpanModifier(SnapModifier value) { assign(m_spanModifier, value); }
    Q_SIGNAL void spanModifierChanged();

private:
    Entry<SnapModifier> m_spanModifier{*this, "spanModifier", SnapModifier::control, &Preferences::spanModifierChanged};

    Q_PROPERTY(bool dragToEdgeEnabled READ dragToEdgeEnabled WRITE setDragToEdgeEnabled NOTIFY dragToEdgeEnabledChanged)
public:
    bool dragToEdgeEnabled() const { return m_dragToEdgeEnabled.value; }
    void setDragToEdgeEnabled(bool value) { assign(m_dragToEdgeEnabled, value); }
    Q_SIGNAL void dragToEdgeEnabledChanged();

private:
    Entry<bool> m_dragToEdgeEnabled{*this, "dragToEdgeEnabled", true, &Preferences::dragToEdgeEnabledChanged};

    Q_PROPERTY(bool holdToPreviewEnabled READ holdToPreviewEnabled WRITE setHoldToPreviewEnabled NOTIFY
            holdToPreviewEnabledChanged)
public:
    bool holdToPreviewEnabled() const { return m_holdToPreviewEnabled.value; }
    void setHoldToPreviewEnabled(bool value) { assign(m_holdToPreviewEnabled, value); }
    Q_SIGNAL void holdToPreviewEnabledChanged();

private:
    Entry<bool> m_holdToPreviewEnabled{*this, "holdToPreviewEnabled", false, &Preferences::holdToPreviewEnabledChanged};

    Q_PROPERTY(
        double holdToPreviewDelay READ holdToPreviewDelay WRITE setHoldToPreviewDelay NOTIFY holdToPreviewDelayChanged)
public:
    double holdToPreviewDelay() const { return m_holdToPreviewDelay.value; }
    void setHoldToPreviewDelay(double value) { assign(m_holdToPreviewDelay, value); }
    Q_SIGNAL void holdToPreviewDelayChanged();

private:
    Entry<double> m_holdToPreviewDelay{
        *this, "holdToPreviewDelay", 0.5, &Preferences::holdToPreviewDelayChanged, holdToPreviewDelayRange};

    Q_PROPERTY(bool liveResizeHandlesEnabled READ liveResizeHandlesEnabled WRITE setLiveResizeHandlesEnabled NOTIFY
            liveResizeHandlesEnabledChanged)
public:
    bool liveResizeHandlesEnabled() const { return m_liveResizeHandlesEnabled.value; }
    void setLiveResizeHandlesEnabled(bool value) { assign(m_liveResizeHandlesEnabled, value); }
    Q_SIGNAL void liveResizeHandlesEnabledChanged();

private:
    Entry<bool> m_liveResizeHandlesEnabled{
        *this, "liveResizeHandlesEnabled", true, &Preferences::liveResizeHandlesEnabledChanged};

    Q_PROPERTY(bool hasSeenFirstRunTour READ hasSeenFirstRunTour WRITE setHasSeenFirstRunTour NOTIFY
            hasSeenFirstRunTourChanged)
public:
    bool hasSeenFirstRunTour() const { return m_hasSeenFirstRunTour.value; }
    void setHasSeenFirstRunTour(bool value) { assign(m_hasSeenFirstRunTour, value); }
    Q_SIGNAL void hasSeenFirstRunTourChanged();

private:
    Entry<bool> m_hasSeenFirstRunTour{*this, "hasSeenFirstRunTour", false, &Preferences::hasSeenFirstRunTourChanged};

    Q_PROPERTY(AppearanceMode appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
public:
    AppearanceMode appearance() const { return m_appearance.value; }
    void setAppearance(AppearanceMode value) { assign(m_appearance, value); }
    Q_SIGNAL void appearanceChanged();

private:
    Entry<AppearanceMode> m_appearance{*this, "appearance", AppearanceMode::system, &Preferences::appearanceChanged};

    Q_PROPERTY(bool useCustomAccent READ useCustomAccent WRITE setUseCustomAccent NOTIFY useCustomAccentChanged)
public:
    bool useCustomAccent() const { return m_useCustomAccent.value; }
    void setUseCustomAccent(bool value) { assign(m_useCustomAccent, value); }
    Q_SIGNAL void useCustomAccentChanged();

private:
    Entry<bool> m_useCustomAccent{*this, "useCustomAccent", false, &Preferences::useCustomAccentChanged};

    Q_PROPERTY(double customAccentRed READ customAccentRed WRITE setCustomAccentRed NOTIFY customAccentRedChanged)
public:
    double customAccentRed() const { return m_customAccentRed.value; }
    void setCustomAccentRed(double value) { assign(m_customAccentRed, value); }
    Q_SIGNAL void customAccentRedChanged();

private:
    Entry<double> m_customAccentRed{
        *this, "customAccentRed", 0.0, &Preferences::customAccentRedChanged, accentComponentRange};

    Q_PROPERTY(
        double customAccentGreen READ customAccentGreen WRITE setCustomAccentGreen NOTIFY customAccentGreenChanged)
public:
    double customAccentGreen() const { return m_customAccentGreen.value; }
    void setCustomAccentGreen(double value) { assign(m_customAccentGreen, value); }
    Q_SIGNAL void customAccentGreenChanged();

private:
    Entry<double> m_customAccentGreen{
        *this, "customAccentGreen", 0.478, &Preferences::customAccentGreenChanged, accentComponentRange};

    Q_PROPERTY(double customAccentBlue READ customAccentBlue WRITE setCustomAccentBlue NOTIFY customAccentBlueChanged)
public:
    double customAccentBlue() const { return m_customAccentBlue.value; }
    void setCustomAccentBlue(double value) { assign(m_customAccentBlue, value); }
    Q_SIGNAL void customAccentBlueChanged();

private:
    Entry<double> m_customAccentBlue{
        *this, "customAccentBlue", 1.0, &Preferences::customAccentBlueChanged, accentComponentRange};

    Q_PROPERTY(bool animateSnaps READ animateSnaps WRITE setAnimateSnaps NOTIFY animateSnapsChanged)
public:
    bool animateSnaps() const { return m_animateSnaps.value; }
    void setAnimateSnaps(bool value) { assign(m_animateSnaps, value); }
    Q_SIGNAL void animateSnapsChanged();

private:
    Entry<bool> m_animateSnaps{*this, "animateSnaps", true, &Preferences::animateSnapsChanged};

    Q_PROPERTY(double focusDimOpacity READ focusDimOpacity WRITE setFocusDimOpacity NOTIFY focusDimOpacityChanged)
public:
    double focusDimOpacity() const { return m_focusDimOpacity.value; }
    void setFocusDimOpacity(double value) { assign(m_focusDimOpacity, value); }
    Q_SIGNAL void focusDimOpacityChanged();

private:
    Entry<double> m_focusDimOpacity{
        *this, "focusDimOpacity", 0.45, &Preferences::focusDimOpacityChanged, focusDimOpacityRange};
};
