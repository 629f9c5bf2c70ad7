/*
 * Exercises the commands of a zone's context menu, first by calling the editor state directly and
 * then through the menu on a real canvas. The direct tests check what each command does to the
 * rectangle, name, selection, undo count and save count. The last one sends context menu events by
 * mouse and by keyboard and triggers the menu's actions. Throughout, a command works on the zone
 * it is given, which need not be the selected one.
 */
#include "EditorFixture.h"

#include "Editor/LayoutCanvas.h"
#include "Editor/ZoneContextMenu.h"
#include "Editor/ZonePresets.h"
#include "support/UiCheck.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>

using ZoneMenu = EditorFixture;

TEST_F(ZoneMenu, PresetsSetTheRectangleExactlyAsOneStepEachTime)
{
    Layout l = layout(QStringLiteral("L"), {QRectF(0.013, 0.27, 0.31, 0.4), QRectF(0.5, 0.5, 0.5, 0.5)});
    l.zones[0].name = QStringLiteral("Editor");
    LayoutEditorState &s = editor({l});
    s.setSnapToGrid(true);
    // A grid of 7 has lines at multiples of 1/7, and 0.25 lies between 0.142 and 0.285. A preset
    // that went through snapping would miss its exact rectangle.
    s.setGridDivisions(7); // 0.25 is on no line of this grid
    s.setSelectedZoneID(l.zones[1].id);
    int steps = 0;
    for (const ZonePresets::Preset &preset : ZonePresets::all()) {
        SCOPED_TRACE(preset.label);
        // Applied to the first zone while the second is selected; the check after the loop shows
        // that the selection stayed there.
        s.applyZonePreset(0, l.zones[0].id, preset.rect);
        EXPECT_EQ(layouts()[0].zones[0].rect, preset.rect);
        EXPECT_EQ(s.history().undoCount(), ++steps);
        EXPECT_EQ(saves, steps);
    }
    EXPECT_EQ(layouts()[0].zones[0].rect, QRectF(0.25, 0.25, 0.5, 0.5)); // "Centered 50%" is last
    EXPECT_EQ(layouts()[0].zones[0].name, QStringLiteral("Editor"));
    EXPECT_EQ(s.selectedZoneID(), l.zones[1].id);
    // The rectangle it already has: still one step and one save.
    s.applyZonePreset(0, l.zones[0].id, QRectF(0.25, 0.25, 0.5, 0.5));
    EXPECT_EQ(s.history().undoCount(), steps + 1);
    EXPECT_EQ(saves, steps + 1);
}

// A copy moves by 0.04 each way, but no further than the display allows, which is 1 minus its
// size. In the third case x would be 0.62 and stops at 1 − 0.4 = 0.6, while a full-height zone
// can't move down at all. The size never changes.
TEST_F(ZoneMenu, DuplicatesOffsetWithinTheDisplayAndAppendCopyToTheName)
{
    struct Case
    {
        QRectF source;
        QRectF expected;
    } cases[] = {
        {{0.1, 0.1, 0.3, 0.3}, {0.14, 0.14, 0.3, 0.3}},
        {{0.6, 0.7, 0.4, 0.3}, {0.6, 0.7, 0.4, 0.3}}, // both offsets pushed back by the edges
        {{0.58, 0, 0.4, 1}, {0.6, 0, 0.4, 1}},
    };
    for (const Case &c : cases) {
        Layout l = layout(QStringLiteral("L"), {c.source});
        LayoutEditorState &s = editor({l});
        s.duplicateZone(l.zones[0], 0);
        ASSERT_EQ(layouts()[0].zones.size(), 2);
        const QRectF r = layouts()[0].zones[1].rect;
        // The position comes out of floating-point sums and gets a tolerance; the size is only
        // copied and must match exactly.
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-12);
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-12);
        EXPECT_EQ(r.size(), c.expected.size());
        // An unnamed zone gives an unnamed copy, not one called "Copy".
        EXPECT_EQ(layouts()[0].zones[1].name, std::nullopt);
        EXPECT_NE(layouts()[0].zones[1].id, l.zones[0].id);
        EXPECT_EQ(s.selectedZoneID(), layouts()[0].zones[1].id);
        EXPECT_EQ(s.history().undoCount(), 1);
        EXPECT_EQ(saves, 1);
    }

    Layout named = layout(QStringLiteral("L"), {QRectF(0, 0, 0.5, 0.5)});
    named.zones[0].name = QStringLiteral("Editor");
    LayoutEditorState &s = editor({named});
    s.duplicateZone(layouts()[0].zones[0], 0);
    // Duplicates the copy just made, which was appended as the second zone, so the suffix is added
    // again.
    s.duplicateZone(layouts()[0].zones[1], 0);
    EXPECT_EQ(layouts()[0].zones[1].name, QStringLiteral("Editor Copy"));
    EXPECT_EQ(layouts()[0].zones[2].name, QStringLiteral("Editor Copy Copy"));
    s.duplicateZone(layouts()[0].zones[0], 1); // no such layout
    EXPECT_EQ(layouts()[0].zones.size(), 3);
}

TEST_F(ZoneMenu, DeleteKeepsAnotherSelectionAndRenameOpensWithTheName)
{
    Layout l = layout(QStringLiteral("L"), {QRectF(0, 0, 0.5, 1), QRectF(0.5, 0, 0.5, 1), QRectF(0, 0, 1, 1)});
    l.zones[1].name = QStringLiteral("Chat");
    LayoutEditorState &s = editor({l});
    // Selects the last zone. Deleting the first one moves it from index 2 to index 1, and the
    // selection survives because it is held by id.
    s.setSelectedZoneID(l.zones[2].id);
    s.deleteZone(l.zones[0].id, 0);
    EXPECT_EQ(layouts()[0].zones.size(), 2);
    EXPECT_EQ(s.selectedZoneID(), l.zones[2].id);
    s.deleteZone(l.zones[2].id, 0);
    EXPECT_FALSE(s.selectedZoneID());
    EXPECT_EQ(s.history().undoCount(), 2);
    EXPECT_EQ(saves, 2);

    // Leaves text in the draft, so that starting to rename an unnamed zone has to clear it and
    // can't just leave it alone.
    s.setRenameDraft(QStringLiteral("left over"));
    s.startRenamingZone(l.zones[0], 0); // no name
    EXPECT_EQ(s.renameDraft(), QString());
    EXPECT_EQ(s.zoneRenameTarget(), (LayoutEditorState::ZoneRenameTarget{0, l.zones[0].id}));
    s.startRenamingZone(l.zones[1], 0);
    EXPECT_EQ(s.renameDraft(), QStringLiteral("Chat"));
    // Opening a rename is no edit: both counts are still those of the two deletions.
    EXPECT_EQ(s.history().undoCount(), 2);
    EXPECT_EQ(saves, 2);
}

TEST_F(ZoneMenu, ASecondaryClickOnATileOpensItsMenuAndEndsTheDrag)
{
    UiCheck::pinFont();
    Layout l = layout(QStringLiteral("L"), {QRectF(0, 0, 0.5, 1), QRectF(0.5, 0, 0.5, 1)});
    LayoutEditorState &s = editor({l});
    LayoutCanvas canvas(s);
    canvas.resize(800, 500);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    const QPointF onSecond = canvas.zoneFrame(l.zones[1]).center();
    // Starts a drag on the first zone and selects it, so that the click on the second has both a
    // drag to end and a selection to move.
    s.beginZoneDrag(
        0, l.zones[0].id, LayoutEditorState::DragKind::move, Corner(Corner::topLeading), canvas.canvasRect());
    s.setSelectedZoneID(l.zones[0].id);
    QContextMenuEvent click(QContextMenuEvent::Mouse, onSecond.toPoint(), canvas.mapToGlobal(onSecond.toPoint()));
    QApplication::sendEvent(&canvas, &click);
    auto *menu = canvas.findChild<ZoneContextMenu *>();
    ASSERT_TRUE(menu);
    EXPECT_FALSE(s.isDragging());
    EXPECT_EQ(s.selectedZoneID(), l.zones[1].id) << "the zone whose menu opened is the one selected";

    QStringList items;
    for (QAction *a : menu->actions())
        items.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items,
        (QStringList{QStringLiteral("Edit Name…"), QStringLiteral("-"), QStringLiteral("Resize to"),
            QStringLiteral("Duplicate Zone"), QStringLiteral("-"), QStringLiteral("Delete")}));
    QStringList presets;
    for (QAction *a : menu->resizeMenu()->actions())
        presets.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(presets,
        (QStringList{QStringLiteral("Fill entire display"), QStringLiteral("Left Half"), QStringLiteral("Right Half"),
            QStringLiteral("Top Half"), QStringLiteral("Bottom Half"), QStringLiteral("-"),
            QStringLiteral("Top-left quarter"), QStringLiteral("Top-right quarter"),
            QStringLiteral("Bottom-left quarter"), QStringLiteral("Bottom-right quarter"), QStringLiteral("-"),
            QStringLiteral("Centered 50%")}));

    // Its commands act on the tile it was opened on, not on the selection.
    s.setSelectedZoneID(l.zones[0].id);
    menu->resizeMenu()->actions().first()->trigger();
    EXPECT_EQ(layouts()[0].zones[1].rect, QRectF(0, 0, 1, 1));
    EXPECT_EQ(layouts()[0].zones[0].rect, QRectF(0, 0, 0.5, 1));
    menu->close();

    // The Menu key opens the selected zone's menu.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The null position names no tile, so the target has to come from the selection, which is the
    // first zone. Deleting it leaves the second.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), canvas.mapToGlobal(QPoint()));
    QApplication::sendEvent(&canvas, &key);
    ASSERT_TRUE(canvas.findChild<ZoneContextMenu *>());
    canvas.findChild<ZoneContextMenu *>()->actions().last()->trigger(); // Delete
    EXPECT_EQ(layouts()[0].zones.size(), 1);
    EXPECT_EQ(layouts()[0].zones[0].id, l.zones[1].id);
    canvas.findChild<ZoneContextMenu *>()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A click beside every tile opens nothing.
    QContextMenuEvent away(QContextMenuEvent::Mouse, QPoint(2, 2), canvas.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&canvas, &away);
    // Clears away closed menus before counting, so that any menu found was opened by this click.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(canvas.findChildren<ZoneContextMenu *>().size(), 0);
}
