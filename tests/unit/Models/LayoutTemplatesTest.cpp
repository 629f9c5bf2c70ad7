/*
 * Pins the built-in layout templates to their names, order and zone rectangles. Expected zones are
 * written as rows of plain numbers, and expectZones compares them with the generated ones
 * coordinate by coordinate, without tolerance, so a fraction computed by another route can fail.
 * Further cases give the generators arguments at and beyond the sensible range, check that
 * identifiers are never shared between zones or calls, and check that a string table changes the
 * names of starters but not those of zones.
 */
#include "Models/Layout.h"
#include "Models/LayoutTemplates.h"
#include "support/StringTables.h"

#include <QLocale>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The double that 1.0 / 3 gives. Twice this value is exactly u, while 1.0 - t is the next double
// up, 0.6666666666666667, and would not match.
constexpr double t = 0.3333333333333333;
constexpr double u = 0.6666666666666666;

struct Expected
{
    const char *name;
    // Left, top, width and height as fractions of the display, with y growing downwards: "Row 2"
    // starts at 0.5.
    double x, y, w, h;
};

// The text in what is put into each failure message, as many templates share this check. A fatal
// failure here leaves only this function; the calling test goes on with its next template.
void expectZones(const QList<Zone> &zones, const std::vector<Expected> &expected, const std::string &what)
{
    // Stops before the loop, which would otherwise index past the end of a list that is too short.
    ASSERT_EQ(zones.size(), static_cast<qsizetype>(expected.size())) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Zone &zone = zones[static_cast<qsizetype>(i)];
        const Expected &e = expected[i];
        EXPECT_EQ(zone.name, QString::fromUtf8(e.name)) << what << " zone " << i;
        // Exact: the values are the 64-bit results the templates are defined by.
        EXPECT_EQ(zone.rect.x(), e.x) << what << " zone " << i;
        EXPECT_EQ(zone.rect.y(), e.y) << what << " zone " << i;
        EXPECT_EQ(zone.rect.width(), e.w) << what << " zone " << i;
        EXPECT_EQ(zone.rect.height(), e.h) << what << " zone " << i;
    }
}

} // namespace

TEST(LayoutTemplates, StartersInOrderWithTheirZones)
{
    struct Starter
    {
        const char *name;
        std::vector<Expected> zones;
    };
    // Computed, not written as 0.3: 1.0 - 0.7 gives 0.30000000000000004 in doubles, and the exact
    // comparison tells the two apart.
    const double sidebar = 1.0 - 0.7;
    // Grid zones are named row,column from 1 and listed row by row, while the template name gives
    // columns first: in "3×2 Grid" zone "2,1" opens the second row, at x 0 and y 0.5.
    const Starter expected[] = {
        {"Halves", {{"Left", 0, 0, 0.5, 1}, {"Right", 0.5, 0, 0.5, 1}}},
        {"Top & Bottom", {{"Row 1", 0, 0, 1, 0.5}, {"Row 2", 0, 0.5, 1, 0.5}}},
        {"3 Columns", {{"Col 1", 0, 0, t, 1}, {"Col 2", t, 0, t, 1}, {"Col 3", u, 0, t, 1}}},
        {"4 Columns",
            {{"Col 1", 0, 0, 0.25, 1}, {"Col 2", 0.25, 0, 0.25, 1}, {"Col 3", 0.5, 0, 0.25, 1},
                {"Col 4", 0.75, 0, 0.25, 1}}},
        {"3 Rows", {{"Row 1", 0, 0, 1, t}, {"Row 2", 0, t, 1, t}, {"Row 3", 0, u, 1, t}}},
        {"Main + Sidebar", {{"Main", 0, 0, 0.7, 1}, {"Sidebar", 0.7, 0, sidebar, 1}}},
        {"Centered", {{"Left", 0, 0, 0.25, 1}, {"Center", 0.25, 0, 0.5, 1}, {"Right", 0.75, 0, 0.25, 1}}},
        {"Priority",
            {{"Main", 0, 0, 0.65, 1}, {"Top Right", 0.65, 0, 0.35, 0.5}, {"Bottom Right", 0.65, 0.5, 0.35, 0.5}}},
        {"2×2 Grid",
            {{"1,1", 0, 0, 0.5, 0.5}, {"1,2", 0.5, 0, 0.5, 0.5}, {"2,1", 0, 0.5, 0.5, 0.5},
                {"2,2", 0.5, 0.5, 0.5, 0.5}}},
        {"3×2 Grid",
            {{"1,1", 0, 0, t, 0.5}, {"1,2", t, 0, t, 0.5}, {"1,3", u, 0, t, 0.5}, {"2,1", 0, 0.5, t, 0.5},
                {"2,2", t, 0.5, t, 0.5}, {"2,3", u, 0.5, t, 0.5}}},
        {"3×3 Grid",
            {{"1,1", 0, 0, t, t}, {"1,2", t, 0, t, t}, {"1,3", u, 0, t, t}, {"2,1", 0, t, t, t}, {"2,2", t, t, t, t},
                {"2,3", u, t, t, t}, {"3,1", 0, u, t, t}, {"3,2", t, u, t, t}, {"3,3", u, u, t, t}}},
    };
    const QList<LayoutTemplates::Starter> starters = LayoutTemplates::starters();
    ASSERT_EQ(starters.size(), static_cast<qsizetype>(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(starters[static_cast<qsizetype>(i)].name, QString::fromUtf8(expected[i].name));
        expectZones(starters[static_cast<qsizetype>(i)].zones, expected[i].zones, expected[i].name);
    }
    // The grid names carry the multiplication sign, not the letter x.
    EXPECT_TRUE(starters[8].name.contains(QChar(0x00D7)));
    // Guards the table itself: if both were the same double, the sidebar case would no longer show
    // how the width is computed.
    EXPECT_NE(sidebar, 0.3);
}

TEST(LayoutTemplates, GeneratorsWithEdgeArguments)
{
    // A count of zero or less gives an empty list.
    expectZones(LayoutTemplates::columns(0), {}, "no columns");
    expectZones(LayoutTemplates::rows(0), {}, "no rows");
    expectZones(LayoutTemplates::columns(-2), {}, "negative columns");
    expectZones(LayoutTemplates::columns(1), {{"Col 1", 0, 0, 1, 1}}, "one column");
    expectZones(LayoutTemplates::rows(1), {{"Row 1", 0, 0, 1, 1}}, "one row");
    // A centre of full width leaves (1 - 1) / 2 = 0 for each side; the empty side zones stay in
    // the list, so there are still three.
    expectZones(LayoutTemplates::centeredColumns(1),
        {{"Left", 0, 0, 0, 1}, {"Center", 0, 0, 1, 1}, {"Right", 1, 0, 0, 1}}, "centre of full width");
    // The share is used as given, without clamping: the sidebar starts at 1.2 and its width is
    // negative, about -0.2.
    expectZones(LayoutTemplates::mainWithSidebar(1.2), {{"Main", 0, 0, 1.2, 1}, {"Sidebar", 1.2, 0, 1.0 - 1.2, 1}},
        "main wider than the display");

    // Three columns have the rectangles of the default layout, under other names.
    const QList<Zone> columns = LayoutTemplates::columns(3);
    const Layout three = Layout::threeColumns();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(columns[i].rect, three.zones[i].rect);
}

TEST(LayoutTemplates, EveryCallHasFreshIdentifiers)
{
    QSet<QUuid> ids;
    qsizetype count = 0;
    for (int round = 0; round < 2; ++round) {
        for (const LayoutTemplates::Starter &starter : LayoutTemplates::starters()) {
            for (const Zone &zone : starter.zones) {
                ids.insert(zone.id);
                ++count;
            }
        }
    }
    // A starter list holds 41 zones, so two rounds insert 82 identifiers; one repeated within a
    // starter, between starters or between calls would make the set smaller.
    EXPECT_EQ(ids.size(), count);
}

// Only the starter names are translated; zone names stay English.
TEST(LayoutTemplates, StarterNamesFollowTheStringTables)
{
    QTemporaryDir root;
    ASSERT_NO_FATAL_FAILURE(
        StringTables::compile(root, QStringLiteral("de"), {{QStringLiteral("Halves"), QString::fromUtf8("Hälften")}}));
    // The German tables apply only inside the lambda. The names are looked up during the call, so
    // they stay German after the scope has ended.
    const QList<LayoutTemplates::Starter> starters = [&] {
        const StringTables::Scope german(root, QLocale(QLocale::German, QLocale::Germany));
        return LayoutTemplates::starters();
    }();

    EXPECT_EQ(starters[0].name, QStringLiteral("Hälften"));
    EXPECT_EQ(starters[0].zones[0].name, QStringLiteral("Left"));
    EXPECT_EQ(starters[0].zones[1].name, QStringLiteral("Right"));
    // The table has no entry for this name, so it falls back to English on its own, beside a
    // translated one.
    EXPECT_EQ(starters[1].name, QStringLiteral("Top & Bottom"));
}
