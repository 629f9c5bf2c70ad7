#include "Hotkeys/HotkeyAction.h"
#include "Settings/SettingsSearch.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Row numbers of the index as users meet it in the sidebar. Row 2 of the original list (the
// dock switch) has no counterpart here, so numbering keeps a gap there.
const QStringList rowIds = {"launchAtLogin", "<none>", "snapModifier", "spanModifier", "edgeSnap", "nativeTiling",
    "holdToPreview", "holdDelay", "resizeHandles", "theme", "accent", "zoneNumbers", "overlayOpacity", "zoneGap",
    "screenMargin", "animateSnaps", "focusDim", "shortcuts", "apps", "profiles", "spaces", "sessions", "accessibility",
    "diagnostics"};

QStringList rows(std::initializer_list<int> numbers)
{
    QStringList ids;
    for (int n : numbers)
        ids << rowIds.at(n - 1);
    return ids;
}

QStringList range(int first, int last)
{
    QStringList ids;
    for (int n = first; n <= last; ++n)
        ids << rowIds.at(n - 1);
    return ids;
}

QStringList shortcutIds(int count)
{
    QStringList ids;
    const QList<HotkeyAction> actions = HotkeyAction::allCases();
    for (int i = 0; i < count; ++i)
        ids << QStringLiteral("shortcut.") + actions.at(i).rawKey();
    return ids;
}

QStringList hitIds(const QString &query)
{
    QStringList ids;
    for (const SettingsSearchEntry &hit : SettingsSearch::results(query))
        ids << hit.id;
    return ids;
}

struct Case
{
    QString query;
    QStringList expected;
};

} // namespace

TEST(SettingsSearch, ResultsForTypicalQueries)
{
    const QList<Case> cases = {
        {"", {}},
        {" \t", {}},
        {"\u2003\n", {}},
        {"DOCK", {}},
        {"dock", {}},
        {"snap", rows({3, 5, 7, 16}) << "shortcut.showSnapPalette"},
        {"SNAP", rows({3, 5, 7, 16}) << "shortcut.showSnapPalette"},
        {"zone gap", rows({14})},
        {"gap zone", rows({14})},
        {"  gap\u2003zone\t", rows({14})},
        {"zones snap", rows({7})},
        {"general", rows({1}) + range(3, 9)},
        {"app", range(10, 17) + rows({19})},
        {"space", rows({21, 22})},
        {"shortcut", rows({18}) + shortcutIds(6)},
        {"console", {}},
        {"log", rows({1, 24})},
        {"ewmh", rows({23})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hitIds(c.query), c.expected) << c.query.toStdString();
}

TEST(SettingsSearch, ShortcutHitsCarryTheirFilterAndNoAnchor)
{
    const QList<SettingsSearchEntry> hits = SettingsSearch::results(QStringLiteral("snap grid"));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].section, SettingsSection::shortcuts);
    EXPECT_EQ(hits[0].shortcutQuery, QStringLiteral("Snap Grid at Pointer"));
    EXPECT_FALSE(hits[0].anchor);
}

TEST(SettingsSearch, IndexIdsAreUniqueAndAnchorsAreIds)
{
    QSet<QString> seen;
    for (const SettingsSearchEntry &entry : SettingsSearch::entries()) {
        EXPECT_FALSE(seen.contains(entry.id)) << entry.id.toStdString();
        seen.insert(entry.id);
        if (entry.anchor) {
            EXPECT_EQ(*entry.anchor, entry.id);
        }
        EXPECT_FALSE(entry.shortcutQuery);
    }
    EXPECT_EQ(SettingsSearch::entries().at(1).title, "Snap modifier");
    EXPECT_NE(
        (SettingsFocusRequest{"zoneGap", QUuid::createUuid()}), (SettingsFocusRequest{"zoneGap", QUuid::createUuid()}));
}
