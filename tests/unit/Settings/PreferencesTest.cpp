/*
 * Drives Preferences over a UserDefaults store and checks what it reads, repairs, writes and
 * announces, then checks the raw strings, titles and bit masks of the two enumerations. The tests
 * create the store first, put entries in it where needed, and then build a Preferences on it
 * together with a callback that stands for the login item. Tests that need to see what reached the
 * disk give the store a file in a temporary directory and open a second UserDefaults on the same
 * path. The table in defaults() supplies the keys and expected values for the tests that go over
 * all settings.
 */
#include "PreferencesTesting.h"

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

using namespace PreferencesTesting;

// Subtracting propertyOffset() leaves out the properties inherited from the base class, so a
// setting added to Preferences without a row in defaults() makes the count differ and fails here.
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
    // Reading must not copy the defaults into the store, or an untouched setting could no longer
    // be told from a chosen one.
    EXPECT_TRUE(store.all().isEmpty());
    EXPECT_TRUE(loginItem.calls.empty());
    // The accent has no entry of its own: it is put together from the defaults of the three
    // components, 0.0, 0.478 and 1.0, and is fully opaque.
    EXPECT_EQ(prefs.customAccent(), QColor::fromRgbF(0.0f, 0.478f, 1.0f, 1.0f));
}

// A stored value of the wrong JSON kind, or a string that names no choice, is not converted: the
// text "12" under zoneGap reads as 0.0, not 12.0.
TEST(Preferences, StoredValuesOfTheWrongKindReadAsTheDefault)
{
    // The repairs are logged while a Preferences is being built, so the messages are announced
    // before the first case runs. Some texts are just the beginning of a message; the bare
    // "Setting appearance holds" covers the case that stores the number 2.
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
    // Accepted values stand beside near misses: "dark" is taken but "Dark" falls back to system,
    // because case counts. The number 0 under showZoneNumbers gives true, the default, rather than
    // false, and a stored null is repaired like other unusable values.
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
        // A QJsonDocument holds an array or an object at its top, so the single value is wrapped
        // in an array to be printed.
        SCOPED_TRACE(std::string(c.key) + " = " + QJsonDocument(QJsonArray{c.stored}).toJson().toStdString());
        // A new store for each case keeps an entry written by one case from affecting the next.
        UserDefaults store{QString()};
        store.set(QString::fromLatin1(c.key), c.stored);
        LoginItemCalls loginItem;
        Preferences prefs(store, loginItem.recorder());
        EXPECT_EQ(prefs.property(c.key), c.expected);
        // Reading does not touch the login item, not even in the case that stores a bad
        // launchAtLogin.
        EXPECT_TRUE(loginItem.calls.empty());
    }
}

// Two ways in are covered: a number in the file too large for a double, which makes the parser
// refuse the whole file, and a value handed to a setter, which the store refuses to write.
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
    // Closing flushes the text to disk, so that the store opened next reads the complete file.
    file.close();
    UserDefaults store(path);
    Preferences prefs(store, [](bool) {});
    // With the file refused, both settings have no entry and read as their default of 0.0.
    EXPECT_EQ(prefs.zoneGap(), 0.0);
    EXPECT_EQ(prefs.screenMargin(), 0.0);

    // Setting one is a change every time (it never equals itself) but is never written.
    prefs.setZoneGap(8);
    // Created after the gap is set to 8, so that this ordinary change is not counted with the two
    // that follow.
    QSignalSpy spy(&prefs, &Preferences::zoneGapChanged);
    prefs.setZoneGap(std::numeric_limits<double>::quiet_NaN());
    prefs.setZoneGap(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(spy.count(), 2);
    // The object in memory and the store now disagree: the getter returns the NaN while the entry
    // still holds 8, the last finite value.
    EXPECT_TRUE(std::isnan(prefs.zoneGap()));
    prefs.setScreenMargin(std::numeric_limits<double>::infinity());
    // A second store on the same path shows what was really written: 8 for the gap, and nothing
    // for the margin, which therefore reads as its default.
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

    // All settings go through one store in turn, so the entries pile up and can be counted after
    // the loop.
    for (const Default &d : defaults()) {
        SCOPED_TRACE(d.key);
        const QString key = QString::fromLatin1(d.key);
        // The setting is found by name so that the spy can attach to that property's own notify
        // signal. An unknown name gives index -1 and an invalid property, which stops the test
        // before the spy is made.
        const QMetaProperty property = prefs.metaObject()->property(prefs.metaObject()->indexOfProperty(d.key));
        ASSERT_TRUE(property.isValid());
        QSignalSpy spy(&prefs, property.notifySignal());

        // The first set repeats the default already in effect, so nothing is announced, yet the
        // entry must appear: the choice is then recorded even though it equals the default.
        ASSERT_TRUE(prefs.setProperty(d.key, d.value));
        EXPECT_EQ(spy.count(), 0);
        EXPECT_EQ(store.value(key), storedForm(d.value));

        // The new value stays inside the control's range so that it reads back unchanged: 0.85
        // becomes 0.6, 0.478 becomes 0.728 and a Boolean is flipped.
        const QVariant next = otherValue(d.value);
        ASSERT_TRUE(prefs.setProperty(d.key, next));
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(prefs.property(d.key), next);
        EXPECT_EQ(store.value(key), storedForm(next));

        // The first store is still open here, so the new value must be in the file by the time the
        // setter has returned.
        UserDefaults reread(path);
        EXPECT_EQ(Preferences(reread, [](bool) {}).property(d.key), next);
    }
    // Each key was found above with its own value; equal sizes add that no setter left an extra
    // entry behind.
    EXPECT_EQ(store.all().size(), int(defaults().size()));
}

// The login item is asked even when the value stays the same, unlike the change signal, which
// follows real changes.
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
    // Starting from the default false, the four sets change the value twice, false to true and
    // true to false, so four calls go with two notifications.
    EXPECT_EQ(loginItem.calls, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(store.boolValue(QStringLiteral("launchAtLogin")), false);
}

TEST(Preferences, CustomAccentSetsTheThreeComponentsThroughTheirSetters)
{
    UserDefaults store{QString()};
    Preferences prefs(store, [](bool) {});
    // One spy for each component, because the accent is stored as three settings that announce
    // themselves separately.
    QSignalSpy red(&prefs, &Preferences::customAccentRedChanged);
    QSignalSpy green(&prefs, &Preferences::customAccentGreenChanged);
    QSignalSpy blue(&prefs, &Preferences::customAccentBlueChanged);

    // Given in HSV: stored as its sRGB components. Blue stays 1.0, so it writes without notifying.
    prefs.setCustomAccent(QColor::fromRgbF(0.5f, 0.25f, 1.0f).toHsv());
    // QColor keeps its components as 16-bit integers, and the trip through HSV rounds as well, so
    // the results are compared within 1e-4 instead of exactly.
    EXPECT_NEAR(prefs.customAccentRed(), 0.5, 1e-4);
    EXPECT_NEAR(prefs.customAccentGreen(), 0.25, 1e-4);
    EXPECT_EQ(prefs.customAccentBlue(), 1.0);
    EXPECT_EQ(red.count(), 1);
    EXPECT_EQ(green.count(), 1);
    EXPECT_EQ(blue.count(), 0);
    // Blue kept its default and sent no signal, so the entry in the store is the evidence that its
    // setter ran.
    EXPECT_TRUE(store.contains(QStringLiteral("customAccentBlue")));
    EXPECT_NEAR(prefs.customAccent().redF(), 0.5, 1e-4);
    EXPECT_EQ(prefs.customAccent().alphaF(), 1.0f);

    // A colour without components changes nothing.
    prefs.setCustomAccent(QColor());
    // A default-constructed QColor is invalid; taking its components would have turned the accent
    // black.
    EXPECT_EQ(red.count(), 1);
    EXPECT_NEAR(prefs.customAccentRed(), 0.5, 1e-4);

    // The accent is available whatever useCustomAccent says.
    EXPECT_FALSE(prefs.useCustomAccent());
}

// The raw strings are what the settings file holds, so changing one makes stored choices
// unreadable. Titles are separate: option is shown as "Alt" and command as "Super".
TEST(SnapModifier, RawValuesTitlesAndMasks)
{
    struct Case
    {
        SnapModifier modifier;
        const char *raw;
        const char *title;
        std::uint64_t flags;
    };
    // The order of the rows matters, since each is compared with the entry of allSnapModifiers at
    // the same index.
    const Case cases[] = {
        {SnapModifier::shift, "shift", "Shift", 0x20000},
        {SnapModifier::control, "control", "Control", 0x40000},
        {SnapModifier::option, "option", "Alt", 0x80000},
        {SnapModifier::command, "command", "Super", 0x100000},
        {SnapModifier::function, "function", "Fn", 0x800000},
        {SnapModifier::none, "none", "None", 0},
    };
    // Checked with ASSERT because the loop indexes allSnapModifiers by the size of this table.
    ASSERT_EQ(std::size(cases), allSnapModifiers.size());
    std::uint64_t all = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(allSnapModifiers[i], c.modifier);
        EXPECT_EQ(rawValue(c.modifier), QLatin1String(c.raw));
        EXPECT_EQ(snapModifierFromRawValue(QLatin1String(c.raw)), c.modifier);
        // Raw values are matched with their case, so "SHIFT" names no modifier.
        EXPECT_EQ(snapModifierFromRawValue(QString::fromLatin1(c.raw).toUpper()), std::nullopt);
        EXPECT_EQ(title(c.modifier), QLatin1String(c.title));
        EXPECT_EQ(flags(c.modifier), c.flags);
        all |= c.flags;
        // Held exactly when its own bit is down, whatever else is.
        EXPECT_EQ(isHeld(c.modifier, c.flags | 0x1), c.flags != 0);
        // The other way round: every modifier bit but its own is down. For shift that is 0x9E0000
        // without 0x20000, which leaves 0x9C0000, and it must not count as held.
        EXPECT_FALSE(isHeld(c.modifier, allSnapModifierFlags & ~c.flags));
    }
    // The combined mask must be exactly the union of the single ones, 0x9E0000, with no bit
    // missing or added.
    EXPECT_EQ(all, allSnapModifierFlags);
    // The mask of none is 0, so a test of the form (flags & mask) == mask would hold for any
    // input; none must count as not held even with all bits down.
    EXPECT_FALSE(isHeld(SnapModifier::none, ~std::uint64_t(0)));
    EXPECT_EQ(snapModifierFromRawValue(QString()), std::nullopt);
}

// As with the modifiers, the rows follow the order of allAppearanceModes and the raw strings are
// the stored form.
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
        // The text is not trimmed before matching: "dark" with a space after it names no mode.
        EXPECT_EQ(appearanceModeFromRawValue(QLatin1String(c.raw) + QLatin1Char(' ')), std::nullopt);
        EXPECT_EQ(title(c.mode), QLatin1String(c.title));
    }
}
