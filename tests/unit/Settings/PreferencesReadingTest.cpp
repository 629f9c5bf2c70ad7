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
    // Every setting is repaired for one value or another below, and each repair says so.
    for (const Default &d : defaults())
        TestMessages::expect(QStringLiteral("app"), QStringLiteral("Setting %1 holds").arg(QLatin1String(d.key)));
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
