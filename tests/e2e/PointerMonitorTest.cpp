// The pointer monitor against a real X server: Xvfb with openbox, input made with xdotool
// (XTest), so the server sees physical buttons and keys as a user's would be.

#include "Logging/Log.h"
#include "Platform/X11/X11PointerMonitor.h"
#include "support/LogCursor.h"
#include "support/XSession.h"

#include <QLoggingCategory>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

using namespace std::chrono_literals;

namespace {

class PointerMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.start()) << x.errorString().toStdString();
        monitor = std::make_unique<X11PointerMonitor>(x.display().toLocal8Bit());
        ASSERT_TRUE(monitor->start());
    }
    void TearDown() override
    {
        if (device)
            xcb_disconnect(device);
        monitor.reset();
        x.stop();
    }

    // Pointer motion as a device makes it (xdotool warps the pointer, which no device reports).
    void moveTo(int px, int py)
    {
        if (!device)
            device = xcb_connect(x.display().toLocal8Bit().constData(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(device)).data->root;
        xcb_test_fake_input(
            device, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, std::int16_t(px), std::int16_t(py), 0);
        // Processed by the server before this returns.
        std::free(xcb_get_input_focus_reply(device, xcb_get_input_focus(device), nullptr));
    }

    void xdotool(const QStringList &args)
    {
        const auto result = x.run(QStringList{QStringLiteral("xdotool")} + args);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    }
    XSession x;
    std::unique_ptr<X11PointerMonitor> monitor;
    xcb_connection_t *device = nullptr;
};

TEST(X11PointerMonitorCalculations, ModifierFlagsIgnoreLockAndNumLock)
{
    constexpr std::uint16_t alt = XCB_MOD_MASK_1, super = XCB_MOD_MASK_4, lock = XCB_MOD_MASK_LOCK,
                            numLock = XCB_MOD_MASK_2;
    struct Case
    {
        std::uint16_t state;
        std::uint64_t flags;
    };
    const Case cases[] = {
        {0, 0},
        {XCB_MOD_MASK_SHIFT, PointerMonitor::shiftFlag},
        {std::uint16_t(XCB_MOD_MASK_SHIFT | lock | numLock), PointerMonitor::shiftFlag},
        {XCB_MOD_MASK_CONTROL, PointerMonitor::controlFlag},
        {alt, PointerMonitor::optionFlag},
        {super, PointerMonitor::commandFlag},
        {std::uint16_t(XCB_MOD_MASK_SHIFT | super), PointerMonitor::shiftFlag | PointerMonitor::commandFlag},
        // Button bits share the core state word.
        {std::uint16_t(XCB_BUTTON_MASK_1 | lock), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(X11PointerMonitor::modifierFlags(c.state, alt, super), c.flags) << "state " << c.state;
}

TEST(X11PointerMonitorCalculations, PhysicalButtonsGoThroughThePointerMapping)
{
    const std::vector<std::uint8_t> swapped{3, 2, 1, 4, 5};
    EXPECT_EQ(X11PointerMonitor::logicalButton(1, swapped), 3);
    EXPECT_EQ(X11PointerMonitor::logicalButton(3, swapped), 1);
    EXPECT_EQ(X11PointerMonitor::logicalButton(4, swapped), 4);
    // Beyond the map a button is its own; a button mapped to 0 is off.
    EXPECT_EQ(X11PointerMonitor::logicalButton(9, swapped), 9);
    EXPECT_EQ(X11PointerMonitor::logicalButton(2, {1, 0, 3}), 0);
}

TEST_F(PointerMonitorTest, ButtonsAreReportedAfterThePointerMapping)
{
    QSignalSpy pressed(monitor.get(), &PointerMonitor::buttonPressed);
    QSignalSpy released(monitor.get(), &PointerMonitor::buttonReleased);
    moveTo(300, 400);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(XSession::waitFor([&] { return released.size() == 1; }));
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed[0][0].toInt(), 1);
    EXPECT_EQ(pressed[0][1].toPointF(), QPointF(300, 400));

    // A left-handed mapping: the physical left button is the logical right one.
    // The server tells every client of the new mapping before the click that follows, and the
    // monitor reads its events in order.
    ASSERT_EQ(x.run({QStringLiteral("xmodmap"), QStringLiteral("-e"), QStringLiteral("pointer = 3 2 1")}).exitCode, 0);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(XSession::waitFor([&] { return released.size() == 2; }));
    EXPECT_EQ(pressed[1][0].toInt(), 3);
    EXPECT_EQ(released[1][0].toInt(), 3);
}

// With the event trail on, each line names the connection that handled the event: the monitor's
// own, told apart from the platform's main one and the others, whose lines look alike.
TEST_F(PointerMonitorTest, TheEventTrailNamesTheConnectionThatHandledEachEvent)
{
    const LogCursor log;
    QSignalSpy pressed(monitor.get(), &PointerMonitor::buttonPressed);
    QLoggingCategory::setFilterRules(QStringLiteral("com.orvaneapp.paneloom.x11.events.debug=true"));
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    const bool seen = XSession::waitFor([&] { return !pressed.isEmpty(); });
    QLoggingCategory::setFilterRules(QString());
    ASSERT_TRUE(seen);
    const QStringList trail = log.messages(Log::x11Events().category(), Log::Level::Debug);
    ASSERT_FALSE(trail.isEmpty());
    for (const QString &line : trail)
        EXPECT_TRUE(line.startsWith(QStringLiteral("pointer: "))) << line.toStdString();
}

TEST_F(PointerMonitorTest, MotionIsFollowedOnlyWhileAButtonIsDownOrMotionIsWanted)
{
    QSignalSpy moved(monitor.get(), &PointerMonitor::pointerMoved);
    EXPECT_FALSE(monitor->isFollowingMotion());
    moveTo(100, 100);
    moveTo(200, 150);
    // A modifier change after the moves: once the monitor has reported it, it has read the moves
    // too, and any motion it would report for them has been reported.
    QSignalSpy modifiers(monitor.get(), &PointerMonitor::modifiersChanged);
    xdotool({QStringLiteral("keydown"), QStringLiteral("shift")});
    ASSERT_TRUE(XSession::waitFor([&] { return !modifiers.isEmpty(); }));
    xdotool({QStringLiteral("keyup"), QStringLiteral("shift")});
    ASSERT_TRUE(XSession::waitFor([&] { return modifiers.last()[0].toULongLong() == 0; }));
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_EQ(monitor->state().position, QPointF(200, 150));

    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    ASSERT_TRUE(XSession::waitFor([&] { return monitor->isFollowingMotion(); }));
    moveTo(250, 260);
    ASSERT_TRUE(XSession::waitFor([&] { return !moved.isEmpty() && moved.last()[0].toPointF() == QPointF(250, 260); }));
    EXPECT_EQ(monitor->state().buttons, 1u);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(XSession::waitFor([&] { return !monitor->isFollowingMotion(); }));

    monitor->setMotionWanted(true);
    EXPECT_TRUE(monitor->isFollowingMotion());
    moved.clear();
    moveTo(400, 300);
    ASSERT_TRUE(XSession::waitFor([&] { return !moved.isEmpty() && moved.last()[0].toPointF() == QPointF(400, 300); }))
        << moved.size() << " motions reported";
    monitor->setMotionWanted(false);
    EXPECT_FALSE(monitor->isFollowingMotion());
}

TEST_F(PointerMonitorTest, ModifiersFollowTheKeyboardAndIgnoreCapsLock)
{
    QSignalSpy changed(monitor.get(), &PointerMonitor::modifiersChanged);
    xdotool({QStringLiteral("keydown"), QStringLiteral("shift")});
    ASSERT_TRUE(XSession::waitFor([&] { return !changed.isEmpty(); }));
    EXPECT_EQ(changed.last()[0].toULongLong(), PointerMonitor::shiftFlag);
    EXPECT_EQ(monitor->state().modifierFlags, PointerMonitor::shiftFlag);

    xdotool({QStringLiteral("keydown"), QStringLiteral("super")});
    ASSERT_TRUE(XSession::waitFor([&] { return changed.last()[0].toULongLong() != PointerMonitor::shiftFlag; }));
    EXPECT_EQ(changed.last()[0].toULongLong(), PointerMonitor::shiftFlag | PointerMonitor::commandFlag);
    xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("shift")});
    ASSERT_TRUE(XSession::waitFor([&] { return changed.last()[0].toULongLong() == 0; }));

    // Caps Lock alone changes no flag, and Shift with it held still reads as Shift alone.
    // The Shift press after Caps Lock marks it handled: the monitor reads its events in order,
    // so the one change seen once Shift is reported must be Shift's.
    const auto before = changed.size();
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    xdotool({QStringLiteral("keydown"), QStringLiteral("shift")});
    ASSERT_TRUE(XSession::waitFor(
        [&] { return changed.size() > before && changed.last()[0].toULongLong() == PointerMonitor::shiftFlag; }));
    EXPECT_EQ(changed.size(), before + 1) << "Caps Lock alone changed a flag";
    EXPECT_EQ(changed.last()[0].toULongLong(), PointerMonitor::shiftFlag);
    xdotool({QStringLiteral("keyup"), QStringLiteral("shift")});
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
}

// A window manager grabs the pointer for the whole of a window move; raw events must still
// arrive, the release included, or a drag would never end.
TEST_F(PointerMonitorTest, EventsArriveWhileAnotherClientGrabsThePointer)
{
    xcb_connection_t *wm = xcb_connect(x.display().toLocal8Bit().constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(wm)).data->root;
    moveTo(300, 300);
    QSignalSpy pressed(monitor.get(), &PointerMonitor::buttonPressed);
    QSignalSpy moved(monitor.get(), &PointerMonitor::pointerMoved);
    QSignalSpy released(monitor.get(), &PointerMonitor::buttonReleased);
    auto grab = xcb_grab_pointer_reply(wm,
        xcb_grab_pointer(wm, 0, root, XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_RELEASE,
            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    ASSERT_TRUE(grab && grab->status == XCB_GRAB_STATUS_SUCCESS);
    std::free(grab);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    ASSERT_TRUE(XSession::waitFor([&] { return !pressed.isEmpty(); }));
    for (int step = 1; step <= 10; ++step) {
        moveTo(300 + step * 20, 300 + step * 10);
        ASSERT_TRUE(XSession::waitFor([&] {
            return !moved.isEmpty() && moved.last()[0].toPointF() == QPointF(300 + step * 20, 300 + step * 10);
        })) << "motion "
            << step << " during the grab never arrived";
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(XSession::waitFor([&] { return released.size() == 1; }));
    EXPECT_EQ(released[0][1].toPointF(), QPointF(500, 400));
    EXPECT_TRUE(XSession::waitFor([&] { return !monitor->isFollowingMotion(); }));
    xcb_ungrab_pointer(wm, XCB_CURRENT_TIME);
    xcb_disconnect(wm);
}

} // namespace
