/*
 * Checks what DragObserver reports while a real window manager moves windows: the client under the
 * pointer, the frames of a followed window, and a client's own request to be moved. Each test
 * starts the observer, attaches a signal spy where it needs one, and then plays the hand through
 * xdotool. Results arrive asynchronously, so frames and signals are polled for, and the frame read
 * from the X server is the measure for what the observer says.
 */
#include "Platform/DragObserver.h"
#include "support/DescribeRect.h"
#include "support/PlatformSession.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// What the window manager does with dragged windows, read on the session's server while xdotool
// plays the user with relative moves (real pointer motion, as a hand makes it).
class DragObservation : public PlatformSession
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startSession()); }

    // A failed assertion here returns from this helper only: the test is marked as failed, but its
    // next steps still run.
    void xdotool(const QStringList &arguments)
    {
        ASSERT_EQ(x.run(QStringList{QStringLiteral("xdotool")} + arguments).exitCode, 0);
    }
    void pointerTo(int px, int py) { xdotool({QStringLiteral("mousemove"), QString::number(px), QString::number(py)}); }
    // Moves the pointer by (dx, dy) in `steps` equal steps.
    void moveBy(int dx, int dy, int steps = 5)
    {
        // Integer division drops any remainder: (100, 50) becomes five moves of (20, 10), but 52
        // would travel only 50, so distances should be multiples of the step count. The "--" keeps
        // a negative distance from being read as an option.
        for (int i = 0; i < steps; ++i)
            xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QString::number(dx / steps),
                QString::number(dy / steps)});
    }
    void button(bool down)
    {
        xdotool({down ? QStringLiteral("mousedown") : QStringLiteral("mouseup"), QStringLiteral("1")});
    }
};

TEST_F(DragObservation, WindowUnderThePointerIsTheClientInsideItsFrame)
{
    auto logo = x.startXlogo(QStringLiteral("300x200+100+100"));
    ASSERT_TRUE(logo);
    const auto frame = x.outerFrame(logo->window);
    const auto extents = x.frameExtents(logo->window);
    ASSERT_TRUE(frame && extents);
    // The first point below lies 5 pixels under the frame's top edge and has to fall on the title
    // bar.
    ASSERT_GT(extents->top(), 5) << "openbox draws a title bar";
    DragObserver &observer = *backend.dragObserver;
    ASSERT_TRUE(observer.start());

    // The title bar belongs to the window manager's frame, yet the answer has to be the client
    // inside it.
    pointerTo(frame->x() + 100, frame->y() + 5);
    EXPECT_EQ(observer.windowUnderPointer(), WindowRef(logo->window)) << "on the title bar";
    pointerTo(frame->x() + 150, frame->y() + 150);
    EXPECT_EQ(observer.windowUnderPointer(), WindowRef(logo->window)) << "on the client";
    pointerTo(1800, 1000);
    EXPECT_EQ(observer.windowUnderPointer(), std::nullopt) << "on the desktop";

    // follow returns the frame at the moment of the call, the starting point for later reports.
    EXPECT_EQ(observer.follow(WindowRef(logo->window)), QRectF(*frame));
    observer.stop();
    EXPECT_EQ(observer.windowUnderPointer(), std::nullopt);
}

// The title bar moves the window, also with the snap or span key held from the start, and each
// move reaches the observer as the window's new frame.
TEST_F(DragObservation, TitleBarDragsReportTheFrame)
{
    auto logo = x.startXlogo(QStringLiteral("300x200+100+100"));
    ASSERT_TRUE(logo);
    DragObserver &observer = *backend.dragObserver;
    ASSERT_TRUE(observer.start());
    QSignalSpy reports(&observer, &DragObserver::frameReported);

    // The empty string is the round with no key held; the others are passed to xdotool as they
    // stand.
    for (const char *keys : {"", "shift", "ctrl", "shift+ctrl"}) {
        SCOPED_TRACE(keys);
        // Read anew in each round, because the window stays where the last drag left it: after
        // four rounds it is 400 pixels further right and 200 further down.
        const auto before = x.outerFrame(logo->window);
        ASSERT_TRUE(before);
        ASSERT_EQ(observer.follow(WindowRef(logo->window)), QRectF(*before));
        // Drops what earlier rounds reported, so the last report checked below belongs to this
        // drag.
        reports.clear();
        pointerTo(before->x() + 120, before->y() + 6);
        // The key goes down before the button and comes up after it, so it is held for the whole
        // drag.
        if (*keys)
            xdotool({QStringLiteral("keydown"), QLatin1String(keys)});
        button(true);
        moveBy(100, 50);
        button(false);
        if (*keys)
            xdotool({QStringLiteral("keyup"), QLatin1String(keys)});
        const QRect expected = before->translated(100, 50);
        EXPECT_TRUE(eventually([&] { return x.outerFrame(logo->window) == expected; }))
            << describe(x.outerFrame(logo->window));
        // A drag may report several frames on its way, so only the last one has to equal the final
        // position.
        EXPECT_TRUE(eventually([&] {
            return !reports.isEmpty() && reports.last().at(1).toRectF() == QRectF(expected);
        })) << reports.size()
            << " reports";
        // The check above lets the test go on after a failure, and last() must not be called on an
        // empty list.
        if (!reports.isEmpty()) {
            EXPECT_EQ(reports.last().at(0).value<WindowRef>(), WindowRef(logo->window));
        }
        // Ends the following begun in this round, so the next one starts with a fresh follow.
        observer.forgetAll();
    }
}

// The client draws its own title bar and asks for the move itself when pressed there. No follow is
// called first: moveRequested has to come for a window the observer was not told about.
TEST_F(DragObservation, ClientDecoratedWindowAsksToBeMoved)
{
    const auto client = x.startClient(
        {QStringLiteral(PANELOOM_MOVERESIZE_CLIENT), QStringLiteral("pl-csd"), QStringLiteral("400x300+200+200")},
        QStringLiteral("pl-csd"));
    ASSERT_TRUE(client);
    const auto before = x.outerFrame(client->window);
    ASSERT_TRUE(before);
    DragObserver &observer = *backend.dragObserver;
    ASSERT_TRUE(observer.start());
    QSignalSpy requests(&observer, &DragObserver::moveRequested);

    pointerTo(before->x() + 100, before->y() + 10);
    EXPECT_EQ(observer.windowUnderPointer(), WindowRef(client->window));
    button(true);
    // The request is awaited before the pointer moves, so that the whole of (60, 40) comes after
    // it and the final frame can be compared exactly.
    EXPECT_TRUE(eventually([&] { return !requests.isEmpty(); }));
    if (!requests.isEmpty()) {
        EXPECT_EQ(requests.first().at(0).value<WindowRef>(), WindowRef(client->window));
    }
    moveBy(60, 40);
    button(false);
    EXPECT_TRUE(eventually([&] { return x.outerFrame(client->window) == before->translated(60, 40); }))
        << describe(x.outerFrame(client->window));
}

} // namespace
