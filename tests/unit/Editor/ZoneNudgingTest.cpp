#include "EditorFixture.h"

#include "Editor/ZoneNudging.h"

#include <QCoreApplication>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

TEST(ZoneNudging, StepsAreOnePointOfTheReferenceDisplayTimesTheModifiers)
{
    struct Case
    {
        ArrowDirection direction;
        double length;
        std::optional<int> grid;
        ZoneNudging::Modifiers modifiers;
        double expected;
    } cases[] = {
        {ArrowDirection::right, 1440, std::nullopt, {}, 1.0 / 1440},
        {ArrowDirection::right, 1440, std::nullopt, {.shift = true}, 5.0 / 1440},
        {ArrowDirection::right, 1440, std::nullopt, {.ctrl = true}, 10.0 / 1440},
        {ArrowDirection::right, 1440, std::nullopt, {.shift = true, .ctrl = true}, 50.0 / 1440},
        {ArrowDirection::left, 1440, std::nullopt, {}, -1.0 / 1440},
        {ArrowDirection::up, 0, std::nullopt, {}, -0.005}, // no usable reference size
        {ArrowDirection::down, 900, 12, {}, 1.0 / 12}, // with the grid, at least one cell
        {ArrowDirection::down, 900, 1, {}, 0.5},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(ZoneNudging::step(c.direction, c.length, c.grid, c.modifiers), c.expected, 1e-12) << c.length;
}

TEST(ZoneNudging, NudgesStayOnTheDisplayAndGridRoundingHalvesAwayFromZero)
{
    using ZoneNudging::applyGridSnap;
    using ZoneNudging::nudged;
    const double cell = 1.0 / 12;
    // Moving right from 0.1 by a cell is 2.2 cells: 2/12; again: 3/12.
    QRectF r = applyGridSnap(
        nudged({0.1, 0, 0.2, 1}, ArrowDirection::right, cell, false), false, InspectorAxis::horizontal, 12);
    EXPECT_NEAR(r.x(), 2 * cell, 1e-12);
    r = applyGridSnap(nudged(r, ArrowDirection::right, cell, false), false, InspectorAxis::horizontal, 12);
    EXPECT_NEAR(r.x(), 3 * cell, 1e-12);
    // Alt+Right on width 0.3: 4.6 cells round to 5.
    r = applyGridSnap(nudged({0, 0, 0.3, 1}, ArrowDirection::right, cell, true), true, InspectorAxis::horizontal, 12);
    EXPECT_NEAR(r.width(), 5 * cell, 1e-12);
    // 2.5 cells round to 3; one division means half-display cells.
    EXPECT_NEAR(applyGridSnap({0.625, 0, 0.2, 1}, false, InspectorAxis::horizontal, 4).x(), 0.75, 1e-12);
    EXPECT_NEAR(applyGridSnap({0.3, 0, 0.2, 1}, false, InspectorAxis::horizontal, 1).x(), 0.5, 1e-12);
    // A grid line that would push the zone off the display leaves it flush with the far edge.
    EXPECT_NEAR(applyGridSnap({0.76, 0, 0.2, 1}, false, InspectorAxis::horizontal, 2).x(), 0.8, 1e-12);

    // The edges hold: at the right edge, at the left edge, at the minimum width.
    EXPECT_EQ(nudged({0.8, 0, 0.2, 1}, ArrowDirection::right, 0.01, false), QRectF(0.8, 0, 0.2, 1));
    EXPECT_EQ(nudged({0, 0, 0.2, 1}, ArrowDirection::left, -0.01, false), QRectF(0, 0, 0.2, 1));
    EXPECT_EQ(nudged({0.3, 0, 0.05, 1}, ArrowDirection::left, -0.01, true), QRectF(0.3, 0, 0.05, 1));
    EXPECT_EQ(nudged({0.8, 0, 0.2, 1}, ArrowDirection::right, 0.01, true), QRectF(0.8, 0, 0.2, 1));
    EXPECT_EQ(nudged({0, 0.2, 0.5, 0.3}, ArrowDirection::down, 0.1, true), QRectF(0, 0.2, 0.5, 0.4));
}

using Nudging = EditorFixture;

TEST_F(Nudging, ArrowPressesInQuickSuccessionShareOneUndoStep)
{
    Layout l = layout(QStringLiteral("L"), {QRectF(0.2, 0.2, 0.3, 0.3)});
    LayoutEditorState &s = editor({l});
    const QUuid zoneID = l.zones[0].id;
    EXPECT_FALSE(s.handleArrowKey(ArrowDirection::right, {}, 0)); // nothing selected: ignored
    EXPECT_FALSE(s.handleDeleteKey(0));
    EXPECT_EQ(saves, 0);

    s.setSelectedZoneID(zoneID);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(s.handleArrowKey(ArrowDirection::right, {}, 0));
        scheduler.advance(200ms);
    }
    EXPECT_EQ(s.history().undoCount(), 1);
    // The visible frame is 1440 wide: five presses are five points.
    EXPECT_NEAR(layouts()[0].zones[0].rect.x(), 0.2 + 5.0 / 1440, 1e-12);
    EXPECT_EQ(saves, 0) << "a press in the run saved the library";
    scheduler.advance(400ms); // 0.6 s after the last press
    EXPECT_EQ(saves, 1) << "the run shares one save, made once the presses pause";
    s.handleArrowKey(ArrowDirection::down, Qt::ShiftModifier, 0);
    EXPECT_EQ(s.history().undoCount(), 2);
    EXPECT_NEAR(layouts()[0].zones[0].rect.y(), 0.2 + 5.0 / 870, 1e-12);
}

// Presses are joined by the times the keys were pressed, which a busy program may handle long
// after: a stall while a held key's presses queue up splits no run, and quick handling of presses
// the user made apart joins none.
TEST_F(Nudging, ARunIsToldByWhenTheKeysWerePressedNotWhenTheyWereHandled)
{
    struct Press
    {
        std::optional<std::uint32_t> pressedAt; // the key event's time, ms
        std::chrono::milliseconds handledAfter; // since the press handled before it
    };
    const struct
    {
        const char *name;
        std::vector<Press> presses;
        int undoSteps;
    } cases[] = {
        {"a held key's presses handled after a stall",
            {{1000, 0ms}, {1033, 1200ms}, {1066, 0ms}, {1100, 0ms}, {1133, 900ms}}, 1},
        {"presses apart handled at once", {{1000, 0ms}, {1600, 10ms}, {1610, 10ms}}, 2},
        {"half a second apart exactly is still one run", {{1000, 0ms}, {1500, 0ms}}, 1},
        {"across the wrap of the server's clock", {{0xFFFFFF00u, 0ms}, {0x10u, 900ms}}, 1},
        {"a press stamped before the last starts a run", {{5000, 0ms}, {4000, 10ms}}, 2},
        {"without event times, handling times count", {{std::nullopt, 0ms}, {std::nullopt, 600ms}}, 2},
        {"after a press without a time, handling time counts", {{std::nullopt, 0ms}, {1000, 100ms}}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Layout l = layout(QStringLiteral("L"), {QRectF(0.2, 0.2, 0.3, 0.3)});
        LayoutEditorState &s = editor({l});
        s.setSelectedZoneID(l.zones[0].id);
        for (const Press &press : c.presses) {
            scheduler.advance(press.handledAfter);
            ASSERT_TRUE(s.handleArrowKey(ArrowDirection::right, {}, 0, press.pressedAt));
        }
        EXPECT_EQ(s.history().undoCount(), c.undoSteps);
        EXPECT_NEAR(layouts()[0].zones[0].rect.x(), 0.2 + double(c.presses.size()) / 1440, 1e-12);
    }
}

// A run of nudges is saved once; whatever ends it before the pause (the page going away, the
// program quitting, another edit's save) leaves the file holding the last nudge.
TEST_F(Nudging, ARunOfNudgesIsSavedOnceAndNothingOfItIsLost)
{
    const QString path = dir.filePath(QStringLiteral("library.json"));
    const auto stored = [&] {
        LayoutStore reread(path);
        return reread.layouts().value(0).zones.value(0).rect;
    };
    const struct
    {
        const char *name;
        std::function<void(EditorFixture &)> end;
        int saves;
    } cases[] = {
        {"the presses pause", [](EditorFixture &f) { f.scheduler.advance(LayoutEditorState::saveDelay); }, 1},
        {"the page goes away", [](EditorFixture &f) { f.state.reset(); }, 1},
        {"the program quits",
            [](EditorFixture &) {
                QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
            },
            1},
        {"another edit saves", [](EditorFixture &f) { f.state->addZone(0); }, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Layout l = layout(QStringLiteral("L"), {QRectF(0.2, 0.2, 0.3, 0.3)});
        LayoutEditorState &s = editor({l});
        s.setSelectedZoneID(l.zones[0].id);
        // A held key's pace: one press every 33 ms.
        for (int i = 0; i < 30; ++i) {
            ASSERT_TRUE(s.handleArrowKey(ArrowDirection::right, {}, 0));
            scheduler.advance(33ms);
        }
        const QRectF nudged = layouts()[0].zones[0].rect;
        EXPECT_NEAR(nudged.x(), 0.2 + 30.0 / 1440, 1e-12);
        EXPECT_EQ(saves, 0) << "a press in the run saved the library";
        c.end(*this);
        EXPECT_EQ(saves, c.saves);
        EXPECT_EQ(stored(), nudged);
        scheduler.advance(LayoutEditorState::saveDelay);
        EXPECT_EQ(saves, c.saves) << "a save was left over";
    }
}

TEST_F(Nudging, UndoEndsTheBurst)
{
    Layout l = layout(QStringLiteral("L"), {QRectF(0.2, 0.2, 0.3, 0.3)});
    LayoutEditorState &s = editor({l});
    s.setSelectedZoneID(l.zones[0].id);
    s.handleArrowKey(ArrowDirection::right, Qt::ControlModifier, 0);
    scheduler.advance(100ms);
    s.performUndo();
    ASSERT_TRUE(s.canRedo());
    scheduler.advance(100ms);
    s.handleArrowKey(ArrowDirection::left, {}, 0);
    // The new nudge is an undo step of its own and the undone one cannot come back over it.
    EXPECT_EQ(s.history().undoCount(), 1);
    EXPECT_FALSE(s.canRedo());
    s.performUndo();
    EXPECT_EQ(layouts()[0].zones[0].rect, QRectF(0.2, 0.2, 0.3, 0.3));
}

TEST_F(Nudging, DeleteRemovesTheSelectedZoneAsOneUndoStep)
{
    Layout l = layout(QStringLiteral("L"), {QRectF(0, 0, 0.5, 1), QRectF(0.5, 0, 0.5, 1)});
    LayoutEditorState &s = editor({l});
    s.setSelectedZoneID(l.zones[0].id);
    EXPECT_TRUE(s.handleDeleteKey(0));
    EXPECT_EQ(layouts()[0].zones.size(), 1);
    EXPECT_FALSE(s.selectedZoneID());
    EXPECT_EQ(saves, 1);
    // With a stale layout index the key is still handled, and nothing is removed.
    s.setSelectedZoneID(l.zones[1].id);
    EXPECT_TRUE(s.handleDeleteKey(4));
    EXPECT_EQ(layouts()[0].zones.size(), 1);
    s.performUndo();
    EXPECT_EQ(layouts()[0].zones.size(), 2);
}

TEST_F(Nudging, TheReferenceDisplayIsTheBoundScreenElseTheFirstElseAnAssumedOne)
{
    const Layout a = layout(QStringLiteral("A"));
    LayoutEditorState &s = editor({a});
    EXPECT_EQ(s.visibleFrameForInspector(0).size, QSizeF(1440, 870));
    EXPECT_EQ(s.visibleFrameForInspector(0).label, QStringLiteral("primary display"));
    store->bind(uuidOfFirstScreen(), a.id);
    EXPECT_EQ(s.visibleFrameForInspector(0).label, QStringLiteral("Studio"));
    sim.clearScreens();
    displays->refresh();
    EXPECT_EQ(s.visibleFrameForInspector(0).size, QSizeF(1920, 1080));
}
