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
class Preferences : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double overlayOpacity READ overlayOpacity WRITE setOverlayOpacity NOTIFY overlayOpacityChanged)
    Q_PROPERTY(bool showZoneNumbers READ showZoneNumbers WRITE setShowZoneNumbers NOTIFY showZoneNumbersChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(bool showInDock READ showInDock WRITE setShowInDock NOTIFY showInDockChanged)
    Q_PROPERTY(bool autoActivateDisplayProfile READ autoActivateDisplayProfile WRITE setAutoActivateDisplayProfile
            NOTIFY autoActivateDisplayProfileChanged)
    Q_PROPERTY(bool autoApplySpaceBinding READ autoApplySpaceBinding WRITE setAutoApplySpaceBinding NOTIFY
            autoApplySpaceBindingChanged)
    Q_PROPERTY(
        bool showSpaceLayoutHUD READ showSpaceLayoutHUD WRITE setShowSpaceLayoutHUD NOTIFY showSpaceLayoutHUDChanged)
    Q_PROPERTY(double zoneGap READ zoneGap WRITE setZoneGap NOTIFY zoneGapChanged)
    Q_PROPERTY(double screenMargin READ screenMargin WRITE setScreenMargin NOTIFY screenMarginChanged)
    Q_PROPERTY(SnapModifier snapModifier READ snapModifier WRITE setSnapModifier NOTIFY snapModifierChanged)
    Q_PROPERTY(SnapModifier spanModifier READ spanModifier WRITE setSpanModifier NOTIFY spanModifierChanged)
    Q_PROPERTY(bool dragToEdgeEnabled READ dragToEdgeEnabled WRITE setDragToEdgeEnabled NOTIFY dragToEdgeEnabledChanged)
    Q_PROPERTY(bool holdToPreviewEnabled READ holdToPreviewEnabled WRITE setHoldToPreviewEnabled NOTIFY
            holdToPreviewEnabledChanged)
    Q_PROPERTY(
        double holdToPreviewDelay READ holdToPreviewDelay WRITE setHoldToPreviewDelay NOTIFY holdToPreviewDelayChanged)
    Q_PROPERTY(bool liveResizeHandlesEnabled READ liveResizeHandlesEnabled WRITE setLiveResizeHandlesEnabled NOTIFY
            liveResizeHandlesEnabledChanged)
    Q_PROPERTY(bool hasSeenFirstRunTour READ hasSeenFirstRunTour WRITE setHasSeenFirstRunTour NOTIFY
            hasSeenFirstRunTourChanged)
    Q_PROPERTY(AppearanceMode appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool useCustomAccent READ useCustomAccent WRITE setUseCustomAccent NOTIFY useCustomAccentChanged)
    Q_PROPERTY(double customAccentRed READ customAccentRed WRITE setCustomAccentRed NOTIFY customAccentRedChanged)
    Q_PROPERTY(
        double customAccentGreen READ customAccentGreen WRITE setCustomAccentGreen NOTIFY customAccentGreenChanged)
    Q_PROPERTY(double customAccentBlue READ customAccentBlue WRITE setCustomAccentBlue NOTIFY customAccentBlueChanged)
    Q_PROPERTY(bool animateSnaps READ animateSnaps WRITE setAnimateSnaps NOTIFY animateSnapsChanged)
    Q_PROPERTY(double focusDimOpacity READ focusDimOpacity WRITE setFocusDimOpacity NOTIFY focusDimOpacityChanged)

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

    double overlayOpacity() const { return m_overlayOpacity; }
    bool showZoneNumbers() const { return m_showZoneNumbers; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    bool showInDock() const { return m_showInDock; }
    bool autoActivateDisplayProfile() const { return m_autoActivateDisplayProfile; }
    bool autoApplySpaceBinding() const { return m_autoApplySpaceBinding; }
    bool showSpaceLayoutHUD() const { return m_showSpaceLayoutHUD; }
    double zoneGap() const { return m_zoneGap; }
    double screenMargin() const { return m_screenMargin; }
    SnapModifier snapModifier() const { return m_snapModifier; }
    SnapModifier spanModifier() const { return m_spanModifier; }
    bool dragToEdgeEnabled() const { return m_dragToEdgeEnabled; }
    bool holdToPreviewEnabled() const { return m_holdToPreviewEnabled; }
    double holdToPreviewDelay() const { return m_holdToPreviewDelay; }
    bool liveResizeHandlesEnabled() const { return m_liveResizeHandlesEnabled; }
    bool hasSeenFirstRunTour() const { return m_hasSeenFirstRunTour; }
    AppearanceMode appearance() const { return m_appearance; }
    bool useCustomAccent() const { return m_useCustomAccent; }
    double customAccentRed() const { return m_customAccentRed; }
    double customAccentGreen() const { return m_customAccentGreen; }
    double customAccentBlue() const { return m_customAccentBlue; }
    bool animateSnaps() const { return m_animateSnaps; }
    double focusDimOpacity() const { return m_focusDimOpacity; }

    void setOverlayOpacity(double value);
    void setShowZoneNumbers(bool value);
    // Also asks the login item for this state on every set, changed or not.
    void setLaunchAtLogin(bool value);
    void setShowInDock(bool value);
    void setAutoActivateDisplayProfile(bool value);
    void setAutoApplySpaceBinding(bool value);
    void setShowSpaceLayoutHUD(bool value);
    void setZoneGap(double value);
    void setScreenMargin(double value);
    void setSnapModifier(SnapModifier value);
    void setSpanModifier(SnapModifier value);
    void setDragToEdgeEnabled(bool value);
    void setHoldToPreviewEnabled(bool value);
    void setHoldToPreviewDelay(double value);
    void setLiveResizeHandlesEnabled(bool value);
    void setHasSeenFirstRunTour(bool value);
    void setAppearance(AppearanceMode value);
    void setUseCustomAccent(bool value);
    void setCustomAccentRed(double value);
    void setCustomAccentGreen(double value);
    void setCustomAccentBlue(double value);
    void setAnimateSnaps(bool value);
    void setFocusDimOpacity(double value);

    // The custom accent in sRGB at full opacity, whatever useCustomAccent says.
    QColor customAccent() const;
    // Sets red, green and blue, in that order, each through its own setter. An invalid colour
    // (no components at all) changes nothing.
    void setCustomAccent(const QColor &color);

Q_SIGNALS:
    void overlayOpacityChanged();
    void showZoneNumbersChanged();
    void launchAtLoginChanged();
    void showInDockChanged();
    void autoActivateDisplayProfileChanged();
    void autoApplySpaceBindingChanged();
    void showSpaceLayoutHUDChanged();
    void zoneGapChanged();
    void screenMarginChanged();
    void snapModifierChanged();
    void spanModifierChanged();
    void dragToEdgeEnabledChanged();
    void holdToPreviewEnabledChanged();
    void holdToPreviewDelayChanged();
    void liveResizeHandlesEnabledChanged();
    void hasSeenFirstRunTourChanged();
    void appearanceChanged();
    void useCustomAccentChanged();
    void customAccentRedChanged();
    void customAccentGreenChanged();
    void customAccentBlueChanged();
    void animateSnapsChanged();
    void focusDimOpacityChanged();

private:
    template<typename T>
    void assign(T &field, T value, const char *key, void (Preferences::*changed)());

    double readNumber(const char *key, double fallback, Range range) const;
    bool readBoolean(const char *key, bool fallback) const;
    template<typename Choice>
    Choice readChoice(const char *key, Choice fallback, std::optional<Choice> (*fromRawValue)(const QString &)) const;
    void write(const char *key, double value);
    void write(const char *key, bool value);
    void write(const char *key, SnapModifier value);
    void write(const char *key, AppearanceMode value);

    UserDefaults &m_defaults;
    std::function<void(bool)> m_setLoginItem;

    double m_overlayOpacity;
    bool m_showZoneNumbers;
    bool m_launchAtLogin;
    bool m_showInDock;
    bool m_autoActivateDisplayProfile;
    bool m_autoApplySpaceBinding;
    bool m_showSpaceLayoutHUD;
    double m_zoneGap;
    double m_screenMargin;
    SnapModifier m_snapModifier;
    SnapModifier m_spanModifier;
    bool m_dragToEdgeEnabled;
    bool m_holdToPreviewEnabled;
    double m_holdToPreviewDelay;
    bool m_liveResizeHandlesEnabled;
    bool m_hasSeenFirstRunTour;
    AppearanceMode m_appearance;
    bool m_useCustomAccent;
    double m_customAccentRed;
    double m_customAccentGreen;
    double m_customAccentBlue;
    bool m_animateSnaps;
    double m_focusDimOpacity;
};
