/*
 * Checks what a user is told when recording a chord that is already in use. assignmentConflict()
 * asks in a fixed order and stops at the first hit: the chords of other actions, then the table of
 * desktop shortcuts, and last the hotkey backend, which knows about other programs. The backend is
 * simulated here and is asked only while the bindings are registered. The remaining tests cover
 * the messages shown for each kind of conflict and the desktop table itself.
 */
#include "Hotkeys/HotkeyBindings.h"
#include "Hotkeys/HotkeyConflicts.h"
#include "Platform/Sim/SimHotkeyBackend.h"
#include "Settings/UserDefaults.h"

#include <gtest/gtest.h>

#include <set>

TEST(HotkeyConflicts, AnotherActionIsCheckedBeforeTheDesktopTable)
{
    UserDefaults defaults{QString()};
    HotkeyBindings bindings(defaults);
    // Bound to another action and also a desktop shortcut (Alt+Tab).
    bindings.assign({48, 0x0800}, HotkeyAction::firstThird());
    const auto zone1 = HotkeyAction::moveToZone(1);
    const auto zone2 = HotkeyAction::moveToZone(2);
    // Rows with the same chord differ in the receiver. An action's own chord is no collision, so
    // 18 with 0x1800 is free for zone 1 but taken for zone 2. Owning a chord does not silence the
    // desktop table, though: firstThird holds Alt+Tab and is still warned. Table rows match only
    // on the exact modifiers, so Ctrl as 0x1000 finds the input method switch while 0x5000, with
    // one extra bit, finds nothing.
    const struct
    {
        const char *name;
        Hotkey chord;
        HotkeyAction receiver;
        std::optional<HotkeyConflict> expected;
    } cases[] = {
        {"held by another action", {18, 0x1800}, zone2, HotkeyConflict::bindingCollision(zone1)},
        {"held by the receiver itself", {18, 0x1800}, zone1, std::nullopt},
        {"held by another action and reserved", {48, 0x0800}, zone1,
            HotkeyConflict::bindingCollision(HotkeyAction::firstThird())},
        {"held by the receiver and reserved", {48, 0x0800}, HotkeyAction::firstThird(),
            HotkeyConflict::systemReserved(QStringLiteral("Switch Windows"))},
        {"reserved only", {49, 0x1000}, zone1, HotkeyConflict::systemReserved(QStringLiteral("Input Method Switch"))},
        {"reserved with super", {37, 0x0100}, zone1, HotkeyConflict::systemReserved(QStringLiteral("Lock Screen"))},
        {"an extra modifier matches nothing", {37, 0x0300}, zone1, std::nullopt},
        {"a missing modifier matches nothing", {118, 0}, zone1, std::nullopt},
        {"extra bits outside the four are compared too", {49, 0x1000 | 0x4000}, zone1, std::nullopt},
        {"F11 alone", {103, 0}, zone1, HotkeyConflict::systemReserved(QStringLiteral("Toggle Fullscreen"))},
        {"F11 with a modifier", {103, 0x0200}, zone1, std::nullopt},
        {"Ctrl+Alt+F3", {99, 0x1800}, zone1,
            HotkeyConflict::systemReserved(QStringLiteral("Switch to Virtual Console 3"))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bindings.assignmentConflict(c.chord, c.receiver), c.expected) << c.name;
}

// A chord another program holds now is a conflict of its own, asked about last.
TEST(HotkeyConflicts, AChordAnotherProgramHoldsIsAskedAboutLast)
{
    UserDefaults defaults{QString()};
    // Declared before the bindings, which receive a pointer to it, so it is destroyed after them.
    SimHotkeyBackend desktop;
    HotkeyBindings bindings(defaults, &desktop);
    // Switches on the question to the desktop; the end of this test shows that nobody is asked
    // without it.
    bindings.setRegistered(true);
    const auto zone1 = HotkeyAction::moveToZone(1);
    const struct
    {
        const char *name;
        Hotkey chord;
        HotkeyAction receiver;
        std::optional<HotkeyConflict> expected;
    } cases[] = {
        {"held by another action", {19, 0x1800}, zone1, HotkeyConflict::bindingCollision(HotkeyAction::moveToZone(2))},
        {"a desktop shortcut", {37, 0x0100}, zone1, HotkeyConflict::systemReserved(QStringLiteral("Lock Screen"))},
        {"the receiver's own chord", {18, 0x1800}, zone1, HotkeyConflict::heldElsewhere()},
        {"unbound", {0, 0x1a00}, zone1, HotkeyConflict::heldElsewhere()},
    };
    for (const auto &c : cases) {
        // Marks every row's chord as held by another program, even those with an earlier conflict.
        // The first two rows thus show that the earlier answer wins, not merely that the later one
        // is missing.
        desktop.setOwnedElsewhere(c.chord);
        EXPECT_EQ(bindings.assignmentConflict(c.chord, c.receiver), c.expected) << c.name;
    }
    // The first two chords are absent from this set because the search ended before it reached the
    // backend. The receiver's own chord is asked about, since owning it in the settings does not
    // mean the desktop granted it.
    EXPECT_EQ(desktop.askedAboutElsewhere(), (std::set<Hotkey>{{18, 0x1800}, {0, 0x1a00}}))
        << "only when nothing else conflicts";

    EXPECT_FALSE(bindings.assignmentConflict({0, 0x1b00}, zone1)) << "a chord nobody holds";
    bindings.setRegistered(false);
    // The same chord was a conflict in the table above and is still marked as held; only the
    // registration has changed.
    EXPECT_FALSE(bindings.assignmentConflict({0, 0x1a00}, zone1)) << "nobody is asked while nothing is registered";
    const HotkeyConflict held = HotkeyConflict::heldElsewhere();
    EXPECT_EQ(held.kind(), HotkeyConflict::Kind::heldElsewhere);
    EXPECT_NE(held, HotkeyConflict::systemReserved(QString()));
}

TEST(HotkeyConflicts, EmptyStoreLeavesOnlyTheDesktopTable)
{
    UserDefaults defaults{QString()};
    HotkeyBindings bindings(defaults);
    // Without this the defaults would be in place, and 18 with 0x1800 would collide with zone 1 in
    // the last check.
    bindings.setAssignments({});
    EXPECT_EQ(bindings.assignmentConflict({118, 0x0800}, HotkeyAction::moveToZone(1)),
        HotkeyConflict::systemReserved(QStringLiteral("Close Window")));
    EXPECT_FALSE(bindings.assignmentConflict({18, 0x1800}, HotkeyAction::moveToZone(2)));
}

TEST(HotkeyConflicts, Messages)
{
    // The other action appears by its title, so a change to the titles shows up here as well.
    EXPECT_EQ(HotkeyConflict::bindingCollision(HotkeyAction::moveToZone(1)).humanDescription(),
        "Already used by \"Move to Zone 1\". Recording will move the shortcut to this action.");
    EXPECT_EQ(HotkeyConflict::systemReserved(QStringLiteral("Lock Screen")).humanDescription(),
        "Conflicts with the desktop's \"Lock Screen\" shortcut. Recording it may shadow or be shadowed by the "
        "system.");
    EXPECT_EQ(HotkeyConflict::heldElsewhere().humanDescription(),
        "Another program holds this shortcut. Recording it keeps it here, but it works only once that program "
        "lets it go.");
}

TEST(SystemHotkeys, NoTwoRowsShareAChordAndTheFirstMatchWins)
{
    // Lookup goes by chord alone, so each chord may appear once. If two rows shared one, the later
    // row could never be found and its name would not come back from name().
    std::set<Hotkey> chords;
    for (const SystemHotkeys::Entry &entry : SystemHotkeys::entries()) {
        EXPECT_FALSE(entry.name.isEmpty());
        EXPECT_TRUE(chords.insert(Hotkey(entry.keyCode, entry.modifiers)).second) << entry.name.toStdString();
        EXPECT_EQ(SystemHotkeys::name({entry.keyCode, entry.modifiers}), entry.name);
    }
    // The desktop's workspace switching uses the default chords of stepping through zones.
    EXPECT_EQ(SystemHotkeys::name({123, 0x1800}), QStringLiteral("Switch to Workspace on the Left"));
    // 0x1900 is the chord above plus the bit 0x0100. The lookup compares modifiers exactly, so the
    // shorter chord does not match.
    EXPECT_FALSE(SystemHotkeys::name({123, 0x1900}));
}
