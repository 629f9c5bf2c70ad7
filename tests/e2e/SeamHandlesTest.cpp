// The built program's live seam handles on a real X session: Xvfb 1920 × 1080, openbox, xlogos
// placed by the program's own hot keys into "Three Columns" (the first default layout), the
// pointer driven with XTest. Handles, frames and the cursor are read back with the X tools and a
// plain connection of the test's own.
#include "support/TestMessages.h"
#include "Platform/X11/X11FloatingPanels.h"
#include "Window/WindowMover.h"
#include "support/DescribeRect.h"
#include "support/PlatformSession.h"
#include "support/RunningProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

const QString handleTitle = QStringLiteral("Paneloom Seam Handle");

// The test's own connection: the pointer through XTest, the cursor shown through XFixes, and the
// ConfigureNotify events of chosen windows with the time each arrived.
class Probe
{
public:
    explicit Probe(const QString &display)
    {
        m_c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        free(xcb_xfixes_query_version_reply(m_c, xcb_xfixes_query_version(m_c, 4, 0), nullptr));
    }
    ~Probe() { xcb_disconnect(m_c); }
    bool ok() const { return !xcb_connection_has_error(m_c); }

    void move(int x, int y)
    {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, std::int16_t(x), std::int16_t(y), 0);
        xcb_flush(m_c);
    }
    void button(bool down)
    {
        xcb_test_fake_input(m_c, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }

    // The name of the cursor the server shows now ("" for an unnamed one).
    QString cursorName()
    {
        auto *reply
            = xcb_xfixes_get_cursor_image_and_name_reply(m_c, xcb_xfixes_get_cursor_image_and_name(m_c), nullptr);
        if (!reply)
            return {};
        const xcb_atom_t atom = reply->cursor_atom;
        free(reply);
        if (atom == XCB_ATOM_NONE)
            return {};
        auto *name = xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, atom), nullptr);
        if (!name)
            return {};
        const QString result = QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
        free(name);
        return result;
    }

    void watch(std::uint32_t window)
    {
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
    }
    // Takes the events that arrived; the configures of watched windows are kept with their time.
    void collect()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
            if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
                const auto *c = reinterpret_cast<xcb_configure_notify_event_t *>(event);
                m_configures[c->window].push_back(Clock::now());
            }
            free(event);
        }
    }
    void forget() { m_configures.clear(); }
    int configures(std::uint32_t window) { return int(m_configures[window].size()); }
    // The most configures the window got within any one second.
    int mostPerSecond(std::uint32_t window)
    {
        const std::vector<Clock::time_point> &times = m_configures[window];
        int most = 0;
        for (size_t i = 0; i < times.size(); ++i) {
            const auto end = std::upper_bound(times.begin(), times.end(), times[i] + 1s);
            most = std::max(most, int(end - (times.begin() + long(i))));
        }
        return most;
    }

private:
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    std::map<std::uint32_t, std::vector<Clock::time_point>> m_configures;
};

class SeamHandles : public PlatformSession
{
protected:
    QTemporaryDir home;
    std::unique_ptr<ChildProcess> program;
    std::unique_ptr<Probe> probe;

    void TearDown() override
    {
        if (program)
            program->stop(10s);
        program.reset();
        probe.reset();
        PlatformSession::TearDown();
    }

    void launch(const XSession::Options &options = {})
    {
        ASSERT_TRUE(QFile::exists(RunningProgram::bundledExecutable())) << "build the Paneloom target first";
        if (!platform) {
            ASSERT_NO_FATAL_FAILURE(startSession(options));
        }
        probe = std::make_unique<Probe>(x.display());
        ASSERT_TRUE(probe->ok());
        ASSERT_TRUE(RunningProgram::makeHome(home));
        // No tour over the windows under test.
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".config/Paneloom"))));
        QFile defaults(home.filePath(QStringLiteral(".config/Paneloom/com.orvaneapp.paneloom.json")));
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write(R"({"hasSeenFirstRunTour": true})");
        defaults.close();
        QString error;
        program = RunningProgram::start(x, home, &error);
        ASSERT_TRUE(program) << error.toStdString();
        ASSERT_TRUE(RunningProgram::waitUntil(
            [&] { return RunningProgram::visibleWindows(x, QStringLiteral("Paneloom")).size() == 1; }, 20s))
            << RunningProgram::log(home).toStdString();
    }

    XSession::Client logo()
    {
        auto client = x.startXlogo(QStringLiteral("300x200+1500+700"));
        EXPECT_TRUE(client) << x.errorString().toStdString();
        return client.value_or(XSession::Client{});
    }

    void tool(const QStringList &argv)
    {
        const XSession::ToolResult r = x.run(argv);
        ASSERT_EQ(r.exitCode, 0) << argv.join(QLatin1Char(' ')).toStdString() << ": " << r.err.toStdString();
    }

    // Focuses the window and presses the chord; waits for the frame.
    void place(const XSession::Client &client, const char *chord, const QRect &expected)
    {
        ASSERT_NO_FATAL_FAILURE(tool({QStringLiteral("xdotool"), QStringLiteral("windowactivate"),
            QStringLiteral("--sync"), QString::number(client.window)}));
        ASSERT_NO_FATAL_FAILURE(tool({QStringLiteral("xdotool"), QStringLiteral("key"), QString::fromLatin1(chord)}));
        EXPECT_TRUE(eventually([&] { return x.outerFrame(client.window) == expected; }))
            << chord << ": expected " << describe(expected) << ", landed at " << describe(x.outerFrame(client.window))
            << "\n"
            << RunningProgram::log(home).toStdString();
    }

    QString activeWindow() const
    {
        return x.run({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")})
            .out.trimmed();
    }
    QString focusedWindow() const
    {
        return x.run({QStringLiteral("xdotool"), QStringLiteral("getwindowfocus")}).out.trimmed();
    }

    QList<QRect> handles() const
    {
        QList<QRect> frames;
        for (std::uint32_t id : RunningProgram::visibleWindows(x, handleTitle)) {
            if (const auto frame = x.clientGeometry(id))
                frames.append(*frame);
        }
        std::sort(frames.begin(), frames.end(), [](const QRect &a, const QRect &b) { return a.x() < b.x(); });
        return frames;
    }

    bool handlesBecome(const QList<QRect> &expected, std::chrono::milliseconds timeout = 10s)
    {
        return eventually([&] { return handles() == expected; }, timeout);
    }

    // Presses on the handle at x 640, drags to each of `xs` with `step` between moves, releases.
    void drag(int from, const QList<int> &xs, std::chrono::milliseconds step)
    {
        probe->move(from, 500);
        eventually([] { return false; }, 100ms);
        probe->button(true);
        for (int to : xs) {
            eventually([] { return false; }, step);
            probe->move(to, 500);
            probe->collect();
        }
        eventually([] { return false; }, step);
        probe->button(false);
    }
};

} // namespace

TEST_F(SeamHandles, AppearOverOccupiedSeamsFollowADragAndLeaveTheResizedLayoutInForce)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    const XSession::Client a = logo(), b = logo();
    ASSERT_NO_FATAL_FAILURE(place(a, "ctrl+alt+1", QRect(0, 0, 640, 1080)));
    QElapsedTimer sincePlaced;
    ASSERT_NO_FATAL_FAILURE(place(b, "ctrl+alt+2", QRect(640, 0, 640, 1080)));
    sincePlaced.start();
    ASSERT_TRUE(handlesBecome({QRect(633, 6, 14, 1068)})) << "handles " << handles().size() << "\n"
                                                          << RunningProgram::log(home).toStdString();
    // How soon is the benchmark's to say; on a busy machine it only has to come.
    const qint64 handleAfter = sincePlaced.elapsed();
    std::cout << "[ measured ] handle " << handleAfter << " ms after the second window was placed\n";

    probe->move(640, 500);
    EXPECT_TRUE(eventually([&] { return probe->cursorName() == QLatin1String("size_hor"); }, 10s))
        << "cursor " << probe->cursorName().toStdString();

    // 10 px every 20 ms, from 640 to 960.
    probe->watch(a.window);
    probe->watch(b.window);
    probe->collect();
    probe->forget();
    QList<int> steps;
    for (int to = 650; to <= 960; to += 10)
        steps.append(to);
    const QString activeBefore = activeWindow(), focusBefore = focusedWindow();
    drag(640, steps, 20ms);
    EXPECT_TRUE(eventually([&] { return x.outerFrame(a.window) == QRect(0, 0, 960, 1080); }))
        << describe(x.outerFrame(a.window));
    EXPECT_TRUE(eventually([&] { return x.outerFrame(b.window) == QRect(960, 0, 320, 1080); }))
        << describe(x.outerFrame(b.window));
    // Once the windows stand where the drag left them, the program has handled it.
    EXPECT_EQ(activeWindow(), activeBefore) << "the handle never becomes the active window";
    EXPECT_EQ(focusedWindow(), focusBefore) << "nor takes the input focus";
    probe->collect();
    // How many per second is the unit tests' to say on their clock: here the probe reads them
    // when it gets to, which on a busy machine bunches them up.
    EXPECT_GE(probe->configures(b.window), 2) << "the window followed the drag, not only its end";
    std::cout << "[ measured ] configures per second during the drag: " << probe->mostPerSecond(a.window) << " and "
              << probe->mostPerSecond(b.window) << "\n";

    EXPECT_TRUE(handlesBecome({QRect(953, 6, 14, 1068)})) << handles().size();

    // The live layout places a third window.
    const XSession::Client c = logo();
    ASSERT_NO_FATAL_FAILURE(place(c, "ctrl+alt+2", QRect(960, 0, 320, 1080)));

    // A change of the displays drops it: a monitor comes and goes again, each change handled
    // before the next.
    const auto displayChanges
        = [&] { return RunningProgram::log(home).count(QStringLiteral("Displays changed; zone sizes")); };
    qsizetype changes = displayChanges();
    ASSERT_NO_FATAL_FAILURE(tool({QStringLiteral("xrandr"), QStringLiteral("--setmonitor"), QStringLiteral("PL-EXTRA"),
        QStringLiteral("200/50x200/50+1700+860"), QStringLiteral("none")}));
    ASSERT_TRUE(eventually([&] { return displayChanges() > changes; }, 10s)) << RunningProgram::log(home).toStdString();
    changes = displayChanges();
    ASSERT_NO_FATAL_FAILURE(
        tool({QStringLiteral("xrandr"), QStringLiteral("--delmonitor"), QStringLiteral("PL-EXTRA")}));
    ASSERT_TRUE(eventually([&] { return displayChanges() > changes; }, 10s)) << RunningProgram::log(home).toStdString();
    ASSERT_NO_FATAL_FAILURE(place(c, "ctrl+alt+2", QRect(640, 0, 640, 1080)));
}

TEST_F(SeamHandles, GiveWayToAWindowAcrossTheSeamStopAtTheNeighboursLimitAndGoWithTheWindowManager)
{
    // The window manager is replaced during the test, and the program says so.
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("The window manager went away"));
    ASSERT_NO_FATAL_FAILURE(launch());
    const XSession::Client a = logo(), b = logo();
    ASSERT_NO_FATAL_FAILURE(place(a, "ctrl+alt+1", QRect(0, 0, 640, 1080)));
    ASSERT_NO_FATAL_FAILURE(place(b, "ctrl+alt+2", QRect(640, 0, 640, 1080)));
    ASSERT_TRUE(handlesBecome({QRect(633, 6, 14, 1068)})) << RunningProgram::log(home).toStdString();

    // A window reaching 0.08 of the display past the seam on both sides covers it; 0.07 on one
    // side does not.
    const XSession::Client across = logo();
    const int reach8 = int(std::ceil(0.08 * 1920)), reach7 = int(0.07 * 1920);
    WindowMover(platform->windows(), *scheduler).move(WindowRef(across.window), QRectF(640 - reach8, 300, 2 * reach8, 300));
    EXPECT_TRUE(handlesBecome({})) << describe(x.outerFrame(across.window));
    WindowMover(platform->windows(), *scheduler).move(WindowRef(across.window), QRectF(640 - reach7, 300, reach7 + 300, 300));
    EXPECT_TRUE(handlesBecome({QRect(633, 6, 14, 1068)})) << describe(x.outerFrame(across.window));
    WindowMover(platform->windows(), *scheduler).move(WindowRef(across.window), QRectF(1400, 700, 300, 200));

    // Past the limit the seam stops where the centre zone keeps 0.05 of the display.
    QList<int> steps;
    for (int to = 700; to <= 1500; to += 100)
        steps.append(to);
    drag(640, steps, 30ms);
    const int limit = int(std::lround((2.0 / 3 - 0.05) * 1920));
    EXPECT_TRUE(eventually([&] { return x.outerFrame(b.window) == QRect(limit, 0, 1280 - limit, 1080); }))
        << describe(x.outerFrame(b.window));
    EXPECT_TRUE(handlesBecome({QRect(limit - 7, 6, 14, 1068)})) << handles().size();

    // Without a window manager the machinery stops and the handles go.
    x.killWindowManager();
    EXPECT_TRUE(handlesBecome({}, 12s)) << handles().size();
}

// A seam drag moves the windows beside the seam through the program: it is no drag of the active
// window, so pushing the seam against the display's edge, with or without the snap key, snaps
// nothing anywhere.
TEST_F(SeamHandles, PushedAgainstTheDisplaysEdgeSnapNoWindowWithOrWithoutTheSnapKey)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_FALSE(platform->panels().isCompositorRunning());
    const XSession::Client a = logo(), b = logo();
    ASSERT_NO_FATAL_FAILURE(place(a, "ctrl+alt+1", QRect(0, 0, 640, 1080)));
    ASSERT_NO_FATAL_FAILURE(place(b, "ctrl+alt+2", QRect(640, 0, 640, 1080)));
    // The window right of the seam is the active one, and moves with the seam.
    ASSERT_EQ(platform->windows().activeWindow(), WindowRef(b.window));
    ASSERT_TRUE(handlesBecome({QRect(633, 6, 14, 1068)})) << RunningProgram::log(home).toStdString();

    // Past its limit the seam stops where the left zone keeps 0.05 of the display.
    const int limit = int(std::lround(0.05 * 1920));
    struct Case
    {
        const char *name;
        const char *keys;
        int from;
        QList<int> path;
    };
    const QList<Case> cases = {
        {"no key, to the left edge", "", 640, {500, 300, 100, 4}},
        {"snap key, released over the left zone", "shift", limit, {300, 500, 300, 100, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(handlesBecome({QRect(c.from - 7, 6, 14, 1068)})) << RunningProgram::log(home).toStdString();
        const qsizetype logBefore = RunningProgram::log(home).size();
        if (*c.keys) {
            ASSERT_NO_FATAL_FAILURE(tool({QStringLiteral("xdotool"), QStringLiteral("keydown"), QLatin1String(c.keys)}));
        }
        probe->move(c.from, 500);
        eventually([] { return false; }, 100ms);
        probe->button(true);
        bool overlayShown = false;
        for (int to : c.path) {
            eventually([] { return false; }, 60ms);
            probe->move(to, 500);
            overlayShown |= !RunningProgram::visibleWindows(x, QStringLiteral("Paneloom Zone Overlay")).isEmpty();
        }
        eventually([] { return false; }, 300ms);
        overlayShown |= !RunningProgram::visibleWindows(x, QStringLiteral("Paneloom Zone Overlay")).isEmpty();
        probe->button(false);
        if (*c.keys) {
            ASSERT_NO_FATAL_FAILURE(tool({QStringLiteral("xdotool"), QStringLiteral("keyup"), QLatin1String(c.keys)}));
        }

        const auto logSince = [&] { return RunningProgram::log(home).mid(logBefore); };
        EXPECT_TRUE(eventually([&] { return logSince().contains(QStringLiteral("Seam drag committed at coord 50‰")); }))
            << logSince().toStdString();
        EXPECT_TRUE(eventually([&] { return x.outerFrame(a.window) == QRect(0, 0, limit, 1080); }))
            << describe(x.outerFrame(a.window)) << "\n"
            << logSince().toStdString();
        EXPECT_TRUE(eventually([&] { return x.outerFrame(b.window) == QRect(limit, 0, 1280 - limit, 1080); }))
            << describe(x.outerFrame(b.window)) << "\n"
            << logSince().toStdString();
        EXPECT_FALSE(overlayShown) << "no overlay or hint during a seam drag";
        // Once the frames stand, the release has been handled.
        EXPECT_TRUE(eventually([&] { return logSince().contains(QStringLiteral("Button released")); }))
            << logSince().toStdString();
        for (const char *snap : {"Window drag detected", "Edge-snap to", "Snap to zone", "Snap to multi-zone"})
            EXPECT_FALSE(logSince().contains(QLatin1String(snap))) << snap << "\n" << logSince().toStdString();
        EXPECT_EQ(platform->windows().activeWindow(), WindowRef(b.window));
    }
}

namespace {

class SeamHandlesUnder : public SeamHandles, public ::testing::WithParamInterface<XSession::WindowManager>
{ };

} // namespace

// The handles stand for the windows of the desktop shown: a desktop without windows has none, and
// a window minimised or closed takes its handle with it.
TEST_P(SeamHandlesUnder, GoWithTheirWindowsToAnotherDesktopAndWhenTheyAreMinimisedOrClosed)
{
    ASSERT_NO_FATAL_FAILURE(launch({.manager = GetParam()}));
    const XSession::Client a = logo(), b = logo();
    for (const auto &[client, chord] : {std::pair{a, "ctrl+alt+1"}, std::pair{b, "ctrl+alt+2"}}) {
        const std::optional<QRect> before = x.outerFrame(client.window);
        ASSERT_NO_FATAL_FAILURE(tool({QStringLiteral("xdotool"), QStringLiteral("windowactivate"),
            QStringLiteral("--sync"), QString::number(client.window)}));
        ASSERT_NO_FATAL_FAILURE(tool({QStringLiteral("xdotool"), QStringLiteral("key"), QString::fromLatin1(chord)}));
        ASSERT_TRUE(eventually([&] { return x.outerFrame(client.window) != before; })) << chord;
    }
    QList<QRect> shown;
    ASSERT_TRUE(eventually([&] {
        shown = handles();
        return shown.size() == 1;
    })) << RunningProgram::log(home).toStdString();

    struct Step
    {
        const char *name;
        QStringList tool;
        bool handle;
    };
    const QString idA = QString::number(a.window);
    const QList<Step> steps = {
        {"to an empty desktop", {QStringLiteral("wmctrl"), QStringLiteral("-s"), QStringLiteral("1")}, false},
        {"back", {QStringLiteral("wmctrl"), QStringLiteral("-s"), QStringLiteral("0")}, true},
        {"minimised", {QStringLiteral("xdotool"), QStringLiteral("windowminimize"), idA}, false},
        {"restored", {QStringLiteral("xdotool"), QStringLiteral("windowactivate"), idA}, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_NO_FATAL_FAILURE(tool(step.tool));
        EXPECT_TRUE(handlesBecome(step.handle ? shown : QList<QRect>{})) << handles().size();
    }
    // A press where the handle stood finds no seam to drag on a desktop without windows.
    ASSERT_NO_FATAL_FAILURE(tool({QStringLiteral("wmctrl"), QStringLiteral("-s"), QStringLiteral("1")}));
    ASSERT_TRUE(handlesBecome({}));
    const std::optional<QRect> frameB = x.outerFrame(b.window);
    drag(shown.first().center().x(), {shown.first().center().x() + 200}, 50ms);
    ASSERT_NO_FATAL_FAILURE(tool({QStringLiteral("wmctrl"), QStringLiteral("-s"), QStringLiteral("0")}));
    ASSERT_TRUE(handlesBecome(shown));
    EXPECT_EQ(x.outerFrame(b.window), frameB);
    EXPECT_FALSE(RunningProgram::log(home).contains(QStringLiteral("Seam drag began")));

    x.stopClient(b);
    EXPECT_TRUE(handlesBecome({})) << handles().size();
}

// Without a compositor whatever a window draws is opaque: a resting handle draws nothing over the
// windows beside it, yet takes the press; the drag shows only the pill along the seam.
TEST_F(SeamHandles, WithoutACompositorAtRestChangeNoPixelOfTheWindowsBesideThem)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_FALSE(platform->panels().isCompositorRunning());
    const XSession::Client a = logo(), b = logo();
    ASSERT_NO_FATAL_FAILURE(place(a, "ctrl+alt+1", QRect(0, 0, 640, 1080)));
    ASSERT_NO_FATAL_FAILURE(place(b, "ctrl+alt+2", QRect(640, 0, 640, 1080)));
    ASSERT_TRUE(handlesBecome({QRect(633, 6, 14, 1068)})) << RunningProgram::log(home).toStdString();
    const std::uint32_t root = RunningProgram::root(x);
    const QRect strip(600, 0, 80, 1080);
    const auto screen = [&] { return RunningProgram::grab(x, root).copy(strip); };
    // Where the pixels of two images differ, as a rectangle in root coordinates.
    const auto differences = [&](const QImage &one, const QImage &other) {
        QRect where;
        for (int y = 0; y < one.height(); ++y) {
            for (int px = 0; px < one.width(); ++px) {
                if (one.pixel(px, y) != other.pixel(px, y))
                    where |= QRect(strip.x() + px, strip.y() + y, 1, 1);
            }
        }
        return where;
    };
    // The windows redraw for a while after they were placed.
    const auto settled = [&] {
        QImage now = screen(), before;
        eventually(
            [&] {
                before = now;
                eventually([] { return false; }, 300ms);
                now = screen();
                return now == before;
            },
            10s);
        return now;
    };
    const QImage withHandle = settled();
    ASSERT_FALSE(withHandle.isNull());

    // The drag draws the pill alone: 6 wide on the seam, 4 short of each end of the handle.
    probe->move(640, 500);
    eventually([] { return false; }, 100ms);
    probe->button(true);
    QRect pill;
    EXPECT_TRUE(eventually([&] {
        pill = differences(withHandle, screen());
        return !pill.isEmpty();
    })) << "no pill while dragging\n"
        << RunningProgram::log(home).toStdString();
    EXPECT_TRUE(QRect(637, 10, 6, 1060).contains(pill)) << describe(pill);
    probe->button(false);
    EXPECT_TRUE(eventually([&] { return differences(withHandle, screen()).isEmpty(); })) << "the pill stays";

    // Without the program, and so without any handle, the windows show exactly as they did.
    program->stop(10s);
    program.reset();
    ASSERT_TRUE(handlesBecome({}));
    const QRect changed = differences(withHandle, settled());
    EXPECT_TRUE(changed.isEmpty()) << "the resting handle changed " << describe(changed);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, SeamHandlesUnder,
    ::testing::Values(XSession::WindowManager::Openbox, XSession::WindowManager::IceWM),
    [](const auto &info) { return XSession::name(info.param).toStdString(); });

TEST_F(SeamHandles, UnderACompositorAreSeeThroughYetTakeTheDrag)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    ChildProcess::Options options;
    options.environment = x.environment();
    QString error;
    auto compositor = ChildProcess::start({QStringLiteral("xcompmgr")}, options, &error);
    ASSERT_TRUE(compositor) << error.toStdString();
    ASSERT_TRUE(eventually([&] { return platform->panels().isCompositorRunning(); }));
    ASSERT_NO_FATAL_FAILURE(launch());
    const XSession::Client a = logo(), b = logo();
    ASSERT_NO_FATAL_FAILURE(place(a, "ctrl+alt+1", QRect(0, 0, 640, 1080)));
    ASSERT_NO_FATAL_FAILURE(place(b, "ctrl+alt+2", QRect(640, 0, 640, 1080)));
    ASSERT_TRUE(handlesBecome({QRect(633, 6, 14, 1068)})) << RunningProgram::log(home).toStdString();
    // A window with an alpha channel, which the compositor blends with what lies beneath.
    // Read again once more: a refresh may have just replaced the handle's window.
    QList<std::uint32_t> shown;
    ASSERT_TRUE(eventually([&] {
        shown = RunningProgram::visibleWindows(x, handleTitle);
        return shown.size() == 1;
    }));
    EXPECT_TRUE(x.run({QStringLiteral("xwininfo"), QStringLiteral("-id"), QString::number(shown.first())})
                    .out.contains(QLatin1String("Depth: 32")));

    drag(640, {700, 760, 800}, 40ms);
    EXPECT_TRUE(eventually([&] { return x.outerFrame(b.window) == QRect(800, 0, 480, 1080); }))
        << describe(x.outerFrame(b.window));
    EXPECT_TRUE(handlesBecome({QRect(793, 6, 14, 1068)})) << handles().size();
    compositor->stop();
}
