/*
 * Checks the palette that opens at the pointer and reports the picked zone, from its placement to
 * its handling of the keyboard. Two static functions, for the origin and for the digit keys, are
 * tested with tables; the rest runs a controller on a simulated desktop with a fake clock. Closing
 * has two stages: the controller counts as closed at once, while the old panel lives on until its
 * fade and its deferred deletion are through. Tests that look at the panel's end, or go on to
 * another round, call settle() in between.
 */
#include "Overlay/SnapPaletteController.h"

#include "Overlay/SnapPalettePanel.h"
#include "Platform/Sim/FakeScheduler.h"
#include "Platform/Sim/SimPlatform.h"
#include "support/LogCursor.h"
#include "support/UiCheck.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>

using namespace std::chrono_literals;

namespace {

// Builds a screen with only its two frames filled in; the visible one is what remains beside the
// desktop's own panels.
Screen screen(const QRectF &frame, const QRectF &visible)
{
    Screen s;
    s.frame = frame;
    s.visibleFrame = visible;
    return s;
}

// Three equal columns from left to right, so the digits 1 to 3 pick the rectangles starting at 0,
// 1/3 and 2/3.
Layout thirds()
{
    Layout layout;
    layout.id = QUuid::createUuid();
    layout.name = QStringLiteral("Thirds");
    for (int i = 0; i < 3; ++i)
        layout.zones << Zone{QUuid::createUuid(), QRectF(i / 3.0, 0, 1.0 / 3.0, 1), std::nullopt};
    return layout;
}

// The scheduler and the simulated desktop stand before the controller because it is built on
// references to them and has to be destroyed first. Picks from all showings of one test gather in
// the same list.
struct Palette
{
    FakeScheduler scheduler;
    SimPlatform sim{scheduler};
    // Ctrl+Alt+G stands for the palette's own hot key.
    SnapPaletteController controller{sim.panels(), scheduler, sim.pointer(), sim.windows(), sim.displays(), [](const QKeyEvent &event) {
                                         // The modifiers are compared as a whole, so the same keys
                                         // with Shift added do not count as the hot key.
                                         return event.key() == Qt::Key_G
                                             && event.modifiers() == (Qt::ControlModifier | Qt::AltModifier);
                                     }};
    QList<QRectF> picked;

    // The pointer starts in the middle of the only screen, where the palette has room on all sides
    // and is not pushed back from an edge.
    Palette()
    {
        sim.addScreen(QRectF(0, 0, 1920, 1080));
        sim.pointer().moveTo(QPointF(960, 540));
    }

    // By default it shows three zones, with motion and no target window. Calling it while a
    // palette is open replaces that palette.
    void show(const std::optional<Layout> &layout = thirds(), bool motion = true,
        std::optional<WindowRef> target = std::nullopt)
    {
        controller.show(
            layout, std::nullopt, motion, [this](const QRectF &r) { picked << r; }, target);
    }
    // Lets the closing fade finish and the panel go.
    void settle()
    {
        // The clock has to pass the fade first, since only then is the panel given up for
        // deletion. Deferred deletions normally wait for the event loop, which does not run here,
        // so they are delivered by hand.
        scheduler.advance(200ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST(SnapPaletteController, OriginIsCentredOnThePointerAndKeptInsideTheVisibleFrame)
{
    // Screen space: y up. The first display has a 30-point panel at its top.
    const Screen first = screen(QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1050));
    const Screen second = screen(QRectF(1920, 0, 1280, 1024), QRectF(1920, 0, 1280, 1024));
    // Centring takes off half of this: (960 - 150, 540 - 125) = (810, 415). The result then stays
    // 8 away from the edges of the visible frame, so near the right edge x is 1920 - 8 - 300 =
    // 1612.
    const QSizeF size(300, 250);
    struct Case
    {
        const char *name;
        QPointF point;
        QList<Screen> screens;
        std::optional<Screen> main;
        QPointF origin;
    };
    // A point on no screen is fitted into the main one; with no screen at all nothing limits it,
    // so 5000 - 150 = 4850 stands. For a palette larger than the screen the left and right limits
    // contradict each other, and the right one wins: 192 - 300 = -108.
    const Case cases[] = {
        {"centred", QPointF(960, 540), {first, second}, first, QPointF(810, 415)},
        {"near the right edge", QPointF(1915, 540), {first, second}, first, QPointF(1920 - 8 - 300, 415)},
        {"over the top panel", QPointF(400, 1070), {first, second}, first, QPointF(250, 1050 - 8 - 250)},
        {"in the bottom-left corner", QPointF(2, 2), {first, second}, first, QPointF(8, 8)},
        {"on the second display", QPointF(3190, 10), {first, second}, first, QPointF(3200 - 8 - 300, 8)},
        {"on no display: the main one", QPointF(5000, 540), {first, second}, first, QPointF(1920 - 8 - 300, 415)},
        {"without any display", QPointF(5000, 540), {}, std::nullopt, QPointF(4850, 415)},
        // Larger than the room: the right and top edges stay inside.
        {"too large", QPointF(100, 100), {screen(QRectF(0, 0, 200, 200), QRectF(0, 0, 200, 200))}, std::nullopt,
            QPointF(192 - 300, 192 - 250)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SnapPaletteController::origin(c.point, size, c.screens, c.main), c.origin);
    }
}

TEST(SnapPaletteController, DigitsPickZonesOneToNineWithinTheLayout)
{
    struct Case
    {
        int key;
        qsizetype zones;
        std::optional<int> zone;
    };
    // A digit counts only up to the number of zones, and 0 never does. With twelve zones 9 is
    // still the last one within reach; the other three need a click.
    const Case cases[] = {
        {Qt::Key_1, 3, 1},
        {Qt::Key_3, 3, 3},
        {Qt::Key_4, 3, std::nullopt},
        {Qt::Key_9, 3, std::nullopt},
        {Qt::Key_0, 3, std::nullopt},
        {Qt::Key_9, 12, 9},
        {Qt::Key_1, 0, std::nullopt},
        {Qt::Key_A, 12, std::nullopt},
        {Qt::Key_Exclam, 12, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SnapPaletteController::zoneNumber(c.key, c.zones), c.zone) << c.key << " of " << c.zones;
}

TEST(SnapPaletteController, ADigitPicksAndCloses)
{
    Palette p;
    p.show();
    ASSERT_TRUE(p.controller.isOpen());
    // Kept in a variable because the test goes on sending keys to this panel after the controller
    // has closed it.
    SnapPalettePanel *panel = p.controller.panel();
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Paneloom Snap Palette"));
    EXPECT_EQ(panel->width(), 300);
    // QRect::center() rounds down: columns 810 to 1109 have their middle at 959, one less than the
    // pointer.
    EXPECT_EQ(panel->geometry().center().x(), 960 - 1) << "centred on the pointer";
    const FloatingPanels::Options *options = p.sim.panels().options(*panel->windowHandle());
    ASSERT_TRUE(options);
    EXPECT_EQ(options->level, FloatingPanels::Level::Palette);
    EXPECT_FALSE(options->clickThrough);

    // Beyond the zones: nothing, and it stays.
    QTest::keyClick(panel, Qt::Key_5);
    // 5 is past the third zone. Such a key is swallowed without closing, so a slip of the finger
    // does not cost the user the palette.
    EXPECT_TRUE(p.picked.isEmpty());
    EXPECT_TRUE(p.controller.isOpen());

    QTest::keyClick(panel, Qt::Key_2);
    EXPECT_EQ(p.picked, QList<QRectF>{QRectF(1.0 / 3.0, 0, 1.0 / 3.0, 1)});
    EXPECT_FALSE(p.controller.isOpen());
    // A closing palette picks nothing more.
    QTest::keyClick(panel, Qt::Key_1);
    EXPECT_EQ(p.picked.size(), 1);
    // A QPointer becomes null when its object is deleted, which shows that the panel is really
    // gone and not merely hidden.
    QPointer<SnapPalettePanel> closing(panel);
    p.settle();
    EXPECT_TRUE(closing.isNull());
}

TEST(SnapPaletteController, EscapeLosingTheKeyboardAndANewShowingClose)
{
    Palette p;
    p.show();
    QTest::keyClick(p.controller.panel(), Qt::Key_Escape);
    EXPECT_FALSE(p.controller.isOpen());

    p.show();
    // Sent by hand in place of a window manager taking the activation away. The same event object
    // serves for both panels below.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(p.controller.panel(), &deactivate);
    EXPECT_FALSE(p.controller.isOpen());

    p.show();
    QPointer<SnapPalettePanel> first(p.controller.panel());
    p.sim.pointer().moveTo(QPointF(300, 300));
    // Shown again without closing first: the controller has to put a new panel in place of the
    // open one.
    p.show();
    ASSERT_TRUE(p.controller.isOpen());
    EXPECT_NE(p.controller.panel(), first.data());
    // An odd height puts the centre half a pixel off.
    EXPECT_LE((p.controller.panel()->geometry().center() - QPoint(299, 299)).manhattanLength(), 1)
        << "at the pointer of now";
    // The old one, fading out, loses the keyboard without closing the new one.
    QCoreApplication::sendEvent(first.data(), &deactivate);
    // A deactivation counts only for the current panel. If the old one could still close the
    // palette, each new showing would end as its predecessor lost the keyboard.
    EXPECT_TRUE(p.controller.isOpen());
    EXPECT_TRUE(p.picked.isEmpty());
    p.settle();
    EXPECT_TRUE(first.isNull());
}

TEST(SnapPaletteController, ADeactivationWhileTheDesktopStillSendsItTheKeyboardKeepsItOpen)
{
    Palette p;
    p.show();
    SnapPalettePanel *panel = p.controller.panel();
    ASSERT_TRUE(panel && panel->windowHandle());
    // Makes the simulated desktop report that the keys still go to this panel; the deactivation
    // alone must then not close it.
    p.sim.panels().setKeyboardFocus(panel->windowHandle());
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(panel, &deactivate);
    ASSERT_TRUE(p.controller.isOpen());
    // The keys still reach it.
    QTest::keyClick(panel, Qt::Key_3);
    EXPECT_EQ(p.picked, QList<QRectF>{QRectF(2.0 / 3.0, 0, 1.0 / 3.0, 1)});

    p.show();
    // The counterpart: the same event closes the palette once the desktop sends the keys
    // elsewhere.
    p.sim.panels().setKeyboardFocus(nullptr);
    QCoreApplication::sendEvent(p.controller.panel(), &deactivate);
    EXPECT_FALSE(p.controller.isOpen());
    p.settle();
}

// The palette takes the keys without the focus: the user's window stays active while it is
// open, and every way out lets the keyboard go.
TEST(SnapPaletteController, HoldsTheKeyboardWithoutTheFocusAndLetsItGoOnEveryWayOut)
{
    Palette p;
    p.sim.pointer().start();
    const WindowRef editor = p.sim.addWindow({.pid = 10, .appId = "editor", .frame = QRectF(100, 100, 400, 300)});
    const WindowRef other = p.sim.addWindow({.pid = 11, .appId = "other", .frame = QRectF(1400, 100, 400, 300)}, false);
    p.sim.activate(editor);
    // Each way asks the controller for its panel when it runs, not when the list is built, because
    // every round opens a new one. The click at (1500, 200) is far from the palette in the middle
    // of the screen.
    const auto ways = std::vector<std::pair<const char *, std::function<void()>>>{
        {"a digit", [&] { QTest::keyClick(p.controller.panel(), Qt::Key_1); }},
        {"Escape", [&] { QTest::keyClick(p.controller.panel(), Qt::Key_Escape); }},
        {"its hot key",
            [&] { QTest::keyClick(p.controller.panel(), Qt::Key_G, Qt::ControlModifier | Qt::AltModifier); }},
        {"a click outside",
            [&] {
                p.sim.pointer().moveTo(QPointF(1500, 200));
                p.sim.pointer().press(1);
                p.sim.pointer().release(1);
            }},
        {"another window activated", [&] { p.sim.activate(other); }},
        {"a new palette", [&] { p.show(); }},
        {"closing", [&] { p.controller.close(); }},
    };
    for (const auto &[name, leave] : ways) {
        SCOPED_TRACE(name);
        // Needed in each round, since the round that activates the other window leaves that one
        // active.
        p.sim.activate(editor);
        p.show();
        SnapPalettePanel *panel = p.controller.panel();
        ASSERT_TRUE(panel && panel->windowHandle());
        EXPECT_EQ(p.sim.panels().keyboardGrab(), panel->windowHandle());
        EXPECT_EQ(p.sim.windows().activeWindow(), editor) << "the user's window stays active";
        // A click on the palette is its own.
        p.sim.pointer().moveTo(QPointF(panel->geometry().center()));
        p.sim.pointer().press(1);
        p.sim.pointer().release(1);
        // Asserted so that a palette closed by the click on itself is not mistaken for one closed
        // by the way out under test.
        ASSERT_TRUE(p.controller.isOpen());

        leave();
        // This way ends with a palette open, unlike the others. The keyboard has to have moved to
        // the new panel, which is then closed so that the checks below hold for all rounds.
        if (std::string(name) == "a new palette") {
            EXPECT_EQ(p.sim.panels().keyboardGrab(), p.controller.panel()->windowHandle()) << "the new one has it";
            p.controller.close();
        }
        EXPECT_FALSE(p.controller.isOpen());
        // Checked before settle(): the keyboard is let go at the closing itself and not only when
        // the fade is over.
        EXPECT_EQ(p.sim.panels().keyboardGrab(), nullptr);
        p.settle();
    }
}

TEST(SnapPaletteController, WhereTheKeyboardCannotBeHeldThePaletteStillTakesTheKeys)
{
    Palette p;
    p.sim.panels().setRefuseKeyboardGrab(true);
    // Made before the palette is shown, so that the messages of this showing are the ones read.
    const LogCursor log;
    p.show();
    // A window the window manager has yet to map refuses a grab at first: the palette tries again
    // before it falls back.
    EXPECT_TRUE(log.messages(QStringLiteral("app")).isEmpty());
    // A little past the time the palette keeps trying, so that it has given up by now.
    p.scheduler.advance(SnapPaletteController::keyboardHoldPatience + 50ms);
    // Compares the whole list: the fallback is reported once, and the failed tries before it leave
    // no message.
    EXPECT_EQ(log.messages(QStringLiteral("app")),
        QStringList{QStringLiteral("Snap palette cannot hold the keyboard; it takes the focus")});
    QTest::keyClick(p.controller.panel(), Qt::Key_3);
    EXPECT_EQ(p.picked, QList<QRectF>{QRectF(2.0 / 3.0, 0, 1.0 / 3.0, 1)});
    p.settle();
}

TEST(SnapPaletteController, WithoutALayoutOnlyTheQuickActionsWork)
{
    Palette p;
    p.show(std::nullopt);
    QTest::keyClick(p.controller.panel(), Qt::Key_1);
    EXPECT_TRUE(p.controller.isOpen());
    EXPECT_TRUE(p.picked.isEmpty());
    // The click closes the palette in the middle of the loop. The buttons stay valid for the
    // remaining turns because the panel is deleted later, not inside the click.
    for (QAbstractButton *button : p.controller.panel()->findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == QLatin1String("Maximize"))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(p.picked, QList<QRectF>{QRectF(0, 0, 1, 1)});
    EXPECT_FALSE(p.controller.isOpen());
}

TEST(SnapPaletteController, FadesInLongerWithMotionAndHandsTheFocusBack)
{
    Palette p;
    p.sim.panels().setCompositorRunning(true);
    for (bool motion : {true, false}) {
        p.show(thirds(), motion);
        // Chosen to fall between the two fades: with motion the panel is still partly clear after
        // 96 ms, without it the panel is already opaque.
        p.scheduler.advance(96ms);
        EXPECT_EQ(p.controller.panel()->windowOpacity() < 1.0, motion) << motion;
        p.controller.close();
        p.settle();
    }

    // The desktop leaves no window active after the pick: the window it was for takes the focus.
    const WindowRef target = p.sim.addWindow({.pid = 10, .appId = "editor"});
    // With no window active after the pick, handing the focus back becomes the palette's task.
    p.sim.clearActiveWindow();
    p.show(thirds(), true, target);
    QTest::keyClick(p.controller.panel(), Qt::Key_1);
    // The focus returns only after a delay, so the clock has to pass it before the active window
    // is checked.
    p.scheduler.advance(SnapPaletteController::focusReturnDelay + 50ms);
    EXPECT_EQ(p.sim.windows().activeWindow(), target);

    // Not while a palette opened since has the keyboard.
    p.sim.clearActiveWindow();
    p.show(thirds(), true, target);
    // Closing starts the wait for the return of the focus; the next showing comes before that wait
    // is over.
    QTest::keyClick(p.controller.panel(), Qt::Key_Escape);
    p.show(thirds(), true, target);
    p.scheduler.advance(SnapPaletteController::focusReturnDelay + 50ms);
    // No window was activated although the delay has passed: the return must not take the keyboard
    // from the palette that is open now.
    EXPECT_EQ(p.sim.windows().activeWindow(), std::nullopt);
    EXPECT_TRUE(p.controller.isOpen());
}

TEST(SnapPaletteController, Screenshot)
{
    UiCheck::pinFont();
    Palette p;
    p.show();
    SnapPalettePanel *panel = p.controller.panel();
    UiCheck::screenshot(panel, panel->size(), QStringLiteral("snap-palette"));
}
