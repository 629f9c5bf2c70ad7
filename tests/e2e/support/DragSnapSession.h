#pragma once

// The built program snapping real window drags: openbox moves the window by its title bar while
// xdotool plays the hand with relative moves (real pointer motion, as raw events report it), and
// the frames are read back with the X tools. "Three Columns" on every display, no gap, no margin.
#include "Display/DisplayManager.h"
#include "Models/Layout.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Applications.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "Window/AXWindow.h"
#include "support/AppRules.h"
#include "support/DescribeRect.h"
#include "support/PlatformSession.h"
#include "support/RunningProgram.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>

#include <gtest/gtest.h>

struct ProgramSetup
{
    bool dragToEdge = true;
    bool twoMonitors = false;
    bool compositor = false;
    // Windows of this application are left alone by drag snapping.
    std::optional<QString> ignoredAppId{};
};

class DragSnap : public PlatformSession
{
protected:
    QTemporaryDir home;
    std::unique_ptr<ChildProcess> compositor;
    std::unique_ptr<ChildProcess> program;
    Layout columns = Layout::threeColumns();
    std::optional<XSession::Client> logo;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startSession()); }

    void TearDown() override
    {
        program.reset();
        compositor.reset();
        PlatformSession::TearDown();
    }

    void startProgram(const ProgramSetup &setup = {})
    {
        if (setup.twoMonitors) {
            ASSERT_TRUE(x.splitIntoTwoMonitors()) << x.errorString().toStdString();
            ASSERT_NO_FATAL_FAILURE(connectPlatform());
        }
        if (setup.compositor) {
            ChildProcess::Options options;
            options.environment = x.environment();
            QString error;
            compositor = ChildProcess::start({QStringLiteral("xcompmgr")}, options, &error);
            ASSERT_TRUE(compositor) << error.toStdString();
        }
        // Relative moves go exactly as far as asked.
        ASSERT_EQ(
            x.run({QStringLiteral("xset"), QStringLiteral("m"), QStringLiteral("1"), QStringLiteral("1")}).exitCode, 0);
        ASSERT_TRUE(RunningProgram::makeHome(home));
        {
            UserDefaults defaults(home.filePath(QStringLiteral(".config/Paneloom/com.orvaneapp.paneloom.json")));
            Preferences preferences(defaults);
            preferences.setZoneGap(0);
            preferences.setScreenMargin(0);
            preferences.setSnapModifier(SnapModifier::shift);
            preferences.setSpanModifier(SnapModifier::control);
            preferences.setDragToEdgeEnabled(setup.dragToEdge);
            preferences.setHasSeenFirstRunTour(true);
            LayoutStore store(home.filePath(QStringLiteral(".local/share/Paneloom/library.json")));
            store.setLayouts({columns});
            DisplayManager displays(platform->displays());
            ASSERT_EQ(displays.screens().size(), setup.twoMonitors ? 2 : 1);
            for (const Screen &screen : displays.screens())
                store.bind(*screen.displayUUID, columns.id);
            if (setup.ignoredAppId)
                store.upsert(AppRules::ignoring(*setup.ignoredAppId, *setup.ignoredAppId));
            store.save();
        }
        QString error;
        program = RunningProgram::start(x, home, &error);
        ASSERT_TRUE(program) << error.toStdString();
        // The input machinery starts before the main window opens.
        ASSERT_TRUE(RunningProgram::waitUntil(
            [&] { return RunningProgram::visibleWindows(x, QStringLiteral("Paneloom")).size() == 1; }, std::chrono::seconds(20)))
            << RunningProgram::log(home).toStdString();
    }

    // An xlogo at `geometry`, then the program, then the xlogo brought forward over its main window.
    void startWithLogo(const QString &geometry, const ProgramSetup &setup = {})
    {
        logo = x.startXlogo(geometry);
        ASSERT_TRUE(logo);
        ASSERT_NO_FATAL_FAILURE(startProgram(setup));
        ASSERT_NO_FATAL_FAILURE(bringForward(logo->window));
    }

    // Raises the window over the program's main window and waits until it has the focus.
    void bringForward(std::uint32_t window)
    {
        AXWindow::raise(platform->windows(), WindowRef(window));
        ASSERT_TRUE(eventually([&] { return platform->windows().activeWindow() == WindowRef(window); }));
    }

    void xdotool(const QStringList &arguments)
    {
        ASSERT_EQ(x.run(QStringList{QStringLiteral("xdotool")} + arguments).exitCode, 0);
    }
    QPoint pointer() const
    {
        const QString out = x.run({QStringLiteral("xdotool"), QStringLiteral("getmouselocation")}).out;
        const auto m = QRegularExpression(QStringLiteral(R"(x:(-?\d+) y:(-?\d+))")).match(out);
        return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-1, -1);
    }
    // Where a press grabs the window's title bar.
    QPoint titleBar(std::uint32_t window) const
    {
        const auto frame = x.outerFrame(window);
        const auto extents = x.frameExtents(window);
        if (!frame || !extents)
            return {};
        return {frame->x() + std::min(120, frame->width() / 2), frame->y() + extents->top() / 2};
    }
    bool overlayShown() const
    {
        return !RunningProgram::visibleWindows(x, QStringLiteral("Paneloom Zone Overlay")).isEmpty();
    }

    // Moves the pointer to `target` in relative steps, as a hand does, noting whether the
    // overlay showed on the way.
    void glideTo(const QPoint &target, int steps = 6)
    {
        for (int i = 0; i < steps; ++i) {
            const QPoint left = target - pointer();
            const int remaining = steps - i;
            xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QString::number(left.x() / remaining),
                QString::number(left.y() / remaining)});
            QThread::msleep(15);
            overlaySeen = overlaySeen || overlayShown();
        }
        for (int i = 0; i < 3 && pointer() != target; ++i) {
            const QPoint left = target - pointer();
            xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QString::number(left.x()),
                QString::number(left.y())});
        }
        ASSERT_EQ(pointer(), target);
    }
    // Each press and release is waited for until the server holds the key or button as asked:
    // xdotool sends it on a connection of its own and the next step comes on another, and the
    // server need not take two connections' requests in the order they were sent.
    void waitHeld(std::uint16_t mask, bool down)
    {
        ASSERT_TRUE(RunningProgram::waitUntil([&] { return bool(RunningProgram::heldMask(x) & mask) == down; }, std::chrono::seconds(10)))
            << "the server never had the " << (down ? "press" : "release") << " (mask " << mask << ")";
    }
    void key(bool down, const char *keys)
    {
        const std::uint16_t mask = std::strcmp(keys, "shift") == 0 ? XCB_MOD_MASK_SHIFT
            : std::strcmp(keys, "ctrl") == 0                     ? XCB_MOD_MASK_CONTROL
                                                                 : 0;
        ASSERT_NE(mask, 0) << keys << ": only shift and ctrl are held here, whose press the server's mask shows";
        xdotool({down ? QStringLiteral("keydown") : QStringLiteral("keyup"), QLatin1String(keys)});
        waitHeld(mask, down);
    }
    void button(bool down, int number = 1)
    {
        xdotool({down ? QStringLiteral("mousedown") : QStringLiteral("mouseup"), QString::number(number)});
        // The server's mask holds the buttons after the pointer mapping (a test mirrors them), and
        // the tests hold one button at a time: any button counts.
        waitHeld(XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5, down);
    }

    // Points at `at` and presses the button `number` there.
    void pressAt(const QPoint &at, int number = 1)
    {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        button(true, number);
    }

    // Drags the window by its title bar to `to` and lets go, with no key held.
    void dragTitleBar(std::uint32_t window, const QPoint &to)
    {
        pressAt(titleBar(window));
        ASSERT_NO_FATAL_FAILURE(glideTo(to));
        button(false);
    }

    // Grabs the window's title bar, moves it a little, presses Shift once the move has begun and
    // carries the window on to `to`, the button and Shift still down.
    void shiftDragTo(std::uint32_t window, const QPoint &to)
    {
        const QPoint grip = titleBar(window);
        pressAt(grip);
        ASSERT_NO_FATAL_FAILURE(glideTo(grip + QPoint(80, 60)));
        key(true, "shift");
        ASSERT_NO_FATAL_FAILURE(glideTo(to));
    }
    // Ends a drag with Shift held: the button goes up first, then Shift.
    void releaseShiftDrag()
    {
        button(false);
        key(false, "shift");
    }

    void expectFrame(std::uint32_t window, const QRect &expected)
    {
        EXPECT_TRUE(RunningProgram::waitUntil([&] { return x.outerFrame(window) == expected; }, std::chrono::seconds(10)))
            << "frame " << describe(x.outerFrame(window)) << ", expected " << describe(expected) << "\n"
            << RunningProgram::log(home).toStdString();
    }

    // The releases the program has handled without snapping anything.
    qsizetype releasesWithoutSnap() const
    {
        return RunningProgram::log(home).count(QStringLiteral("Button released; nothing snapped"));
    }
    // Waits until the program has handled a release after `before` of them and snapped nothing:
    // from then on no snap can follow it.
    void expectReleasedWithoutSnap(qsizetype before)
    {
        EXPECT_TRUE(RunningProgram::waitUntil([&] { return releasesWithoutSnap() > before; }, std::chrono::seconds(10)))
            << "the release snapped something or never arrived\n"
            << RunningProgram::log(home).toStdString();
    }
    // Ends a drag with Shift held and waits until the program has handled the release, snapping
    // nothing.
    void releaseShiftDragExpectingNoSnap()
    {
        const qsizetype before = releasesWithoutSnap();
        releaseShiftDrag();
        expectReleasedWithoutSnap(before);
    }

    bool overlaySeen = false;
};
