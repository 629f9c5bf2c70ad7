/*
 * Checks the fixed list of accent colours and the lookup that finds which of them a stored colour
 * belongs to. The presets are compared with literal values, and the first is tied to the default
 * custom accent in the preferences. The lookup allows a small difference in each component, while
 * comparing two presets allows none.
 */
#include "Settings/AccentPalette.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

TEST(AccentPalette, NinePresetsInOrderWithExactComponents)
{
    struct Expected
    {
        const char *name;
        double red, green, blue;
    };
    const Expected expected[] = {
        {"Blue", 0, 0.478, 1},
        {"Purple", 0.686, 0.322, 0.871},
        {"Pink", 1, 0.176, 0.333},
        {"Red", 1, 0.231, 0.188},
        {"Orange", 1, 0.584, 0},
        {"Yellow", 1, 0.8, 0},
        {"Green", 0.204, 0.78, 0.349},
        {"Teal", 0.353, 0.784, 0.98},
        {"Graphite", 0.557, 0.557, 0.576},
    };
    const QList<AccentPreset> &presets = AccentPalette::presets();
    // Stops the test on a wrong count, since the loop below reads nine entries by index.
    ASSERT_EQ(presets.size(), 9);
    QSet<QString> ids;
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(expected[i].name);
        const AccentPreset &p = presets.at(i);
        EXPECT_EQ(p.name, QString::fromLatin1(expected[i].name));
        // Compared exactly, without a tolerance, so a component rounded differently would fail.
        EXPECT_EQ(std::tie(p.red, p.green, p.blue), std::tie(expected[i].red, expected[i].green, expected[i].blue));
        EXPECT_FALSE(p.id.isEmpty());
        EXPECT_EQ(p.id, p.id.toLower());
        ids.insert(p.id);
    }
    EXPECT_EQ(ids.size(), 9) << "ids are not unique";
    // The list is made once and shared.
    EXPECT_EQ(&AccentPalette::presets(), &presets);
}

TEST(AccentPalette, FirstRowIsTheDefaultCustomAccent)
{
    // Settings kept in a new, empty directory make the preferences answer with their defaults.
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    Preferences prefs(defaults, [](bool) {});
    const AccentPreset &blue = AccentPalette::presets().first();
    EXPECT_EQ(blue.red, prefs.customAccentRed());
    EXPECT_EQ(blue.green, prefs.customAccentGreen());
    EXPECT_EQ(blue.blue, prefs.customAccentBlue());
}

TEST(AccentPalette, MatchesAStoredAccentCloserThanHalfAPercent)
{
    struct Case
    {
        double red, green, blue;
        std::optional<int> index;
    };
    // The limit applies to each component alone and is not included itself: three differences of
    // 0.0049 still match Blue, while a single one of 0.005 does not. The result is an index into
    // presets(), so Orange is 4 and Graphite 8.
    const Case cases[] = {
        {0, 0.478, 1, 0},
        {0.0049, 0.4829, 0.9951, 0},
        {0.005, 0.478, 1, std::nullopt},
        {1, 0.584, 0, 4},
        {0.557, 0.557, 0.576, 8},
        {0.5, 0.5, 0.5, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AccentPalette::indexMatching(c.red, c.green, c.blue), c.index)
            << c.red << " " << c.green << " " << c.blue;
}

TEST(AccentPalette, EqualityAndHashCoverEveryField)
{
    AccentPreset a = AccentPalette::presets().at(1);
    AccentPreset b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // A difference of 0.001 would still match in indexMatching(), but makes two presets unequal.
    b.blue += 0.001;
    EXPECT_NE(a, b);
    b = a;
    b.name = QStringLiteral("Other");
    EXPECT_NE(a, b);
}
