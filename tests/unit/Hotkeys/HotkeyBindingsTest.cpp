/*
 * Covers how chords are loaded from the settings, changed, and saved again. Constructing
 * HotkeyBindings reads the stored chords, falls back to the defaults where nothing usable is
 * stored, and records which actions are known. After that, assign() and the clear calls save by
 * themselves, while setAssignments() changes only the map in memory until persist() is called. A
 * relaunch is played by building a second HotkeyBindings on the same settings, either the same
 * UserDefaults object or a new one on the same file. Two keys are involved: one for the chords,
 * one for the list of known actions.
 */
#include "Hotkeys/HotkeyBindings.h"
#include "Settings/UserDefaults.h"
#include "support/LogCursor.h"
#include "support/TestMessages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

namespace {

const QString v1 = HotkeyBindings::defaultsKey;
const QString known = HotkeyBindings::knownActionsKey;

// Text that does not parse, or whose top level is not an object, gives an empty object. In the
// tables below that means "every chord cleared", so a typo in a row changes its meaning instead of
// failing on its own.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Builds the list that loading is expected to store, in the order of allCases(). Order matters,
// because arrays compare element by element. Keys named in except are left out, which makes those
// actions look new to the next load.
QJsonArray allKeys(const QStringList &except = {})
{
    QJsonArray keys;
    for (const HotkeyAction &action : HotkeyAction::allCases()) {
        if (!except.contains(action.rawKey()))
            keys.append(action.rawKey());
    }
    return keys;
}

// Error entries of any category logged since `log` was made.
qsizetype errorsSince(const LogCursor &log)
{
    return std::ranges::count_if(log.entries(), [](const LogEntry &entry) { return entry.level == Log::Level::Error; });
}

} // namespace

TEST(HotkeyBindings, FirstLaunchUsesTheDefaultsWithoutSavingThem)
{
    // The braces are needed: with round brackets this line would declare a function instead of
    // creating an object.
    UserDefaults defaults{QString()};
    HotkeyBindings bindings(defaults);
    EXPECT_EQ(bindings.assignments(), HotkeyAction::defaultBindings());
    // The list of known actions is written at once even though the chords are not. Without it, a
    // later start could not tell a new action from one whose chord was cleared.
    EXPECT_EQ(defaults.arrayValue(known), allKeys());
    EXPECT_FALSE(defaults.contains(v1));
}

TEST(HotkeyBindings, SavesEachChordAsKeyCodeAndModifiers)
{
    UserDefaults defaults{QString()};
    HotkeyBindings bindings(defaults);
    // Replaces the whole map, defaults included, so a single entry is left to save. The modifiers
    // are stored as a plain number: 0x1800 is 6144.
    bindings.setAssignments({{HotkeyAction::moveToZone(1), Hotkey(18, 0x1800)}});
    bindings.persist();
    EXPECT_EQ(defaults.dictionaryValue(v1), json(R"({"moveToZone.1": {"keyCode": 18, "modifiers": 6144}})"));
}

// What comes back from stored chords, valid or damaged.
TEST(HotkeyBindings, LoadingKeepsEveryUsableEntry)
{
    TestMessages::expect(QStringLiteral("hotkeys.actions"), QStringLiteral("Skipped the stored shortcut moveToZone."));
    TestMessages::expect(QStringLiteral("hotkeys.actions"), QStringLiteral("None of the stored shortcuts under hotkeyBindings.v"));
    TestMessages::expect(QStringLiteral("hotkeys.actions"), QStringLiteral("Stored shortcuts under hotkeyBindings.v"));
    const QUuid layout = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    // Each unusable entry is skipped and logged once, and the others stay. When entries were
    // stored but none survives, one more error is logged and the defaults apply, so the single
    // broken entry counts 2. A value that is not a dictionary counts 1. An empty dictionary is
    // valid and means no chords at all, not the defaults. The largest number accepted is
    // 4294967295; 4294967296 no longer fits. Modifiers of 1024 set a bit, but not one that counts
    // as a modifier, so that chord is refused like one with 0.
    const struct
    {
        const char *name;
        QJsonValue stored;
        std::optional<HotkeyBindings::Assignments> expected; // none: the defaults
        int errors;
    } cases[] = {
        {"valid entries",
            json(
                R"({"moveToZone.1": {"keyCode": 20, "modifiers": 256}, "fillDisplay": {"keyCode": 3, "modifiers": 4096, "extra": 1}})"),
            HotkeyBindings::Assignments{
                {HotkeyAction::moveToZone(1), {20, 0x100}}, {HotkeyAction::fillDisplay(), {3, 0x1000}}},
            0},
        {"layout binding for a layout that may not exist",
            json(R"({"switchToLayout.0f8fad5b-d9cb-469f-a165-70867728950e": {"keyCode": 1, "modifiers": 4096}})"),
            HotkeyBindings::Assignments{{HotkeyAction::switchToLayout(layout), {1, 0x1000}}}, 0},
        {"one entry holds a text: the others stay",
            json(R"({"moveToZone.1": {"keyCode": 20, "modifiers": 256}, "moveToZone.2": "broken"})"),
            HotkeyBindings::Assignments{{HotkeyAction::moveToZone(1), {20, 0x100}}}, 1},
        {"one entry has a text field: the others stay",
            json(
                R"({"moveToZone.1": {"keyCode": 20, "modifiers": 256}, "moveToZone.2": {"keyCode": "x", "modifiers": 1}})"),
            HotkeyBindings::Assignments{{HotkeyAction::moveToZone(1), {20, 0x100}}}, 1},
        {"unknown action and missing modifiers are skipped",
            json(
                R"({"moveToZone.1": {"keyCode": 20, "modifiers": 256}, "moveToZone.10": {"keyCode": 1, "modifiers": 1}, "moveToZone.3": {"keyCode": 1}})"),
            HotkeyBindings::Assignments{{HotkeyAction::moveToZone(1), {20, 0x100}}}, 2},
        {"numbers outside 32 unsigned bits are skipped",
            json(
                R"({"moveToZone.1": {"keyCode": 20, "modifiers": 256}, "moveToZone.2": {"keyCode": -1, "modifiers": 1}, "moveToZone.3": {"keyCode": 1.5, "modifiers": 1}, "moveToZone.4": {"keyCode": 4294967296, "modifiers": 1}, "moveToZone.5": {"keyCode": 4294967295, "modifiers": 4294967295}})"),
            HotkeyBindings::Assignments{
                {HotkeyAction::moveToZone(1), {20, 0x100}}, {HotkeyAction::moveToZone(5), {4294967295u, 4294967295u}}},
            3},
        {"a chord without a modifier would take the bare key from every application",
            json(
                R"({"moveToZone.1": {"keyCode": 20, "modifiers": 256}, "moveToZone.2": {"keyCode": 37, "modifiers": 0}, "moveToZone.3": {"keyCode": 37, "modifiers": 1024}})"),
            HotkeyBindings::Assignments{{HotkeyAction::moveToZone(1), {20, 0x100}}}, 2},
        {"no entry survives", json(R"({"moveToZone.2": "broken"})"), std::nullopt, 2},
        {"not a dictionary", QJsonValue(QStringLiteral("broken")), std::nullopt, 1},
        {"every chord cleared by the user", QJsonObject(), HotkeyBindings::Assignments{}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults defaults{QString()};
        defaults.set(v1, c.stored);
        // With every action marked as known, loading adds no defaults of its own. Otherwise the
        // late actions would turn up next to the entries a row expects.
        defaults.set(known, allKeys());
        // Has to exist before the bindings do, because the constructor does the loading and logs
        // the errors counted below.
        const LogCursor log;
        HotkeyBindings bindings(defaults);
        // No expectation stands for the defaults, which differs from an empty map, where no action
        // has a chord.
        EXPECT_EQ(bindings.assignments(), c.expected.value_or(HotkeyAction::defaultBindings()));
        EXPECT_EQ(errorsSince(log), c.errors);
        // Loading never writes the stored chords; a rejected value is only replaced by a save.
        EXPECT_EQ(defaults.value(v1), c.stored);
    }
}

// A stored chord the program cannot use stays in the settings file until the chords are next
// saved; that save keeps a copy of the file first, which still holds it.
TEST(HotkeyBindings, ASaveThatDropsAnUnusableChordKeepsTheFileFirst)
{
    TestMessages::expect(QStringLiteral("hotkeys.actions"), QStringLiteral("Skipped the stored shortcut moveToZone.2"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("User defaults file"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    QJsonObject stored{{v1, json(R"({"moveToZone.1": {"keyCode": 20, "modifiers": 256}, "moveToZone.2": "broken"})")},
        {known, allKeys()}};
    {
        // The inner scope closes the file, so its content is on disk before the settings are read
        // from the same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(stored).toJson());
    }
    UserDefaults defaults(path);
    HotkeyBindings bindings(defaults);
    // Lists the folder anew at each call, so the same lambda can be asked before and after each
    // save.
    const auto copies = [&] { return QDir(dir.path()).entryList({QStringLiteral("defaults.json.unreadable-*")}); };
    EXPECT_TRUE(copies().isEmpty()) << "nothing is lost yet, so nothing is copied";
    // Saving an unrelated setting rewrites the file but keeps the stored chords as they are,
    // broken entry included, so no copy is due yet.
    defaults.set(QStringLiteral("other"), true);
    EXPECT_TRUE(copies().isEmpty());

    // This save writes the chords from memory, where the broken entry has no place, so it would
    // vanish from the file. That makes it the moment for the copy.
    bindings.assign(Hotkey(18, 0x1800), HotkeyAction::moveToZone(3));
    ASSERT_EQ(copies().size(), 1);
    QFile kept(dir.filePath(copies().first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The copy has to hold the old chords as they were, with the broken entry and without the
    // chord just assigned.
    EXPECT_EQ(QJsonDocument::fromJson(kept.readAll()).object().value(v1), stored.value(v1));
    // Opens the file a second time instead of asking the object above, so the check is on what
    // reached the disk.
    EXPECT_FALSE(UserDefaults(path).dictionaryValue(v1)->contains(QStringLiteral("moveToZone.2")));
    // By now the file holds only chords the program can use, so a further save loses nothing and
    // adds no copy.
    bindings.assign(Hotkey(19, 0x1800), HotkeyAction::moveToZone(4));
    EXPECT_EQ(copies().size(), 1) << "once";
}

TEST(HotkeyBindings, ClearingEveryChordSurvivesARelaunch)
{
    UserDefaults defaults{QString()};
    {
        HotkeyBindings bindings(defaults);
        // An empty map must be stored as an empty dictionary. If the key were left out instead,
        // the next start would look like a first launch and bring back every default.
        bindings.setAssignments({});
        bindings.persist();
    }
    HotkeyBindings relaunched(defaults);
    EXPECT_TRUE(relaunched.assignments().empty());
}

// An action missing from the known list gets its default chord on load if it has one, is unbound,
// and no other action holds that chord. The chords are saved only if something was added. Without
// a usable list, only four late actions count as new: makeLarger, makeSmaller, showSnapPalette and
// toggleFocusMode. In the second row moveToZone(1) holds the chord of makeLarger, which therefore
// stays unbound, and the other three keep the chords they have, so nothing is saved.
TEST(HotkeyBindings, NewActionsReceiveTheirDefaultOnceWhenFree)
{
    const HotkeyAction makeLarger = HotkeyAction::makeLarger();
    const HotkeyAction focus = HotkeyAction::toggleFocusMode();
    const Hotkey largerChord = HotkeyAction::defaultBindings().at(makeLarger);
    const struct
    {
        const char *name;
        std::optional<QJsonArray> knownList; // none: no list stored
        HotkeyBindings::Assignments stored;
        HotkeyBindings::Assignments expected;
        // Whether loading is expected to write the chords back, judged by comparing the stored
        // value before and after.
        bool saved;
    } cases[] = {
        {"no list: the four late actions are new", std::nullopt, {{HotkeyAction::moveToZone(1), {18, 0x1800}}},
            {{HotkeyAction::moveToZone(1), {18, 0x1800}}, {makeLarger, largerChord},
                {HotkeyAction::makeSmaller(), HotkeyAction::defaultBindings().at(HotkeyAction::makeSmaller())},
                {HotkeyAction::showSnapPalette(), HotkeyAction::defaultBindings().at(HotkeyAction::showSnapPalette())},
                {focus, HotkeyAction::defaultBindings().at(focus)}},
            true},
        {"no list, new default taken by another action", std::nullopt,
            {{HotkeyAction::moveToZone(1), largerChord}, {HotkeyAction::makeSmaller(), {1, 0x1100}},
                {HotkeyAction::showSnapPalette(), {2, 0x1100}}, {focus, {3, 0x1100}}},
            {{HotkeyAction::moveToZone(1), largerChord}, {HotkeyAction::makeSmaller(), {1, 0x1100}},
                {HotkeyAction::showSnapPalette(), {2, 0x1100}}, {focus, {3, 0x1100}}},
            false},
        {"list lacks one action", allKeys({QStringLiteral("toggleFocusMode")}),
            {{HotkeyAction::moveToZone(1), {18, 0x1800}}},
            {{HotkeyAction::moveToZone(1), {18, 0x1800}}, {focus, HotkeyAction::defaultBindings().at(focus)}}, true},
        {"list lacks an action without default", allKeys({QStringLiteral("firstThird")}),
            {{HotkeyAction::moveToZone(1), {18, 0x1800}}}, {{HotkeyAction::moveToZone(1), {18, 0x1800}}}, false},
        {"everything known", allKeys(), {{HotkeyAction::moveToZone(1), {18, 0x1800}}},
            {{HotkeyAction::moveToZone(1), {18, 0x1800}}}, false},
        {"a list that is not all texts counts as no list", QJsonArray{1, 2},
            {{makeLarger, {9, 0x1100}}, {HotkeyAction::makeSmaller(), {1, 0x1100}},
                {HotkeyAction::showSnapPalette(), {2, 0x1100}}},
            {{makeLarger, {9, 0x1100}}, {HotkeyAction::makeSmaller(), {1, 0x1100}},
                {HotkeyAction::showSnapPalette(), {2, 0x1100}}, {focus, HotkeyAction::defaultBindings().at(focus)}},
            true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults defaults{QString()};
        {
            // The row's chords are written by a real save, so the stored form is the program's
            // own. A separate store is used because constructing the writer also records the known
            // actions, which would spoil the rows that start without a list.
            UserDefaults scratch{QString()};
            HotkeyBindings writer(scratch);
            writer.setAssignments(c.stored);
            writer.persist();
            defaults.set(v1, scratch.value(v1));
        }
        // Taken before the bindings are constructed, since loading may already change the stored
        // value.
        const QJsonValue storedValue = defaults.value(v1);
        if (c.knownList)
            defaults.set(known, *c.knownList);
        HotkeyBindings bindings(defaults);
        EXPECT_EQ(bindings.assignments(), c.expected);
        // Whatever list was there, the full one is in place after a load, even when no default
        // could be given. An action passed over once is not offered its default again later.
        EXPECT_EQ(defaults.arrayValue(known), allKeys());
        EXPECT_EQ(defaults.value(v1) != storedValue, c.saved);

        // Once known, a cleared new action stays cleared.
        bindings.clear(focus);
        HotkeyBindings relaunched(defaults);
        EXPECT_FALSE(relaunched.hotkey(focus));
    }
}

// A chord belongs to one action at a time, so assigning it elsewhere takes it from its holder.
// Both halves of the move count as one change: one notification and one save, with no moment in
// between where the chord has two owners on disk.
TEST(HotkeyBindings, AssignMovesTheChordAndSavesOnce)
{
    UserDefaults defaults{QString()};
    HotkeyBindings bindings(defaults);
    int changes = 0;
    QObject::connect(&bindings, &HotkeyBindings::saved, [&] { ++changes; });
    QSignalSpy notified(&bindings, &HotkeyBindings::assignmentsChanged);
    // Copied out before the move, because the entry it comes from is gone afterwards.
    const Hotkey zone1 = *bindings.hotkey(HotkeyAction::moveToZone(1));

    bindings.assign(zone1, HotkeyAction::moveToZone(2));
    EXPECT_EQ(bindings.hotkey(HotkeyAction::moveToZone(2)), zone1);
    EXPECT_FALSE(bindings.hotkey(HotkeyAction::moveToZone(1)));
    EXPECT_EQ(bindings.action(zone1), HotkeyAction::moveToZone(2));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(notified.count(), 1);
    const auto stored = defaults.dictionaryValue(v1);
    // Stops here if nothing was saved, because the lines below read through the optional.
    ASSERT_TRUE(stored);
    // An action that lost its chord has no entry at all in the saved dictionary.
    EXPECT_FALSE(stored->contains(QStringLiteral("moveToZone.1")));
    EXPECT_EQ(stored->value(QStringLiteral("moveToZone.2")).toObject(), json(R"({"keyCode": 18, "modifiers": 6144})"));

    // Re-assigning the chord an action already has keeps it and saves again.
    bindings.assign(zone1, HotkeyAction::moveToZone(2));
    EXPECT_EQ(bindings.hotkey(HotkeyAction::moveToZone(2)), zone1);
    EXPECT_EQ(changes, 2);
}

TEST(HotkeyBindings, ClearingSavesOnlyWhenSomethingWasRemoved)
{
    const QUuid layoutA = QUuid::createUuid(), layoutB = QUuid::createUuid(), scene = QUuid::createUuid();
    UserDefaults defaults{QString()};
    HotkeyBindings bindings(defaults);
    // These chords hold 0x1000 without the Alt bit, while every default holds both, so no default
    // is displaced. The map grows by exactly three entries here and loses three again further
    // down.
    bindings.assign({1, 0x1000}, HotkeyAction::switchToLayout(layoutA));
    bindings.assign({2, 0x1000}, HotkeyAction::switchToLayout(layoutB));
    bindings.assign({3, 0x1000}, HotkeyAction::runScene(scene));
    // Connected after the setup, so the three saves made by assign() are not counted.
    int changes = 0;
    QObject::connect(&bindings, &HotkeyBindings::saved, [&] { ++changes; });

    // None of these calls finds anything to remove: firstThird has no default chord, the fresh id
    // belongs to no layout, and the last id is bound as a layout and not as a scene.
    bindings.clear(HotkeyAction::firstThird());
    bindings.clearBindingsForLayoutID(QUuid::createUuid());
    bindings.clearBindingsForSceneID(layoutA); // a layout's id is not a scene's
    EXPECT_EQ(changes, 0);

    bindings.clearBindingsForLayoutID(layoutA);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(bindings.hotkey(HotkeyAction::switchToLayout(layoutA)));
    EXPECT_TRUE(bindings.hotkey(HotkeyAction::switchToLayout(layoutB)));
    bindings.clearBindingsForSceneID(scene);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(bindings.hotkey(HotkeyAction::runScene(scene)));
    bindings.clear(HotkeyAction::moveToZone(1));
    EXPECT_EQ(changes, 3);
    // Layout B's chord in, zone 1's out.
    EXPECT_EQ(bindings.assignments().size(), HotkeyAction::defaultBindings().size());
}

TEST(HotkeyBindings, ReplacingWithAnEqualMapNotifiesNobody)
{
    UserDefaults defaults{QString()};
    HotkeyBindings bindings(defaults);
    QSignalSpy notified(&bindings, &HotkeyBindings::assignmentsChanged);
    // The bindings already hold the defaults after loading, so this map equals the current one and
    // there is nothing to announce.
    bindings.setAssignments(HotkeyAction::defaultBindings());
    EXPECT_EQ(notified.count(), 0);
    bindings.setAssignments({});
    EXPECT_EQ(notified.count(), 1);
    EXPECT_FALSE(defaults.contains(v1)); // writing the map does not save it
}

TEST(HotkeyBindings, ChordsSurviveARestartOfTheFileBackedDefaults)
{
    QTemporaryDir folder;
    // The scope ends the first run before the second begins, so the second can know the chord only
    // from the file.
    const QString path = folder.filePath(QStringLiteral("defaults.json"));
    {
        UserDefaults defaults(path);
        HotkeyBindings bindings(defaults);
        // Key code 0 is an ordinary key and must not be taken for "no chord".
        bindings.assign({0, 0x0300}, HotkeyAction::moveToZone(3));
    }
    UserDefaults defaults(path);
    HotkeyBindings bindings(defaults);
    EXPECT_EQ(bindings.hotkey(HotkeyAction::moveToZone(3)), Hotkey(0, 0x0300));
    // Zone 3 had a default chord that the new one replaces, so the number of entries stays the
    // same.
    EXPECT_EQ(bindings.assignments().size(), HotkeyAction::defaultBindings().size()) << "the others kept";
}

// Starting again with nothing to change must not rewrite the settings: on a full disk any
// rewrite is a chance to lose them.
TEST(HotkeyBindings, AStartThatChangesNothingWritesNothing)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("defaults.json"));
    // Either way of rewriting shows in this pair: replacing the file by a new one changes the
    // inode, writing into it changes the modification time.
    const auto identity = [&] {
        struct stat info
        { };
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        return std::pair(info.st_ino, info.st_mtim.tv_nsec);
    };
    {
        UserDefaults defaults(path);
        HotkeyBindings bindings(defaults);
        bindings.assign({0, 0x0300}, HotkeyAction::moveToZone(3));
    }
    // Read once the first run is over, so anything written while its objects go away is already
    // included.
    const auto written = identity();
    // Each round loads the chords and the known list from scratch. Both already match what the
    // program would store, so neither start has a reason to save.
    for (int start = 0; start < 2; ++start) {
        UserDefaults defaults(path);
        HotkeyBindings bindings(defaults);
        EXPECT_EQ(bindings.hotkey(HotkeyAction::moveToZone(3)), Hotkey(0, 0x0300));
    }
    EXPECT_EQ(identity(), written);
}
