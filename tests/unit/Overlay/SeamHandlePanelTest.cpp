/*
 * Checks the handle that drags a seam, from its window flags and cursor through its mouse signals
 * to the pixels it paints. The fixture builds a panel on simulated floating panels and writes the
 * three drag signals into one list, so a test sends mouse input and then compares the order of the
 * calls. Two ways of working are covered: with a compositor the panel is see-through and takes the
 * mouse itself; without one a separate pointer area takes it and the panel shows only during a
 * drag.
 */
#include "Overlay/SeamHandlePanel.h"
#include "Overlay/SeamHandleView.h"
#include "Platform/Sim/FakeScheduler.h"
#include "Platform/Sim/SimFloatingPanels.h"
#include "support/UiCheck.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

const QColor accent(0, 122, 255);

// A shown panel with what it depends on. The simulated panels and the scheduler are declared
// before the panel because it is built on references to them: members are destroyed in reverse
// order, so the panel goes first.
struct Handle
{
    SimFloatingPanels panels;
    FakeScheduler scheduler;
    std::unique_ptr<SeamHandlePanel> panel;
    QStringList calls;

    explicit Handle(ZoneSeams::Axis axis, const QRect &frame = QRect(100, 6, 14, 300), bool compositor = true)
    {
        // Set before the panel is built, so that the panel starts out in the mode under test.
        panels.setCompositorRunning(compositor);
        panel = std::make_unique<SeamHandlePanel>(
            panels, scheduler, QStringLiteral("v|A|B"), SeamHandle::Look{axis, accent, 0.85});
        // One shared list rather than three counters: it keeps the order between the signals, so
        // an end before a begin would show.
        QObject::connect(panel.get(), &SeamHandle::dragBegan, [this] { calls << QStringLiteral("began"); });
        QObject::connect(panel.get(), &SeamHandle::dragMoved, [this] { calls << QStringLiteral("moved"); });
        QObject::connect(panel.get(), &SeamHandle::dragEnded, [this] { calls << QStringLiteral("ended"); });
        panel->setFrame(frame);
        panel->show();
    }

    // Paints the view alone onto a clear image, so the alpha of a pixel tells whether the view
    // drew there.
    QImage pixels()
    {
        QImage image(panel->frame().size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        panel->view().render(&image);
        return image;
    }
};

} // namespace

TEST(SeamHandlePanel, TakesTheMouseButNeverTheFocusAndStacksWithTheHandles)
{
    Handle h(ZoneSeams::Axis::vertical);
    const FloatingPanel &window = h.panel->panel();
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::X11BypassWindowManagerHint));
    // Asserted, not just expected: the next line dereferences the native window to look up its
    // options.
    ASSERT_NE(window.windowHandle(), nullptr);
    const FloatingPanels::Options *options = h.panels.options(*window.windowHandle());
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->level, FloatingPanels::Level::SeamHandles);
    EXPECT_FALSE(options->clickThrough);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Paneloom Seam Handle"));
    EXPECT_EQ(h.panel->seamID(), QStringLiteral("v|A|B"));
    EXPECT_EQ(h.panel->frame(), QRect(100, 6, 14, 300));
    EXPECT_EQ(h.panel->view().geometry(), QRect(0, 0, 14, 300)) << "the view fills the panel";
    EXPECT_FALSE(h.panel->view().accessibleName().isEmpty());
}

// The cursor points across the seam: a vertical seam moves left and right, so it takes the
// horizontal resize cursor, and the other way round.
TEST(SeamHandlePanel, ShowsTheResizeCursorOfItsAxis)
{
    Handle vertical(ZoneSeams::Axis::vertical);
    EXPECT_EQ(vertical.panel->view().cursor().shape(), Qt::SizeHorCursor);
    Handle horizontal(ZoneSeams::Axis::horizontal, QRect(6, 100, 300, 14));
    EXPECT_EQ(horizontal.panel->view().cursor().shape(), Qt::SizeVerCursor);
    // A seam that turned around between two refreshes takes the other cursor.
    horizontal.panel->setLook({ZoneSeams::Axis::vertical, accent, 0.5});
    EXPECT_EQ(horizontal.panel->view().cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(horizontal.panel->look(), (SeamHandle::Look{ZoneSeams::Axis::vertical, accent, 0.5}));
}

TEST(SeamHandlePanel, TurnsPressDragAndReleaseIntoSignalsAndIgnoresStrayEvents)
{
    Handle h(ZoneSeams::Axis::vertical);
    SeamHandleView &view = h.panel->view();
    // Moves and releases without a press before them, and other buttons, start nothing.
    QTest::mouseMove(&view, QPoint(7, 50));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(7, 50));
    QTest::mousePress(&view, Qt::RightButton, {}, QPoint(7, 50));
    QTest::mouseRelease(&view, Qt::RightButton, {}, QPoint(7, 50));
    EXPECT_TRUE(h.calls.isEmpty());

    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(7, 50));
    EXPECT_TRUE(view.isDragging());
    // Built by hand so that the event says the left button is held during the move: no button
    // changed, but the left one is down. The point at x 40 lies outside the 14 wide view, as in a
    // real drag that leaves the handle.
    QMouseEvent drag(QEvent::MouseMove, QPointF(40, 50), view.mapToGlobal(QPointF(40, 50)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drag);
    // The same position a second time still has to give its own "moved"; equal moves are not
    // merged.
    QApplication::sendEvent(&view, &drag);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(240, 50));
    EXPECT_FALSE(view.isDragging());
    EXPECT_EQ(h.calls, (QStringList{"began", "moved", "moved", "ended"}));
}

TEST(SeamHandlePanel, DrawsNothingUntilPressedThenAPillAlongTheSeam)
{
    Handle h(ZoneSeams::Axis::vertical, QRect(100, 6, 14, 120));
    EXPECT_TRUE(h.panel->panel().isTranslucent());
    const QImage idle = h.pixels();
    // Rows are sampled seven apart to keep the loop short, while the columns are checked one by
    // one, so a thin vertical line could not slip through.
    for (int y = 0; y < idle.height(); y += 7)
        for (int x = 0; x < idle.width(); ++x)
            ASSERT_EQ(qAlpha(idle.pixel(x, y)), 0) << "visible at " << x << "," << y;

    QTest::mousePress(&h.panel->view(), Qt::LeftButton, {}, QPoint(7, 60));
    const QImage held = h.pixels();
    // 6 wide, centred, 4 short of each end.
    EXPECT_GT(qAlpha(held.pixel(7, 60)), 200);
    // In a handle 14 wide the pill runs from x 4 to 10, and in 120 of height from y 4 to 116. So x
    // 2 and 12 lie beside it, y 1 and 118 beyond its ends.
    EXPECT_EQ(qAlpha(held.pixel(2, 60)), 0);
    EXPECT_EQ(qAlpha(held.pixel(12, 60)), 0);
    EXPECT_EQ(qAlpha(held.pixel(7, 1)), 0);
    EXPECT_EQ(qAlpha(held.pixel(7, 118)), 0);
    const QColor centre = QColor::fromRgba(held.pixel(7, 60));
    // The accent has no red and full blue. The margin of 100 leaves room for blending and still
    // rules out a grey pill.
    EXPECT_GT(centre.blue(), centre.red() + 100) << "the accent";

    QTest::mouseRelease(&h.panel->view(), Qt::LeftButton, {}, QPoint(7, 60));
    EXPECT_EQ(qAlpha(h.pixels().pixel(7, 60)), 0) << "the pill goes at the release";

    // QImage::save does not create folders, so the folder has to exist first.
    QDir().mkpath(UiCheck::shotsFolder());
    QImage shot(QSize(60, 140), QImage::Format_ARGB32_Premultiplied);
    shot.fill(QColor(90, 90, 90));
    QPainter painter(&shot);
    // Centres the 14 x 120 handle in the 60 x 140 picture: 23 + 14 + 23 and 10 + 120 + 10.
    painter.drawImage(QPoint(23, 10), held);
    painter.end();
    shot.scaled(shot.size() * 3).save(UiCheck::shotsFolder() + QStringLiteral("/seam-handle-held-translucent.png"));
}

TEST(SeamHandlePanel, PillStaysWithinTinyHandles)
{
    struct Case
    {
        ZoneSeams::Axis axis;
        QRectF bounds;
        QRectF pill;
    };
    // The pill is 6 thick, or as thick as the handle if that is less, and 8 shorter than the
    // handle but not below 0. For 14 x 100 that gives x (14 - 6) / 2 = 4 and length 100 - 8 = 92;
    // for a length of 5 the -3 becomes 0.
    const Case cases[] = {
        {ZoneSeams::Axis::vertical, {0, 0, 14, 100}, {4, 4, 6, 92}},
        {ZoneSeams::Axis::horizontal, {0, 0, 100, 14}, {4, 4, 92, 6}},
        // Shorter than 8: a pill of no length, not a negative one.
        {ZoneSeams::Axis::vertical, {0, 0, 14, 5}, {4, 4, 6, 0}},
        // Thinner than the pill: as thin as the handle.
        {ZoneSeams::Axis::horizontal, {0, 0, 50, 4}, {4, 0, 42, 4}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SeamHandleView::pillRect(c.axis, c.bounds), c.pill) << c.bounds.width() << "x" << c.bounds.height();
}

// Without a compositor a window takes the pointer only where it draws, and draws opaque: at rest
// nothing of the handle is drawn and a pointer area over its place takes the cursor and the
// press; the drag shows the pill alone.
TEST(SeamHandlePanel, WithoutACompositorDrawsNothingAtRestYetTakesTheDragThroughItsPointerArea)
{
    UiCheck::pinFont();
    Handle h(ZoneSeams::Axis::vertical, QRect(100, 6, 14, 200), false);
    EXPECT_FALSE(h.panel->panel().isTranslucent());
    // Asserted because the next line takes the first area of the list. The reference is then used
    // to the end of the test, so the same area has to live through the drag and both compositor
    // changes.
    ASSERT_EQ(h.panels.pointerAreas().size(), 1);
    SimPointerArea &area = *h.panels.pointerAreas().first();
    EXPECT_FALSE(h.panel->panel().isVisible()) << "drawn at rest";
    EXPECT_TRUE(area.isVisible());
    EXPECT_EQ(area.geometry(), QRect(100, 6, 14, 200));
    EXPECT_EQ(area.cursor(), Qt::SizeHorCursor);
    EXPECT_EQ(area.level(), FloatingPanels::Level::SeamHandles);

    area.press(Qt::RightButton);
    area.release(Qt::RightButton);
    EXPECT_TRUE(h.calls.isEmpty()) << "only the left button drags";

    area.press();
    EXPECT_EQ(h.calls, QStringList{"began"});
    ASSERT_TRUE(h.panel->panel().isVisible()) << "the pill shows while dragging";
    // The mask is in the panel's own coordinates, so the points below count from its top left
    // corner, not from the screen's.
    const QRegion shape = h.panel->panel().mask();
    EXPECT_TRUE(shape.contains(QPoint(7, 60)));
    // Two opposite corners, a point on either side of the pill and one above its upper end.
    for (const QPoint outside : {QPoint(0, 0), QPoint(2, 60), QPoint(12, 60), QPoint(7, 1), QPoint(13, 199)})
        EXPECT_FALSE(shape.contains(outside)) << outside.x() << "," << outside.y();
    {
        // As the screen shows it between two windows: the pill alone, cut to its shape.
        QImage held(h.panel->frame().size(), QImage::Format_ARGB32_Premultiplied);
        held.fill(Qt::black);
        h.panel->view().render(&held);
        QImage shot(QSize(60, 220), QImage::Format_ARGB32_Premultiplied);
        shot.fill(QColor(0xF6, 0xF6, 0xF6));
        QPainter painter(&shot);
        // The darker half ends at x 30, which is the middle of the handle (23 + 7), so the pill is
        // seen lying over the border between two windows.
        painter.fillRect(QRect(0, 0, 30, 220), QColor(0xD8, 0xD8, 0xDC));
        // Cuts away the black that the image was filled with; without the clip the whole handle
        // would appear as a black bar.
        painter.setClipRegion(shape.translated(23, 10));
        painter.drawImage(QPoint(23, 10), held);
        painter.end();
        QDir().mkpath(UiCheck::shotsFolder());
        shot.scaled(shot.size() * 3).save(UiCheck::shotsFolder() + QStringLiteral("/seam-handle-held-opaque.png"));
    }

    // The handle follows the seam during the drag; so does its area.
    h.panel->setFrame(QRect(160, 6, 14, 200));
    EXPECT_EQ(area.geometry(), QRect(160, 6, 14, 200));
    area.move();
    area.release();
    EXPECT_EQ(h.calls, (QStringList{"began", "moved", "ended"}));
    EXPECT_FALSE(h.panel->panel().isVisible()) << "the pill goes at the release";
    EXPECT_TRUE(area.isVisible());

    // A compositor that starts makes the panel itself see-through and the taker of the mouse.
    h.panels.setCompositorRunning(true);
    // The switch takes effect on the living panel: the two trade places without another call to
    // show().
    EXPECT_TRUE(h.panel->panel().isTranslucent());
    EXPECT_TRUE(h.panel->panel().isVisible());
    EXPECT_FALSE(area.isVisible());
    EXPECT_EQ(qAlpha(h.pixels().pixel(3, 100)), 0);
    h.panels.setCompositorRunning(false);
    EXPECT_FALSE(h.panel->panel().isVisible());
    EXPECT_TRUE(area.isVisible());
}
