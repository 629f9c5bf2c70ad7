/*
 * Sends presses, moves and releases to a canvas and checks when they count as a tap, a move or a
 * resize. Undo steps and saves are counted apart: the step is there once the zone has really
 * moved, while the save waits for the release. The expected positions follow from a canvas on
 * which 1000 points span the display's width, so 40 points move a zone by 0.04.
 */
#include "CanvasFixture.h"

#include <QDialog>

using ZoneDrag = CanvasFixture;

namespace {

Layout single(const QRectF &rect)
{
    return EditorFixture::layout(QStringLiteral("L"), {rect});
}

} // namespace

TEST_F(ZoneDrag, ShortMovesAreTapsAndFromFourPointsOnAMove)
{
    const Layout l = single(QRectF(0.25, 0.25, 0.25, 0.25));
    canvasFor({l});
    const QPointF start = at(0.375, 0.3);

    drag(start, {start + QPointF(3, 0)});
    EXPECT_EQ(state->selectedZoneID(), l.zones[0].id);
    EXPECT_TRUE(state->canvasFocused());
    EXPECT_TRUE(canvas->hasFocus());
    EXPECT_EQ(state->history().undoCount(), 0);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(layouts()[0].zones[0].rect, l.zones[0].rect);

    canvas->clearFocus();
    // Spelled out instead of using drag(), so that the counts can be read while the button is
    // still down.
    press(start);
    moveTo(start + QPointF(4, 0));
    moveTo(start + QPointF(40, 0));
    EXPECT_EQ(saves, 0); // nothing reaches the disk while the pointer moves
    EXPECT_EQ(state->history().undoCount(), 1);
    release(start + QPointF(40, 0));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(state->history().undoCount(), 1);
    EXPECT_NEAR(layouts()[0].zones[0].rect.x(), 0.29, 1e-9);
    EXPECT_FALSE(canvas->hasFocus()); // a move selects but does not focus
}

TEST_F(ZoneDrag, EdgesSnapWithinTheThresholdOfTheDisplay)
{
    const Layout l = single(QRectF(0.25, 0.25, 0.25, 0.25));
    canvasFor({l});
    const QPointF start = at(0.375, 0.3);
    // 0.25 − 0.231 leaves 0.019, just too far to snap; one point more leaves 0.018 and the edge
    // goes to 0.
    drag(start, {start + QPointF(-231, 0)}); // left edge 0.019 from the display's edge
    EXPECT_NEAR(layouts()[0].zones[0].rect.x(), 0.019, 1e-9);
    // Puts the zone back at 0.25, so that the second drag starts from the same place.
    state->performUndo();
    drag(start, {start + QPointF(-232, 0)}); // 0.018: snaps flush
    EXPECT_EQ(layouts()[0].zones[0].rect.x(), 0.0);
}

TEST_F(ZoneDrag, ADragOutAndBackIsOneSaveAndEndsAsATap)
{
    const Layout l = single(QRectF(0.25, 0.25, 0.25, 0.25));
    canvasFor({l});
    const QPointF start = at(0.375, 0.3);
    // The first move is a real one and gives 0.27. The second ends 2 points from the start, too
    // near to count as a move, so the zone stays there and the release is taken as a tap.
    drag(start, {start + QPointF(20, 0), start + QPointF(2, 0)});
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(state->history().undoCount(), 1);
    EXPECT_NEAR(layouts()[0].zones[0].rect.x(), 0.27, 1e-9); // where the last real move put it
    EXPECT_EQ(state->selectedZoneID(), l.zones[0].id);
    EXPECT_TRUE(canvas->hasFocus());
}

TEST_F(ZoneDrag, TheSelectedZoneMovesByItsBodyAndResizesByItsHandles)
{
    const Layout l = single(QRectF(0.25, 0.25, 0.25, 0.25));
    canvasFor({l});
    state->setSelectedZoneID(l.zones[0].id);
    // The handles take only their small squares: the body around them still moves the zone.
    drag(at(0.26, 0.26), {at(0.26, 0.26) + QPointF(100, 0)});
    EXPECT_EQ(layouts()[0].zones[0].rect, QRectF(0.35, 0.25, 0.25, 0.25));
    EXPECT_EQ(saves, 1);
    // The bottom-trailing handle, grabbed just outside the tile.
    drag(at(0.6, 0.5) + QPointF(5, 5), {at(0.6, 0.5) + QPointF(105, 5)});
    EXPECT_NEAR(layouts()[0].zones[0].rect.width(), 0.35, 1e-9);
    EXPECT_NEAR(layouts()[0].zones[0].rect.x(), 0.35, 1e-9);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(state->history().undoCount(), 2);
}

TEST_F(ZoneDrag, InterruptionsEndTheSessionAndTheNextDragStartsAfresh)
{
    const Layout l = single(QRectF(0.25, 0.25, 0.25, 0.25));
    const std::function<void(ZoneDrag &)> interruptions[] = {
        [](ZoneDrag &t) {
            QDialog dialog(t.window.get());
            dialog.setModal(true);
            dialog.show();
            QApplication::processEvents();
            dialog.hide();
        },
        [](ZoneDrag &t) {
            t.canvas->hide();
            t.canvas->show();
        },
        [](ZoneDrag &t) { t.state->performUndo(); },
    };
    int which = 0;
    for (const auto &interrupt : interruptions) {
        SCOPED_TRACE(which++);
        canvasFor({l});
        const QPointF start = at(0.375, 0.3);
        press(start);
        moveTo(start + QPointF(50, 0));
        interrupt(*this);
        EXPECT_FALSE(state->isDragging());
        // Read and not assumed, because undo puts the zone back at its start while the other
        // interruptions need not.
        const QRectF afterInterruption = layouts()[0].zones[0].rect;
        moveTo(start + QPointF(90, 0)); // the lost release's motion does nothing
        EXPECT_EQ(layouts()[0].zones[0].rect, afterInterruption);
        release(start + QPointF(90, 0));

        // The undo count also depends on the interruption, so the next drag is measured against
        // it.
        const qsizetype undos = state->history().undoCount();
        saves = 0;
        // Grabs the zone wherever the interruption left it. The result must be exactly 0.03
        // further on, with nothing carried over from the broken-off drag.
        const QPointF from = at(afterInterruption.center().x(), 0.3);
        drag(from, {from + QPointF(30, 0)});
        EXPECT_EQ(state->history().undoCount(), undos + 1);
        EXPECT_EQ(saves, 1);
        EXPECT_NEAR(layouts()[0].zones[0].rect.x(), afterInterruption.x() + 0.03, 1e-9);
    }
}
