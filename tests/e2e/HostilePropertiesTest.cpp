// The built program on a real X session (Xvfb 1920 × 1080, openbox, an xlogo placed by the
// program's hot keys into "Three Columns") while another client writes nonsense into properties
// the program reads: the root's window lists, a window's frame extents and its size hints. Any
// client may write them; a broken window manager or dock does it by accident. The program must
// keep answering and place the window as it would without the nonsense.
//
// How fast the program answers is printed with each case ("answered after"); the deadlines
// asserted are generous, as the machine running the tests may be busy: the faults they catch
// froze the program for minutes.
#include "support/TestMessages.h"
#include "support/DescribeRect.h"
#include "support/OtherClient.h"
#include "support/RunningProgram.h"
#include "support/XSession.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Three Columns on the 1920 × 1080 screen, no gap and no margin.
const QRect zoneOne(0, 0, 640, 1080);
const QRect zoneTwo(640, 0, 640, 1080);
const QRect zoneThree(1280, 0, 640, 1080);

// Long enough for a program under the sanitizers on a busy machine; far shorter than the freezes
// these cases caught.
constexpr auto answerDeadline = 30s;

class HostileProperties : public ::testing::Test
{
protected:
    XSession x;
    QTemporaryDir home;
    std::unique_ptr<ChildProcess> program;
    // A client like any other, writing the properties.
    std::unique_ptr<OtherClient> writer;
    XSession::Client logo;

    void TearDown() override
    {
        if (program)
            program->stop(10s);
    }

    // The program with its main window shown, and an xlogo it has placed once into zone three
    // (the first key sent into a fresh server can be lost on its way, so that one is retried).
    void launch()
    {
        ASSERT_TRUE(QFile::exists(RunningProgram::bundledExecutable())) << "build the Paneloom target first";
        ASSERT_TRUE(x.start()) << x.errorString().toStdString();
        writer = std::make_unique<OtherClient>(x.display());
        ASSERT_TRUE(RunningProgram::makeHome(home));
        ASSERT_TRUE(RunningProgram::markTourSeen(home));
        QString error;
        program = RunningProgram::start(x, home, &error);
        ASSERT_TRUE(program) << error.toStdString();
        ASSERT_TRUE(RunningProgram::waitUntil(
            [&] { return RunningProgram::visibleWindows(x, QStringLiteral("Paneloom")).size() == 1; }, 30s))
            << RunningProgram::log(home).toStdString();
        const auto started = x.startXlogo(QStringLiteral("300x200+700+300"));
        ASSERT_TRUE(started) << x.errorString().toStdString();
        logo = *started;
        bool placed = false;
        for (int attempt = 0; attempt < 3 && !placed; ++attempt)
            placed = press("ctrl+alt+3", [&] { return x.outerFrame(logo.window) == zoneThree; }, 10s).has_value();
        ASSERT_TRUE(placed) << "the first placement never happened: " << describe(x.outerFrame(logo.window)) << "\n"
                            << RunningProgram::log(home).toStdString();
    }

    // Focuses the xlogo, presses `chord` and waits until `placed` holds; how long that took.
    std::optional<std::chrono::milliseconds> press(
        const char *chord, const std::function<bool()> &placed, std::chrono::milliseconds deadline)
    {
        const QString id = QString::number(logo.window);
        // The program's own windows may take the focus as they open under load.
        RunningProgram::waitUntil(
            [&] {
                x.run({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
                return x.run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow")}).out.trimmed() == id;
            },
            10s);
        QElapsedTimer timer;
        timer.start();
        if (x.run({QStringLiteral("xdotool"), QStringLiteral("key"), QString::fromLatin1(chord)}).exitCode != 0)
            return std::nullopt;
        if (!RunningProgram::waitUntil(placed, deadline))
            return std::nullopt;
        return std::chrono::milliseconds(timer.elapsed());
    }

    // Presses `chord` and expects `frame` to read `expected` within the deadline; prints how long
    // the program took to answer (`what` it was).
    void expectAnswer(
        const char *what, const char *chord, const std::function<std::optional<QRect>()> &frame, const QRect &expected)
    {
        const auto answered = press(chord, [&] { return frame() == expected; }, answerDeadline);
        EXPECT_TRUE(answered) << what << ": expected " << describe(expected) << ", found " << describe(frame()) << "\n"
                              << RunningProgram::log(home).toStdString();
        if (answered)
            std::cout << what << ": answered after " << answered->count() << " ms" << std::endl;
    }
    std::optional<QRect> outerFrame() const { return x.outerFrame(logo.window); }
    void writeWindowLists(const std::vector<std::uint32_t> &ids)
    {
        writer->write32(writer->root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, ids);
        writer->write32(writer->root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW, ids);
    }
    std::optional<QRect> clientArea() const { return x.clientGeometry(logo.window); }
};

} // namespace

// Lists that name tens of thousands of ids that are no windows, or one window over and over: the
// program reads each id once, leaves out what is no window, and goes on placing the real ones.
TEST_F(HostileProperties, WindowListsFullOfNonWindowsNeitherFreezeTheProgramNorHideTheRealOnes)
{
    // The program says once that the lists name more ids than one read asks about (that it leaves
    // out ids that are no windows it says too, but as information: a closing window is named
    // until the window manager has seen it go).
    TestMessages::expect(QStringLiteral("x11"), QStringLiteral("wait for later reads"));
    ASSERT_NO_FATAL_FAILURE(launch());
    const std::vector<std::uint32_t> real = writer->read32(writer->root(), "_NET_CLIENT_LIST");
    ASSERT_FALSE(real.empty());
    const auto bogus = [&](std::uint32_t count) {
        // Ids no client has, then the real windows.
        std::vector<std::uint32_t> ids;
        for (std::uint32_t i = 0; i < count; ++i)
            ids.push_back(0x7000000 + i);
        ids.insert(ids.end(), real.begin(), real.end());
        return ids;
    };
    // Each case moves the xlogo out of the zone the one before left it in.
    const struct
    {
        const char *name;
        std::vector<std::uint32_t> lists;
        const char *chord;
        QRect zone;
    } cases[] = {
        {"60,000 ids that are no windows", bogus(60000), "ctrl+alt+1", zoneOne},
        {"the xlogo listed 60,000 times", std::vector<std::uint32_t>(60000, logo.window), "ctrl+alt+2", zoneTwo},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeWindowLists(c.lists);
        expectAnswer(c.name, c.chord, [&] { return outerFrame(); }, c.zone);
        writeWindowLists(real);
    }
}

// Frame extents no window on the screen can have count as none, as under a window manager that
// publishes none: the decoration is read from the window manager's frame, so the xlogo's frame
// lands in the zone (not its client area, with the frame past the screen's edge), and the
// program stays free to answer the next chord.
TEST_F(HostileProperties, FrameExtentsNoWindowCanHaveCountAsNoneAndTheFrameStillLandsInTheZone)
{
    TestMessages::expect(QStringLiteral("x11"), QStringLiteral("has frame extents"));
    ASSERT_NO_FATAL_FAILURE(launch());
    const std::optional<QMargins> decoration = x.frameExtents(logo.window);
    ASSERT_TRUE(decoration);
    const std::vector<std::uint32_t> real = writer->read32(logo.window, "_NET_FRAME_EXTENTS");
    // The frame as openbox draws it, whatever the property says.
    const auto drawnFrame = [&]() -> std::optional<QRect> {
        const std::optional<QRect> client = clientArea();
        return client ? std::optional(client->marginsAdded(*decoration)) : std::nullopt;
    };
    const struct
    {
        const char *name;
        std::uint32_t side;
        const char *logged;
        const char *chord;
        QRect zone;
    } cases[] = {
        {"0xFFFFFFFF on each side", 0xFFFFFFFF, "frame extents (4294967295, 4294967295", "ctrl+alt+1", zoneOne},
        // Logged once per window: the first case said it.
        {"40000 on each side", 40000, nullptr, "ctrl+alt+2", zoneTwo},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writer->write32(logo.window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {c.side, c.side, c.side, c.side});
        expectAnswer(c.name, c.chord, drawnFrame, c.zone);
        EXPECT_TRUE(RunningProgram::log(home).contains(QLatin1String(c.logged)))
            << RunningProgram::log(home).toStdString();
        writer->write32(logo.window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, real);
    }
    expectAnswer(
        "the next chord with the real extents", "ctrl+alt+3", [&] { return outerFrame(); }, zoneThree);
}

// A minimum size larger than the screen, which openbox grows the window to: the hints count as
// none (logged once), and every panel the snap shows stays on the monitor, however large the
// window it marks; the program keeps answering.
TEST_F(HostileProperties, SizeHintsNoWindowOnTheScreenCanHaveCountAsNoneAndThePanelsStayOnTheMonitor)
{
    TestMessages::expect(QStringLiteral("x11"), QStringLiteral("has size hints"));
    ASSERT_NO_FATAL_FAILURE(launch());
    const QRect monitor(0, 0, 1920, 1080);
    //                      flags x  y  w  h  minimum       max   inc   aspect      base  gravity
    std::vector<std::uint32_t> hints = {16, 0, 0, 0, 0, 40000, 40000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    writer->write32(logo.window, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS, hints);
    ASSERT_TRUE(RunningProgram::waitUntil(
        [&] {
            const std::optional<QRect> frame = outerFrame();
            return frame && frame->width() > monitor.width() && frame->height() > monitor.height();
        },
        10s))
        << "openbox did not grow the window to its minimum size: " << describe(outerFrame());

    // Every ghost seen while the program answers the chord.
    QList<QRect> ghosts;
    const auto sawGhost = [&] {
        ghosts += RunningProgram::panelFrames(x, QStringLiteral("Paneloom Snap Ghost"));
        return !ghosts.isEmpty();
    };
    const auto answered = press("ctrl+alt+1", sawGhost, answerDeadline);
    ASSERT_TRUE(answered) << "no snap ghost showed\n" << RunningProgram::log(home).toStdString();
    std::cout << "a ghost showed after " << answered->count() << " ms" << std::endl;
    for (const QRect &ghost : std::as_const(ghosts))
        EXPECT_TRUE(monitor.contains(ghost)) << "a ghost of " << describe(ghost) << " past the monitor";
    const QString log = RunningProgram::log(home);
    EXPECT_EQ(log.count(QStringLiteral("size hints (16, 0, 0, 0, 0, 40000, 40000")), 1) << log.toStdString();

    // With the hints gone, the window goes where it is sent.
    hints[0] = 0;
    writer->write32(logo.window, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS, hints);
    expectAnswer(
        "the next chord without the hints", "ctrl+alt+2", [&] { return outerFrame(); }, zoneTwo);
}
