/*
 * Pins how a hotkey action turns into text and back, and which chord it starts with. The tests
 * build an action through its factory or take it from allCases(), write it with rawKey(), read it
 * back with from() and compare the values. The same values are then checked for handlers, titles
 * and default chords, and last for the comparison and hash that maps and sets rely on. allCases()
 * is the reference list for several tests; two of them add samples of the kinds whose payload is
 * an id. The tests share one constant id and no other state.
 */
#include "Hotkeys/HotkeyAction.h"

#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {
// Used for layouts and scenes alike, so actions built from it differ by kind alone. It is spelled
// in lower case here, while rawKey() writes ids in upper case.
const QUuid layoutID = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
}

TEST(HotkeyAction, EveryListedActionComesBackFromItsStorageKey)
{
    const QList<HotkeyAction> all = HotkeyAction::allCases();
    ASSERT_FALSE(all.isEmpty());
    // The two ends of the list are pinned by key, so an action put before the first or after the
    // last one makes this test fail until the expectation follows.
    EXPECT_EQ(all.first().rawKey(), "moveToZone.1");
    EXPECT_EQ(all.last().rawKey(), "toggleFocusMode");
    // A set drops repeats, so each of these ends up smaller than the list when something occurs
    // twice. A shared key would be the worse case: from() can return only one action for a text,
    // so the other could not be read back.
    QSet<QString> keys;
    QSet<HotkeyAction> actions;
    for (const HotkeyAction &action : all) {
        keys.insert(action.rawKey());
        actions.insert(action);
        const std::optional<HotkeyAction> parsed = HotkeyAction::from(action.rawKey());
        // Ends the test on a key that does not parse, because the next line dereferences the
        // result.
        ASSERT_TRUE(parsed) << action.rawKey().toStdString();
        EXPECT_EQ(*parsed, action) << action.rawKey().toStdString();
    }
    EXPECT_EQ(keys.size(), all.size()) << "two listed actions share a storage key";
    EXPECT_EQ(actions.size(), all.size()) << "an action is listed twice";
}

// The press of a window action reaches its handler through the action's row; the application's
// own actions have none, since the shell carries them out.
TEST(HotkeyAction, EveryWindowActionHasAHandlerAndNoApplicationActionHasOne)
{
    QList<HotkeyAction> samples = HotkeyAction::allCases();
    samples << HotkeyAction::switchToLayout(layoutID) << HotkeyAction::runScene(layoutID);
    for (const HotkeyAction &action : samples)
        EXPECT_EQ(action.handler() == nullptr, action.isApplicationAction()) << action.rawKey().toStdString();
    // The loop above only checks that the two answers agree, so an action that lost its flag and
    // gained a handler would still pass there. Naming the application actions here closes that
    // gap.
    for (const HotkeyAction &own :
        {HotkeyAction::runScene(layoutID), HotkeyAction::showSnapPalette(), HotkeyAction::toggleFocusMode()})
        EXPECT_TRUE(own.isApplicationAction()) << own.rawKey().toStdString();
}

// Each kind's row gives it a storage key no other kind uses, a title and a group title with
// every placeholder filled, whatever its payload.
TEST(HotkeyAction, EveryKindHasAKeyOfItsOwnATitleAndAGroup)
{
    QList<HotkeyAction> samples = HotkeyAction::allCases();
    samples << HotkeyAction::switchToLayout(layoutID) << HotkeyAction::runScene(layoutID);
    std::map<HotkeyAction::Kind, QString> keyOfKind;
    std::map<QString, HotkeyAction::Kind> kindOfKey;
    for (const HotkeyAction &action : samples) {
        SCOPED_TRACE(action.rawKey().toStdString());
        // The text before the first dot names the kind, the rest is payload:
        // "moveToZoneOnDisplay.2.1" gives "moveToZoneOnDisplay". A key without a dot comes back
        // whole.
        const QString key = action.rawKey().section(u'.', 0, 0);
        // emplace() leaves an existing entry alone, so the map keeps the key of the first sample
        // of a kind. moveToZone.2 adds nothing after moveToZone.1 and is compared with the
        // "moveToZone" already stored.
        keyOfKind.emplace(action.kind(), key);
        EXPECT_EQ(keyOfKind.at(action.kind()), key) << "one kind, one key";
        kindOfKey.emplace(key, action.kind());
        EXPECT_EQ(kindOfKey.at(key), action.kind()) << "two kinds share a key";
        for (const QString &text : {action.title(), action.groupTitle()}) {
            EXPECT_FALSE(text.isEmpty());
            EXPECT_FALSE(text.contains(u'%')) << text.toStdString();
        }
    }
    // Relies on runScene being the last enumerator and on values counting up from zero. A kind
    // added before it without a sample leaves the map one entry short; a kind added after it needs
    // this line changed.
    EXPECT_EQ(keyOfKind.size(), std::size_t(HotkeyAction::Kind::runScene) + 1) << "a kind without a case";
}

TEST(HotkeyAction, StorageKeys)
{
    // These texts are what saved settings hold, so changing one orphans the shortcuts users
    // already have. Writing does no range check: moveToZone(-2) still gives a key, although from()
    // refuses negative zones.
    const struct
    {
        HotkeyAction action;
        const char *key;
    } cases[] = {
        {HotkeyAction::moveToZone(3), "moveToZone.3"},
        {HotkeyAction::moveToZone(-2), "moveToZone.-2"},
        {HotkeyAction::moveToZoneOnDisplay(2, 1), "moveToZoneOnDisplay.2.1"},
        {HotkeyAction::moveToZoneOnDisplay(2, 3), "moveToZoneOnDisplay.2.3"},
        {HotkeyAction::stepZone(Direction::up), "stepZone.up"},
        {HotkeyAction::shrinkZone(Direction::down), "shrinkZone.down"},
        {HotkeyAction::moveToDisplay(Direction::up), "moveToDisplay.up"},
        {HotkeyAction::sizeCycle(Direction::left), "sizeCycle.left"},
        {HotkeyAction::switchToLayout(layoutID), "switchToLayout.0F8FAD5B-D9CB-469F-A165-70867728950E"},
        {HotkeyAction::runScene(layoutID), "runScene.0F8FAD5B-D9CB-469F-A165-70867728950E"},
        {HotkeyAction::restoreLastPosition(), "restoreLastPosition"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.action.rawKey(), c.key);
}

TEST(HotkeyAction, LayoutAndSceneKeysParseEitherCaseAndWriteUpperCase)
{
    // Both spellings of the id lead to the same action, and writing it again settles on upper
    // case. An action therefore has one key, whichever spelling was stored.
    const auto layout = HotkeyAction::from(QStringLiteral("switchToLayout.0f8fad5b-d9cb-469f-a165-70867728950e"));
    ASSERT_TRUE(layout);
    EXPECT_EQ(*layout, HotkeyAction::switchToLayout(layoutID));
    EXPECT_EQ(layout->rawKey(), "switchToLayout.0F8FAD5B-D9CB-469F-A165-70867728950E");
    const auto scene = HotkeyAction::from(QStringLiteral("runScene.0F8FAD5B-D9CB-469F-A165-70867728950E"));
    ASSERT_TRUE(scene);
    EXPECT_EQ(*scene, HotkeyAction::runScene(layoutID));
}

TEST(HotkeyAction, KeysThatNameNoListedActionAreRejected)
{
    // Reading is stricter than number or id parsing alone would be. Zones stop at 9 and take no
    // leading zero, ids need their hyphens and no braces, and letter case counts in the kind and
    // the direction. A payload that is missing, or a dot with nothing after it, is refused too.
    // moveToDisplay.down has a valid direction, yet that combination is not offered.
    for (const char *key : {"", "runScene.", "switchToLayout.", "switchToLayout.not-a-uuid",
             "switchToLayout.{0f8fad5b-d9cb-469f-a165-70867728950e}", "switchToLayout.0f8fad5bd9cb469fa16570867728950e",
             "runScene.0f8fad5b-d9cb-469f-a165-70867728950", "moveToZone.0", "moveToZone.10", "moveToZone.01",
             "moveToZone.-1", "moveToZoneOnDisplay.1.4", "moveToZoneOnDisplay.10.1", "moveToDisplay.down",
             "cycleWindowsInZone.up", "sizeCycle.Left", "FillDisplay", "fillDisplay.", "stepZone",
             "runscene.0F8FAD5B-D9CB-469F-A165-70867728950E"}) {
        EXPECT_FALSE(HotkeyAction::from(QString::fromUtf8(key))) << key;
    }
}

TEST(HotkeyAction, TitlesAndGroupTitles)
{
    // A direction with no wording of its own falls back to a neutral title: moveToDisplay(up) is
    // "Move to Display" while left is "Move to Previous Display". The group title can carry part
    // of the payload, as "on Display 3" does.
    const struct
    {
        HotkeyAction action;
        const char *title;
        const char *group;
    } cases[] = {
        {HotkeyAction::moveToZone(1), "Move to Zone 1", "Move to Zone"},
        {HotkeyAction::moveToZoneOnDisplay(2, 3), "Move to Zone 2 on Display 3", "Move to Zone on Display 3"},
        {HotkeyAction::stepZone(Direction::up), "Step to Zone Above", "Step Through Zones"},
        {HotkeyAction::moveToDisplay(Direction::left), "Move to Previous Display", "Displays"},
        {HotkeyAction::moveToDisplay(Direction::up), "Move to Display", "Displays"},
        {HotkeyAction::cycleWindowsInZone(Direction::right), "Cycle to Next Window in Zone", "Window"},
        {HotkeyAction::cycleWindowsInZone(Direction::down), "Cycle Windows in Zone", "Window"},
        {HotkeyAction::sizeCycle(Direction::down), "Bottom Half (Cycle ½ ⅓ ⅔)", "Halves & Fractions"},
        {HotkeyAction::firstThird(), "First Third", "Halves & Fractions"},
        {HotkeyAction::tileWindowsIntoLayout(), "Tile Windows into Layout", "Layouts"},
        {HotkeyAction::switchToLayout(layoutID), "Switch to Layout", "Switch to Layout"},
        {HotkeyAction::showSnapPalette(), "Snap Focused Window", "Tools"},
        {HotkeyAction::runScene(layoutID), "Run Scene", "Run Scene"},
        {HotkeyAction::restoreLastPosition(), "Restore Last Position", "Window"},
    };
    for (const auto &c : cases) {
        // The table holds UTF-8 bytes, and the fractions in the size cycle title are not ASCII, so
        // both texts are decoded explicitly.
        EXPECT_EQ(c.action.title(), QString::fromUtf8(c.title));
        EXPECT_EQ(c.action.groupTitle(), QString::fromUtf8(c.group));
    }
}

TEST(HotkeyAction, DefaultBindingsAreListedActionsWithDistinctChords)
{
    const auto &defaults = HotkeyAction::defaultBindings();
    const QList<HotkeyAction> all = HotkeyAction::allCases();
    std::set<Hotkey> chords;
    // Every default chord holds Ctrl+Alt: a key the user types into another program is never
    // taken from it by a fresh install.
    constexpr std::uint32_t ctrlAlt = Hotkey::controlMask | Hotkey::optionMask;
    for (const auto &[action, chord] : defaults) {
        EXPECT_TRUE(all.contains(action)) << action.rawKey().toStdString();
        // insert() reports false in second when the chord is already there, which means two
        // actions would start out on the same keys.
        EXPECT_TRUE(chords.insert(chord).second) << action.rawKey().toStdString() << " repeats a chord";
        EXPECT_EQ(chord.carbonModifiers & ctrlAlt, ctrlAlt) << action.rawKey().toStdString();
    }
    // Key codes do not follow the zone number: zone 5 has 23 and zone 6 has 22. The two cycling
    // directions share key 50 and differ only in the modifier bit 0x0200, 0x1800 against 0x1A00.
    const struct
    {
        HotkeyAction action;
        Hotkey chord;
    } spots[] = {
        {HotkeyAction::moveToZone(1), {18, 0x1800}},
        {HotkeyAction::moveToZone(5), {23, 0x1800}},
        {HotkeyAction::moveToZone(6), {22, 0x1800}},
        {HotkeyAction::moveToZone(9), {25, 0x1800}},
        {HotkeyAction::stepZone(Direction::up), {126, 0x1800}},
        {HotkeyAction::expandZone(Direction::down), {125, 0x1A00}},
        {HotkeyAction::moveToDisplay(Direction::right), {124, 0x1900}},
        {HotkeyAction::cycleWindowsInZone(Direction::right), {50, 0x1800}},
        {HotkeyAction::cycleWindowsInZone(Direction::left), {50, 0x1A00}},
        {HotkeyAction::restoreLastPosition(), {51, 0x1800}},
        {HotkeyAction::toggleFocusMode(), {47, 0x1800}},
    };
    for (const auto &spot : spots) {
        const auto it = defaults.find(spot.action);
        // Must stop here when the action has no default, since the next line reads through the
        // iterator.
        ASSERT_NE(it, defaults.end()) << spot.action.rawKey().toStdString();
        EXPECT_EQ(it->second, spot.chord) << spot.action.rawKey().toStdString();
    }
    // An action without a default is absent from the map; it has no entry with an empty chord.
    for (const HotkeyAction &unbound :
        {HotkeyAction::shrinkZone(Direction::left), HotkeyAction::sizeCycle(Direction::left),
            HotkeyAction::firstThird(), HotkeyAction::tileWindowsIntoLayout(), HotkeyAction::moveToZoneOnDisplay(1, 1)})
        EXPECT_EQ(defaults.count(unbound), 0u) << unbound.rawKey().toStdString();
}

TEST(HotkeyAction, EqualityAndHashFollowCaseAndPayload)
{
    // Neighbouring entries differ in one respect, either the kind or one part of the payload, so a
    // comparison that ignores that part finds two of them equal.
    const HotkeyAction different[] = {
        HotkeyAction::moveToZone(1),
        HotkeyAction::moveToZone(2),
        HotkeyAction::moveToZoneOnDisplay(1, 1),
        HotkeyAction::moveToZoneOnDisplay(1, 2),
        HotkeyAction::stepZone(Direction::left),
        HotkeyAction::expandZone(Direction::left),
        HotkeyAction::switchToLayout(layoutID),
        HotkeyAction::runScene(layoutID),
        HotkeyAction::switchToLayout(QUuid::createUuid()),
    };
    for (size_t i = 0; i < std::size(different); ++i) {
        for (size_t j = 0; j < std::size(different); ++j) {
            EXPECT_EQ(different[i] == different[j], i == j) << i << " " << j;
            // For two different actions one must sort before the other, and no action may sort
            // before itself. A std::map treats keys as the same when neither is less, so a tie
            // here would make one binding replace another.
            EXPECT_EQ(different[i] < different[j] || different[j] < different[i], i != j) << i << " " << j;
        }
    }
    // Equal actions must hash alike however they were made, here by factory and by parsing, or a
    // QSet would miss one that it holds.
    EXPECT_EQ(qHash(HotkeyAction::switchToLayout(layoutID)),
        qHash(*HotkeyAction::from(QStringLiteral("switchToLayout.0f8fad5b-d9cb-469f-a165-70867728950e"))));
}

TEST(Direction, RawValues)
{
    // Each direction goes out to its text and back, so a new one needs an entry both ways.
    for (Direction direction : allDirections)
        EXPECT_EQ(directionFromRawValue(rawValue(direction)), direction);
    EXPECT_FALSE(directionFromRawValue(QStringLiteral("Left")));
    EXPECT_FALSE(directionFromRawValue(QString()));
}
