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
