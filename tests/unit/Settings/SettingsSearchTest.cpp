/*
 * Checks the settings search by comparing the ids it returns, in order, with expected lists
 * written as row numbers. Small helpers turn those numbers into ids, add the ids of shortcut
 * actions, and reduce search results to ids. The remaining tests cover what a hit carries for
 * navigation and the consistency of the fixed index.
 */
#include "Hotkeys/HotkeyAction.h"
#include "Settings/SettingsSearch.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Row numbers of the index as users meet it in the sidebar.
const QStringList rowIds
    = {"launchAtLogin", "snapModifier", "spanModifier", "edgeSnap", "nativeTiling", "holdToPreview", "holdDelay",
        "resizeHandles", "theme", "accent", "zoneNumbers", "overlayOpacity", "zoneGap", "screenMargin", "animateSnaps",
        "focusDim", "shortcuts", "apps", "profiles", "spaces", "sessions", "accessibility", "diagnostics"};

// Numbers count from 1, so rows({2, 4}) gives "snapModifier" and "edgeSnap".
QStringList rows(std::initializer_list<int> numbers)
{
    QStringList ids;
    for (int n : numbers)
        ids << rowIds.at(n - 1);
    return ids;
}

// Both ends are included: range(1, 8) gives eight ids.
QStringList range(int first, int last)
{
    QStringList ids;
    for (int n = first; n <= last; ++n)
        ids << rowIds.at(n - 1);
    return ids;
}

// Takes the first `count` actions in allCases() order, so `count` must not exceed their number.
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
    // Every word must match, in whatever order, and part of a word is enough: "app" finds the
    // Appearance rows 9 to 16. Blank queries find nothing, and an em space separates words like a
    // plain one.
    const QList<Case> cases = {
        {"", {}},
        {" \t", {}},
        {"\u2003\n", {}},
        {"DOCK", {}},
        {"dock", {}},
        {"snap", rows({2, 4, 6, 15}) << "shortcut.showSnapPalette"},
        {"SNAP", rows({2, 4, 6, 15}) << "shortcut.showSnapPalette"},
        {"zone gap", rows({13})},
        {"gap zone", rows({13})},
        {"  gap\u2003zone\t", rows({13})},
        {"zones snap", rows({6})},
        {"general", range(1, 8)},
        {"app", range(9, 16) + rows({18})},
        {"space", rows({20, 21})},
        {"shortcut", rows({17}) + shortcutIds(6)},
        {"console", {}},
        {"log", rows({1, 23})},
        {"ewmh", rows({22})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hitIds(c.query), c.expected) << c.query.toStdString();
}

TEST(SettingsSearch, ShortcutHitsCarryTheirFilterAndNoAnchor)
{
    const QList<SettingsSearchEntry> hits = SettingsSearch::results(QStringLiteral("focused window"));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].section, SettingsSection::shortcuts);
    EXPECT_EQ(hits[0].shortcutQuery, QStringLiteral("Snap Focused Window"));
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
        // Fixed entries carry no filter text; the shortcut hits do.
        EXPECT_FALSE(entry.shortcutQuery);
    }
    EXPECT_EQ(SettingsSearch::entries().at(1).title, "Snap modifier");
    // A fresh UUID makes two requests for the same row unequal, so a repeated request can be told
    // from the first.
    EXPECT_NE(
        (SettingsFocusRequest{"zoneGap", QUuid::createUuid()}), (SettingsFocusRequest{"zoneGap", QUuid::createUuid()}));
}
