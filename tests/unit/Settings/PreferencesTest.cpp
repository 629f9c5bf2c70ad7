#include "Settings/AppearanceMode.h"
#include "Settings/Preferences.h"
#include "Settings/SnapModifier.h"
#include "Settings/UserDefaults.h"
#include "support/LogCursor.h"
#include "support/TestFiles.h"
#include "support/TestMessages.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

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

const std::vector<Default> &defaults()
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
QVariant otherValue(const QVariant &current)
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
QJsonValue storedForm(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<SnapModifier>())
        return rawValue(value.value<SnapModifier>());
    if (value.metaType() == QMetaType::fromType<AppearanceMode>())
        return rawValue(value.value<AppearanceMode>());
    return QJsonValue::fromVariant(value);
}

} // namespace

TEST(Preferences, AFreshInstallReadsEveryDefaultAndWritesNothing)
{
    UserDefaults store{QString()};
    LoginItemCalls loginItem;
    Preferences prefs(store, loginItem.recorder());

    // The table names every stored setting, with its exact key.
    EXPECT_EQ(prefs.metaObject()->propertyCount() - prefs.metaObject()->propertyOffset(), int(defaults().size()));
    for (const Default &d : defaults()) {
        SCOPED_TRACE(d.key);
        EXPECT_EQ(prefs.property(d.key), d.value);
    }
    EXPECT_TRUE(store.all().isEmpty());
    EXPECT_TRUE(loginItem.calls.empty());
    EXPECT_EQ(prefs.customAccent(), QColor::fromRgbF(0.0f, 0.478f, 1.0f, 1.0f));
}

TEST(Preferences, StoredValuesOfTheWrongKindReadAsTheDefault)
{
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting appearance holds \"Dark\", which no control offers; using system"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting appearance holds \"sepia\", which no control offers; using syste"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting appearance holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting snapModifier holds \"Option\", which no control offers; using sh"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting snapModifier holds \"hyper\", which no control offers; using shi"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting spanModifier holds \"\", which no control offers; using control"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting zoneGap holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting overlayOpacity holds {}, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentGreen holds true, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showZoneNumbers holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting launchAtLogin holds \"true\", which no control offers; using fal"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting animateSnaps holds null, which no control offers; using true"));
    struct Case
    {
        const char *key;
        QJsonValue stored;
        QVariant expected;
    };
    const Case cases[] = {
        {"appearance", QStringLiteral("dark"), QVariant::fromValue(AppearanceMode::dark)},
        {"appearance", QStringLiteral("Dark"), QVariant::fromValue(AppearanceMode::system)},
        {"appearance", QStringLiteral("sepia"), QVariant::fromValue(AppearanceMode::system)},
        {"appearance", 2, QVariant::fromValue(AppearanceMode::system)},
        {"snapModifier", QStringLiteral("option"), QVariant::fromValue(SnapModifier::option)},
        {"snapModifier", QStringLiteral("Option"), QVariant::fromValue(SnapModifier::shift)},
        {"snapModifier", QStringLiteral("hyper"), QVariant::fromValue(SnapModifier::shift)},
        {"spanModifier", QStringLiteral("none"), QVariant::fromValue(SnapModifier::none)},
        {"spanModifier", QStringLiteral(""), QVariant::fromValue(SnapModifier::control)},
        {"zoneGap", QStringLiteral("12"), 0.0},
        {"zoneGap", 12, 12.0},
        {"overlayOpacity", 1, 1.0},
        {"overlayOpacity", QJsonObject{}, 0.85},
        {"customAccentGreen", true, 0.478},
        {"showZoneNumbers", false, false},
        {"showZoneNumbers", 0, true},
        {"launchAtLogin", QStringLiteral("true"), false},
        {"animateSnaps", QJsonValue(QJsonValue::Null), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + QJsonDocument(QJsonArray{c.stored}).toJson().toStdString());
        UserDefaults store{QString()};
        store.set(QString::fromLatin1(c.key), c.stored);
        LoginItemCalls loginItem;
        Preferences prefs(store, loginItem.recorder());
        EXPECT_EQ(prefs.property(c.key), c.expected);
        EXPECT_TRUE(loginItem.calls.empty());
    }
}

TEST(Preferences, ANumberThatIsNotFiniteNeverReadsBack)
{
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("User defaults file"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Refusing to store a number that is not finite under zoneGap"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Refusing to store a number that is not finite under screenMargin"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"zoneGap": 1e999, "screenMargin": -1e999})");
    file.close();
    UserDefaults store(path);
    Preferences prefs(store, [](bool) {});
    EXPECT_EQ(prefs.zoneGap(), 0.0);
    EXPECT_EQ(prefs.screenMargin(), 0.0);

    // Setting one is a change every time (it never equals itself) but is never written.
    prefs.setZoneGap(8);
    QSignalSpy spy(&prefs, &Preferences::zoneGapChanged);
    prefs.setZoneGap(std::numeric_limits<double>::quiet_NaN());
    prefs.setZoneGap(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(std::isnan(prefs.zoneGap()));
    prefs.setScreenMargin(std::numeric_limits<double>::infinity());
    UserDefaults reread(path);
    EXPECT_EQ(reread.doubleValue(QStringLiteral("zoneGap")), 8.0);
    EXPECT_EQ(Preferences(reread, [](bool) {}).screenMargin(), 0.0);
}

// Every setting: setting the current value writes the entry without a notification; setting
// another value notifies once, and a new object reads it back from the same store.
TEST(Preferences, EverySetWritesItsOwnKeyAndOnlyChangesNotify)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    UserDefaults store(path);
    LoginItemCalls loginItem;
    Preferences prefs(store, loginItem.recorder());

    for (const Default &d : defaults()) {
        SCOPED_TRACE(d.key);
        const QString key = QString::fromLatin1(d.key);
        const QMetaProperty property = prefs.metaObject()->property(prefs.metaObject()->indexOfProperty(d.key));
        ASSERT_TRUE(property.isValid());
        QSignalSpy spy(&prefs, property.notifySignal());

        ASSERT_TRUE(prefs.setProperty(d.key, d.value));
        EXPECT_EQ(spy.count(), 0);
        EXPECT_EQ(store.value(key), storedForm(d.value));

        const QVariant next = otherValue(d.value);
        ASSERT_TRUE(prefs.setProperty(d.key, next));
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(prefs.property(d.key), next);
        EXPECT_EQ(store.value(key), storedForm(next));

        UserDefaults reread(path);
        EXPECT_EQ(Preferences(reread, [](bool) {}).property(d.key), next);
    }
    EXPECT_EQ(store.all().size(), int(defaults().size()));
}

TEST(Preferences, LaunchAtLoginAsksTheLoginItemOnEverySet)
{
    UserDefaults store{QString()};
    LoginItemCalls loginItem;
    Preferences prefs(store, loginItem.recorder());
    QSignalSpy spy(&prefs, &Preferences::launchAtLoginChanged);

    prefs.setLaunchAtLogin(false);
    prefs.setLaunchAtLogin(true);
    prefs.setLaunchAtLogin(true);
    prefs.setLaunchAtLogin(false);
    EXPECT_EQ(loginItem.calls, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(store.boolValue(QStringLiteral("launchAtLogin")), false);
}

TEST(Preferences, CustomAccentSetsTheThreeComponentsThroughTheirSetters)
{
    UserDefaults store{QString()};
    Preferences prefs(store, [](bool) {});
    QSignalSpy red(&prefs, &Preferences::customAccentRedChanged);
    QSignalSpy green(&prefs, &Preferences::customAccentGreenChanged);
    QSignalSpy blue(&prefs, &Preferences::customAccentBlueChanged);

    // Given in HSV: stored as its sRGB components. Blue stays 1.0, so it writes without notifying.
    prefs.setCustomAccent(QColor::fromRgbF(0.5f, 0.25f, 1.0f).toHsv());
    EXPECT_NEAR(prefs.customAccentRed(), 0.5, 1e-4);
    EXPECT_NEAR(prefs.customAccentGreen(), 0.25, 1e-4);
    EXPECT_EQ(prefs.customAccentBlue(), 1.0);
    EXPECT_EQ(red.count(), 1);
    EXPECT_EQ(green.count(), 1);
    EXPECT_EQ(blue.count(), 0);
    EXPECT_TRUE(store.contains(QStringLiteral("customAccentBlue")));
    EXPECT_NEAR(prefs.customAccent().redF(), 0.5, 1e-4);
    EXPECT_EQ(prefs.customAccent().alphaF(), 1.0f);

    // A colour without components changes nothing.
    prefs.setCustomAccent(QColor());
    EXPECT_EQ(red.count(), 1);
    EXPECT_NEAR(prefs.customAccentRed(), 0.5, 1e-4);

    // The accent is available whatever useCustomAccent says.
    EXPECT_FALSE(prefs.useCustomAccent());
}

TEST(SnapModifier, RawValuesTitlesAndMasks)
{
    struct Case
    {
        SnapModifier modifier;
        const char *raw;
        const char *title;
        std::uint64_t flags;
    };
    const Case cases[] = {
        {SnapModifier::shift, "shift", "Shift", 0x20000},
        {SnapModifier::control, "control", "Control", 0x40000},
        {SnapModifier::option, "option", "Alt", 0x80000},
        {SnapModifier::command, "command", "Super", 0x100000},
        {SnapModifier::function, "function", "Fn", 0x800000},
        {SnapModifier::none, "none", "None", 0},
    };
    ASSERT_EQ(std::size(cases), allSnapModifiers.size());
    std::uint64_t all = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(allSnapModifiers[i], c.modifier);
        EXPECT_EQ(rawValue(c.modifier), QLatin1String(c.raw));
        EXPECT_EQ(snapModifierFromRawValue(QLatin1String(c.raw)), c.modifier);
        EXPECT_EQ(snapModifierFromRawValue(QString::fromLatin1(c.raw).toUpper()), std::nullopt);
        EXPECT_EQ(title(c.modifier), QLatin1String(c.title));
        EXPECT_EQ(flags(c.modifier), c.flags);
        all |= c.flags;
        // Held exactly when its own bit is down, whatever else is.
        EXPECT_EQ(isHeld(c.modifier, c.flags | 0x1), c.flags != 0);
        EXPECT_FALSE(isHeld(c.modifier, allSnapModifierFlags & ~c.flags));
    }
    EXPECT_EQ(all, allSnapModifierFlags);
    EXPECT_FALSE(isHeld(SnapModifier::none, ~std::uint64_t(0)));
    EXPECT_EQ(snapModifierFromRawValue(QString()), std::nullopt);
}

TEST(AppearanceMode, RawValuesAndTitles)
{
    struct Case
    {
        AppearanceMode mode;
        const char *raw;
        const char *title;
    };
    const Case cases[] = {
        {AppearanceMode::system, "system", "Match system"},
        {AppearanceMode::light, "light", "Light"},
        {AppearanceMode::dark, "dark", "Dark"},
    };
    ASSERT_EQ(std::size(cases), allAppearanceModes.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(allAppearanceModes[i], c.mode);
        EXPECT_EQ(rawValue(c.mode), QLatin1String(c.raw));
        EXPECT_EQ(appearanceModeFromRawValue(QLatin1String(c.raw)), c.mode);
        EXPECT_EQ(appearanceModeFromRawValue(QLatin1String(c.raw) + QLatin1Char(' ')), std::nullopt);
        EXPECT_EQ(title(c.mode), QLatin1String(c.title));
    }
}

namespace {

// The values each number setting's control offers.
struct NumberRange
{
    const char *key;
    double lowest;
    double highest;
};
const NumberRange numberRanges[] = {
    {"overlayOpacity", 0.3, 1.0},
    {"zoneGap", 0, 40},
    {"screenMargin", 0, 40},
    {"holdToPreviewDelay", 0.2, 1.5},
    {"customAccentRed", 0, 1},
    {"customAccentGreen", 0, 1},
    {"customAccentBlue", 0, 1},
    {"focusDimOpacity", 0.15, 0.85},
};

const NumberRange *rangeOf(const char *key)
{
    for (const NumberRange &range : numberRanges) {
        if (std::strcmp(range.key, key) == 0)
            return &range;
    }
    return nullptr;
}

enum class Expect { Default, Clamped, AsStored };

// A value as it stands in the file (JSON text), and what each kind of setting reads from it.
struct Hostile
{
    const char *json;
    Expect number;
    Expect boolean;
    Expect choice; // snapModifier, spanModifier, appearance
};

bool isBoolean(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<bool>();
}

} // namespace

// A settings file edited by hand or by another program: every setting in it holds a value no
// control offers, all at once (a number beyond a double's range cannot get this far: the
// parser refuses the whole file, which is then set aside). Each reads as something its readers can use, each repair is
// logged with its key, and the file, with everything else in it, stays as it was.
TEST(Preferences, EveryStoredValueIsCheckedOnReading)
{
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting overlayOpacity holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showZoneNumbers holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting launchAtLogin holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showInDock holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting autoActivateDisplayProfile holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting autoApplySpaceBinding holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showSpaceLayoutHUD holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting zoneGap holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting screenMargin holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting snapModifier holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting spanModifier holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting dragToEdgeEnabled holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting holdToPreviewEnabled holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting holdToPreviewDelay holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting liveResizeHandlesEnabled holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting hasSeenFirstRunTour holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting appearance holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting useCustomAccent holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentRed holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentGreen holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentBlue holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting animateSnaps holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting focusDimOpacity holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting overlayOpacity holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showZoneNumbers holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting launchAtLogin holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showInDock holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting autoActivateDisplayProfile holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting autoApplySpaceBinding holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showSpaceLayoutHUD holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting zoneGap holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting screenMargin holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting snapModifier holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting spanModifier holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting dragToEdgeEnabled holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting holdToPreviewEnabled holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting holdToPreviewDelay holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting liveResizeHandlesEnabled holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting hasSeenFirstRunTour holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting appearance holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting useCustomAccent holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentRed holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentGreen holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentBlue holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting animateSnaps holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting focusDimOpacity holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting overlayOpacity holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showZoneNumbers holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting launchAtLogin holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showInDock holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting autoActivateDisplayProfile holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting autoApplySpaceBinding holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showSpaceLayoutHUD holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting zoneGap holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting screenMargin holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting snapModifier holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting spanModifier holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting dragToEdgeEnabled holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting holdToPreviewEnabled holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting holdToPreviewDelay holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting liveResizeHandlesEnabled holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting hasSeenFirstRunTour holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting appearance holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting useCustomAccent holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentRed holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentGreen holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentBlue holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting animateSnaps holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting focusDimOpacity holds \""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting overlayOpacity holds \"\", which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showZoneNumbers holds \"\", which no control offers; using true"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting launchAtLogin holds \"\", which no control offers; using false"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showInDock holds \"\", which no control offers; using false"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting autoActivateDisplayProfile holds \"\", which no control offers; "));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting autoApplySpaceBinding holds \"\", which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showSpaceLayoutHUD holds \"\", which no control offers; using tr"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting zoneGap holds \"\", which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting screenMargin holds \"\", which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting snapModifier holds \"\", which no control offers; using shift"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting spanModifier holds \"\", which no control offers; using control"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting dragToEdgeEnabled holds \"\", which no control offers; using tru"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting holdToPreviewEnabled holds \"\", which no control offers; using "));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting holdToPreviewDelay holds \"\", which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting liveResizeHandlesEnabled holds \"\", which no control offers; us"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting hasSeenFirstRunTour holds \"\", which no control offers; using f"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting appearance holds \"\", which no control offers; using system"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting useCustomAccent holds \"\", which no control offers; using false"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentRed holds \"\", which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentGreen holds \"\", which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentBlue holds \"\", which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting animateSnaps holds \"\", which no control offers; using true"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting focusDimOpacity holds \"\", which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting overlayOpacity holds \"SHIFT\", which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showZoneNumbers holds \"SHIFT\", which no control offers; using "));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting launchAtLogin holds \"SHIFT\", which no control offers; using fa"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showInDock holds \"SHIFT\", which no control offers; using false"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting autoActivateDisplayProfile holds \"SHIFT\", which no control off"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting autoApplySpaceBinding holds \"SHIFT\", which no control offers; "));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showSpaceLayoutHUD holds \"SHIFT\", which no control offers; usi"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting zoneGap holds \"SHIFT\", which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting screenMargin holds \"SHIFT\", which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting snapModifier holds \"SHIFT\", which no control offers; using shi"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting spanModifier holds \"SHIFT\", which no control offers; using con"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting dragToEdgeEnabled holds \"SHIFT\", which no control offers; usin"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting holdToPreviewEnabled holds \"SHIFT\", which no control offers; u"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting holdToPreviewDelay holds \"SHIFT\", which no control offers; usi"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting liveResizeHandlesEnabled holds \"SHIFT\", which no control offer"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting hasSeenFirstRunTour holds \"SHIFT\", which no control offers; us"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting appearance holds \"SHIFT\", which no control offers; using syste"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting useCustomAccent holds \"SHIFT\", which no control offers; using "));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentRed holds \"SHIFT\", which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentGreen holds \"SHIFT\", which no control offers; usin"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentBlue holds \"SHIFT\", which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting animateSnaps holds \"SHIFT\", which no control offers; using tru"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting focusDimOpacity holds \"SHIFT\", which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting overlayOpacity holds true, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting zoneGap holds true, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting screenMargin holds true, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting snapModifier holds true, which no control offers; using shift"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting spanModifier holds true, which no control offers; using contro"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting holdToPreviewDelay holds true, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting appearance holds true, which no control offers; using system"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentRed holds true, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentGreen holds true, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentBlue holds true, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting focusDimOpacity holds true, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting overlayOpacity holds null, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showZoneNumbers holds null, which no control offers; using tru"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting launchAtLogin holds null, which no control offers; using false"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showInDock holds null, which no control offers; using false"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting autoActivateDisplayProfile holds null, which no control offers"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting autoApplySpaceBinding holds null, which no control offers; usi"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showSpaceLayoutHUD holds null, which no control offers; using "));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting zoneGap holds null, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting screenMargin holds null, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting snapModifier holds null, which no control offers; using shift"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting spanModifier holds null, which no control offers; using contro"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting dragToEdgeEnabled holds null, which no control offers; using t"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting holdToPreviewEnabled holds null, which no control offers; usin"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting holdToPreviewDelay holds null, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting liveResizeHandlesEnabled holds null, which no control offers; "));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting hasSeenFirstRunTour holds null, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting appearance holds null, which no control offers; using system"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting useCustomAccent holds null, which no control offers; using fal"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentRed holds null, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentGreen holds null, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentBlue holds null, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting animateSnaps holds null, which no control offers; using true"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting focusDimOpacity holds null, which no control offers; using"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting overlayOpacity holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showZoneNumbers holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting launchAtLogin holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showInDock holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting autoActivateDisplayProfile holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting autoApplySpaceBinding holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showSpaceLayoutHUD holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting zoneGap holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting screenMargin holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting snapModifier holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting spanModifier holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting dragToEdgeEnabled holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting holdToPreviewEnabled holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting holdToPreviewDelay holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting liveResizeHandlesEnabled holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting hasSeenFirstRunTour holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting appearance holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting useCustomAccent holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentRed holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentGreen holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentBlue holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting animateSnaps holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting focusDimOpacity holds ["));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting overlayOpacity holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showZoneNumbers holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting launchAtLogin holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showInDock holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting autoActivateDisplayProfile holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting autoApplySpaceBinding holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting showSpaceLayoutHUD holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting zoneGap holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting screenMargin holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting snapModifier holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting spanModifier holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting dragToEdgeEnabled holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting holdToPreviewEnabled holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting holdToPreviewDelay holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting liveResizeHandlesEnabled holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting hasSeenFirstRunTour holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting appearance holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting useCustomAccent holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentRed holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentGreen holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentBlue holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting animateSnaps holds {\"value\""));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting focusDimOpacity holds {\"value\""));
    const Hostile hostile[] = {
        {"70000", Expect::Clamped, Expect::Default, Expect::Default},
        {"-70000", Expect::Clamped, Expect::Default, Expect::Default},
        {"1e300", Expect::Clamped, Expect::Default, Expect::Default},
        {"-1e300", Expect::Clamped, Expect::Default, Expect::Default},
        {"3e9", Expect::Clamped, Expect::Default, Expect::Default},
        {"1e7", Expect::Clamped, Expect::Default, Expect::Default},
        {"100000", Expect::Clamped, Expect::Default, Expect::Default},
        {"-400", Expect::Clamped, Expect::Default, Expect::Default},
        {"-0.0001", Expect::Clamped, Expect::Default, Expect::Default},
        {"0", Expect::Clamped, Expect::Default, Expect::Default},
        {"1", Expect::Clamped, Expect::Default, Expect::Default},
        {"\"0.5\"", Expect::Default, Expect::Default, Expect::Default},
        {"\"\"", Expect::Default, Expect::Default, Expect::Default},
        {"\"SHIFT\"", Expect::Default, Expect::Default, Expect::Default},
        {"true", Expect::Default, Expect::AsStored, Expect::Default},
        {"null", Expect::Default, Expect::Default, Expect::Default},
        {"[0.5]", Expect::Default, Expect::Default, Expect::Default},
        {"{\"value\": 0.5}", Expect::Default, Expect::Default, Expect::Default},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    for (const Hostile &h : hostile) {
        SCOPED_TRACE(h.json);
        // Every setting holds the value, next to entries that are not settings.
        QByteArray json = R"({"shortcuts": {"focusMode": ["ctrl", "alt", "."]}, "shortcutsCollapsedGroups": "x")";
        for (const Default &d : defaults())
            json += ", \"" + QByteArray(d.key) + "\": " + h.json;
        json += "}";
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(json);
        }
        const QJsonValue stored = QJsonDocument::fromJson("[" + QByteArray(h.json) + "]").array().at(0);

        const LogCursor log;
        UserDefaults store(path);
        LoginItemCalls loginItem;
        const Preferences prefs(store, loginItem.recorder());
        const QStringList repairs = log.messages(QStringLiteral("app"));

        for (const Default &d : defaults()) {
            SCOPED_TRACE(d.key);
            const NumberRange *range = rangeOf(d.key);
            const Expect expect = range ? h.number : isBoolean(d.value) ? h.boolean : h.choice;
            const QVariant value = prefs.property(d.key);
            bool repaired = true;
            switch (expect) {
            case Expect::Default:
                EXPECT_EQ(value, d.value);
                break;
            case Expect::Clamped: {
                const double clamped = std::clamp(stored.toDouble(), range->lowest, range->highest);
                EXPECT_EQ(value.toDouble(), clamped);
                repaired = clamped != stored.toDouble();
                break;
            }
            case Expect::AsStored:
                EXPECT_EQ(value, stored.toVariant());
                repaired = false;
                break;
            }
            const QString named = QStringLiteral("Setting %1 ").arg(QLatin1String(d.key));
            const auto mentions = std::count_if(
                repairs.begin(), repairs.end(), [&named](const QString &m) { return m.startsWith(named); });
            EXPECT_EQ(mentions, repaired ? 1 : 0) << repairs.join(u'\n').toStdString();
        }
        EXPECT_TRUE(loginItem.calls.empty());
        EXPECT_EQ(TestFiles::read(path), json) << "reading repairs nothing in the file";
        EXPECT_TRUE(store.dictionaryValue(QStringLiteral("shortcuts")).has_value());
    }
}

// Values at the ends of the ranges and inside them are the user's choice, read as stored
// without a word.
TEST(Preferences, ValuesTheControlsOfferReadAsStored)
{
    for (const NumberRange &range : numberRanges) {
        for (const double stored : {range.lowest, range.highest, (range.lowest + range.highest) / 2}) {
            SCOPED_TRACE(std::string(range.key) + " = " + std::to_string(stored));
            UserDefaults store{QString()};
            store.set(QString::fromLatin1(range.key), stored);
            const LogCursor log;
            const Preferences prefs(store, [](bool) {});
            EXPECT_EQ(prefs.property(range.key).toDouble(), stored);
            EXPECT_TRUE(log.messages(QStringLiteral("app")).isEmpty());
        }
    }
}

// The accent that used to overflow the stack at every start: components far outside 0 to 1
// read as the nearest end, so the colour built from them is an ordinary one.
TEST(Preferences, AnAccentFarOutsideItsRangeIsAnOrdinaryColour)
{
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentRed holds"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentGreen holds -"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting customAccentBlue holds"));
    UserDefaults store{QString()};
    store.set(QStringLiteral("useCustomAccent"), true);
    store.set(QStringLiteral("customAccentRed"), 70000);
    store.set(QStringLiteral("customAccentGreen"), -70000);
    store.set(QStringLiteral("customAccentBlue"), 1e300);
    const Preferences prefs(store, [](bool) {});
    const QColor accent = prefs.customAccent();
    EXPECT_EQ(accent.spec(), QColor::Rgb);
    EXPECT_EQ(accent, QColor::fromRgbF(1.0f, 0.0f, 1.0f));
}
