#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "support/RunningProgram.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace std::chrono_literals;
using namespace RunningProgram;

// Focus mode in the built program on a real X session: the dimming over a plain backdrop, the
// cut-out over the focused window as it moves, glides and goes, clicks that pass through, two
// monitors, and no dimming at all without a compositor.
namespace {

const QColor plainDesktop(0x20, 0x40, 0x60);

bool near(const std::optional<QColor> &a, const QColor &b, int tolerance = 2)
{
    return a && std::abs(a->red() - b.red()) <= tolerance && std::abs(a->green() - b.green()) <= tolerance
        && std::abs(a->blue() - b.blue()) <= tolerance;
}

// `c` under black at `opacity`.
QColor dimmedColor(const QColor &c, double opacity)
{
    const double keep = 1.0 - opacity;
    return QColor(qRound(c.red() * keep), qRound(c.green() * keep), qRound(c.blue() * keep));
}

std::string describe(const std::optional<QColor> &c)
{
    return c ? c->name().toStdString() : std::string("none");
}

class FocusMode : public ::testing::Test
{
protected:
    XSession x;
    QTemporaryDir home;
    std::unique_ptr<ChildProcess> compositor;
    std::unique_ptr<ChildProcess> program;
    std::uint32_t rootWindow = 0;
    // What the desktop shows where no window is.
    QColor backdrop = plainDesktop;

    void TearDown() override
    {
        if (program)
            program->stop(10s);
        if (compositor)
            compositor->stop();
    }

    void startSession(bool withCompositor, bool twoMonitors = false)
    {
        ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";
        ASSERT_TRUE(x.start()) << x.errorString().toStdString();
        if (twoMonitors) {
            ASSERT_TRUE(x.splitIntoTwoMonitors()) << x.errorString().toStdString();
        }
        ASSERT_EQ(x.run({QStringLiteral("xsetroot"), QStringLiteral("-solid"), plainDesktop.name()}).exitCode, 0);
        rootWindow = root(x);
        ASSERT_TRUE(makeHome(home));
        // The tour would stand in the way.
        UserDefaults defaults(home.filePath(QStringLiteral(".config/Paneloom/com.orvaneapp.paneloom.json")));
        Preferences(defaults).setHasSeenFirstRunTour(true);
        if (withCompositor) {
            ASSERT_NO_FATAL_FAILURE(startCompositor());
        }
        // A compositor paints the desktop from a published root pixmap, else in its own grey:
        // xsetroot publishes none, so the grey shows once the compositor draws.
        if (withCompositor)
            waitUntil([&] { return pixel(x, rootWindow, QPoint(1500, 900)) != plainDesktop; }, 10s);
        const std::optional<QColor> desktop = pixel(x, rootWindow, QPoint(1500, 900));
        ASSERT_TRUE(desktop);
        backdrop = *desktop;
    }

    // Starts the program and sets its main window aside.
    void launch()
    {
        QString error;
        program = start(x, home, &error);
        ASSERT_TRUE(program) << error.toStdString();
        ASSERT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom")).size() == 1; }, 20s))
            << log(home).toStdString();
        const std::uint32_t main = visibleWindows(x, QStringLiteral("Paneloom")).first();
        x.run({QStringLiteral("xdotool"), QStringLiteral("windowminimize"), QString::number(main)});
        ASSERT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom")).isEmpty(); }, 20s));
    }

    // A session with a compositor, a white dock at `geometry` keeping `strut`
    // (_NET_WM_STRUT_PARTIAL), and the program, with an xlogo at `focused` focused.
    void startWithDock(const QString &geometry, const QString &strut, const QString &focused)
    {
        ASSERT_NO_FATAL_FAILURE(startSession(true));
        auto dock = x.startTypedWindows(QStringLiteral("pl-dock"), {QStringLiteral("dock"), geometry});
        ASSERT_TRUE(dock) << x.errorString().toStdString();
        const auto set = x.run({QStringLiteral("xprop"), QStringLiteral("-id"), QString::number(dock->window),
            QStringLiteral("-f"), QStringLiteral("_NET_WM_STRUT_PARTIAL"), QStringLiteral("32c"),
            QStringLiteral("-set"), QStringLiteral("_NET_WM_STRUT_PARTIAL"), strut});
        ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
        auto logo = x.startXlogo(focused);
        ASSERT_TRUE(logo) << x.errorString().toStdString();
        ASSERT_NO_FATAL_FAILURE(launch());
        activate(logo->window);
    }

    void activate(std::uint32_t window)
    {
        x.run({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
            QString::number(window)});
    }

    void startCompositor()
    {
        ChildProcess::Options options;
        options.environment = x.environment();
        options.logFile = home.filePath(QStringLiteral("xcompmgr.log"));
        QString error;
        compositor = ChildProcess::start({QStringLiteral("xcompmgr")}, options, &error);
        ASSERT_TRUE(compositor) << error.toStdString();
    }

    void toggle() { x.run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("ctrl+alt+period")}); }

    std::optional<QColor> at(int px, int py) const { return pixel(x, rootWindow, QPoint(px, py)); }

    // How long `condition` took to hold, polling as fast as the server answers; none when it
    // did not within `timeout`.
    static std::optional<std::chrono::milliseconds> timeUntil(
        const std::function<bool()> &condition, std::chrono::milliseconds timeout)
    {
        const auto started = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - started < timeout) {
            if (condition())
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - started);
        }
        return std::nullopt;
    }
};

} // namespace

TEST_F(FocusMode, DimsAroundTheFocusedWindowFollowsItAndLetsClicksThrough)
{
    ASSERT_NO_FATAL_FAILURE(startSession(true));
    // Side by side at one height, so the glide between them runs along one row.
    auto left = x.startXlogo(QStringLiteral("300x200+200+400"));
    auto right = x.startXlogo(QStringLiteral("300x200+1300+400"));
    ASSERT_TRUE(left && right) << x.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(launch());
    activate(left->window);
    const QRect leftFrame = *x.outerFrame(left->window);
    const QRect rightFrame = *x.outerFrame(right->window);
    const int rowY = leftFrame.center().y();
    const QList<QColor> plainRow = row(x, rootWindow, QPoint(0, rowY), 1920);
    ASSERT_EQ(plainRow.size(), 1920);
    const QPoint inside = leftFrame.center();
    const std::optional<QColor> insideBefore = at(inside.x(), inside.y());
    const std::optional<QColor> cornerBefore = at(leftFrame.x() + 1, leftFrame.y() + 1);
    ASSERT_TRUE(near(at(1500, 900), backdrop)) << describe(at(1500, 900));

    // On: dimmed at once (the fade is 0.25 s), the window itself clear, its rounded corner dimmed.
    toggle();
    const auto on = timeUntil([&] { return near(at(1500, 900), dimmedColor(backdrop, 0.45)); }, 10s);
    ASSERT_TRUE(on) << describe(at(1500, 900)) << log(home).toStdString();
    // How fast is the benchmark's to say; a busy machine only makes it slower.
    RecordProperty("dimmed_ms", int(std::chrono::duration_cast<std::chrono::milliseconds>(*on).count()));
    EXPECT_EQ(visibleWindows(x, QStringLiteral("Paneloom Focus Dim")).size(), 1u);
    EXPECT_TRUE(near(at(inside.x(), inside.y()), *insideBefore));
    EXPECT_TRUE(near(at(leftFrame.x() + 1, leftFrame.y() + 1), dimmedColor(*cornerBefore, 0.45)))
        << describe(at(leftFrame.x() + 1, leftFrame.y() + 1));

    // The focus passing to the other window glides the cut-out along the row.
    const auto holeLeftEdge = [&]() -> std::optional<int> {
        const QList<QColor> now = row(x, rootWindow, QPoint(0, rowY), 1920);
        for (int i = 0; i < now.size(); ++i) {
            if (near(now[i], plainRow[i]) && !near(now[i], dimmedColor(plainRow[i], 0.45)))
                return i;
        }
        return std::nullopt;
    };
    const auto glides = [&] { return log(home).count(QStringLiteral("Focus cut-out glides")); };
    const qsizetype glidesBefore = glides();
    x.run({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QString::number(right->window)});
    // Watched until the cut-out arrives. How many frames are seen on the way is the machine's to
    // say (a busy one may draw none between the ends), so they are recorded, not asserted; that
    // the cut-out glides rather than jumps is the program's word for it, and the frames of a glide
    // are timed on a fake clock in the unit tests.
    std::set<int> between;
    const auto glideStart = std::chrono::steady_clock::now();
    std::optional<int> edge;
    while (std::chrono::steady_clock::now() - glideStart < 10s && (edge = holeLeftEdge()) != rightFrame.x()) {
        if (edge && *edge > leftFrame.x() + 2 && *edge < rightFrame.x() - 2)
            between.insert(*edge);
    }
    EXPECT_EQ(edge, rightFrame.x()) << edge.value_or(-1);
    RecordProperty("glide_positions", int(between.size()));
    EXPECT_TRUE(waitUntil([&] { return glides() > glidesBefore; }, 10s)) << "the cut-out jumped instead of gliding";

    // Moving the focused window moves the cut-out with it.
    x.run({QStringLiteral("xdotool"), QStringLiteral("windowmove"), QString::number(right->window),
        QStringLiteral("1100"), QStringLiteral("600")});
    const auto moved = timeUntil(
        [&] {
            const std::optional<QRect> frame = x.outerFrame(right->window);
            return frame && frame->y() > rightFrame.y() + 100 && at(frame->right() - 8, frame->bottom() - 8)
                && at(frame->right() - 8, frame->bottom() - 8)->lightness() > 240
                && near(at(rightFrame.right() - 8, rightFrame.top() + 8), dimmedColor(backdrop, 0.45));
        },
        10s);
    ASSERT_TRUE(moved);
    RecordProperty("followed_ms", int(std::chrono::duration_cast<std::chrono::milliseconds>(*moved).count()));

    // Clicks pass through the dimming to the window beneath.
    x.run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QString::number(inside.x()),
        QString::number(inside.y()), QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(waitUntil(
        [&] {
            return x.run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow")}).out.trimmed().toUInt()
                == left->window;
        },
        10s));

    // With every window minimised, all of the display is dimmed.
    x.run({QStringLiteral("xdotool"), QStringLiteral("windowminimize"), QString::number(left->window)});
    x.run({QStringLiteral("xdotool"), QStringLiteral("windowminimize"), QString::number(right->window)});
    EXPECT_TRUE(waitUntil([&] { return near(at(inside.x(), inside.y()), dimmedColor(backdrop, 0.45)); }, 10s))
        << describe(at(inside.x(), inside.y()));

    // Off: the dimming goes at once.
    toggle();
    const auto off = timeUntil([&] { return near(at(1500, 900), backdrop); }, 10s);
    ASSERT_TRUE(off);
    RecordProperty("cleared_ms", int(std::chrono::duration_cast<std::chrono::milliseconds>(*off).count()));
    EXPECT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom Focus Dim")).isEmpty(); }, 10s));
}

TEST_F(FocusMode, TheDesktopsPanelIsNotDimmed)
{
    // A white dock along the top that keeps its 30 pixels clear of windows.
    ASSERT_NO_FATAL_FAILURE(startWithDock(
        QStringLiteral("1920x30+0+0"), QStringLiteral("0,0,30,0,0,0,0,0,0,1919,0,0"), QStringLiteral("300x200+200+400")));
    ASSERT_TRUE(waitUntil([&] { return near(at(1500, 15), Qt::white); }, 10s)) << describe(at(1500, 15));

    toggle();
    ASSERT_TRUE(waitUntil([&] { return near(at(1500, 900), dimmedColor(backdrop, 0.45)); }, 10s))
        << describe(at(1500, 900)) << log(home).toStdString();
    EXPECT_TRUE(near(at(1500, 15), Qt::white)) << describe(at(1500, 15));
    EXPECT_TRUE(near(at(10, 29), Qt::white)) << describe(at(10, 29));
    EXPECT_TRUE(near(at(10, 31), dimmedColor(backdrop, 0.45))) << "just below it the desktop is dimmed";
}

// A dock along only part of its edge: the desktop above and below it is dimmed like the rest.
TEST_F(FocusMode, TheDesktopBesideADockAlongPartOfAnEdgeIsDimmed)
{
    ASSERT_NO_FATAL_FAILURE(startWithDock(QStringLiteral("30x800+0+100"), QStringLiteral("30,0,0,0,100,899,0,0,0,0,0,0"),
        QStringLiteral("300x200+600+400")));
    ASSERT_TRUE(waitUntil([&] { return near(at(15, 500), Qt::white); }, 10s)) << describe(at(15, 500));

    toggle();
    ASSERT_TRUE(waitUntil([&] { return near(at(1500, 900), dimmedColor(backdrop, 0.45)); }, 10s))
        << describe(at(1500, 900)) << log(home).toStdString();
    EXPECT_TRUE(near(at(15, 500), Qt::white)) << "the dock: " << describe(at(15, 500));
    EXPECT_TRUE(near(at(15, 99), dimmedColor(backdrop, 0.45))) << "above it: " << describe(at(15, 99));
    EXPECT_TRUE(near(at(15, 50), dimmedColor(backdrop, 0.45))) << describe(at(15, 50));
    EXPECT_TRUE(near(at(15, 900), dimmedColor(backdrop, 0.45))) << "below it: " << describe(at(15, 900));
    EXPECT_TRUE(near(at(15, 1000), dimmedColor(backdrop, 0.45))) << describe(at(15, 1000));
}

// Monitors that overlap, or mirror one another, show the same part of the desktop twice; it is
// dimmed once, as everywhere else.
TEST_F(FocusMode, WhereMonitorsOverlapTheDesktopIsDimmedOnce)
{
    ASSERT_NO_FATAL_FAILURE(startSession(true));
    auto logo = x.startXlogo(QStringLiteral("300x200+1500+100"));
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(launch());
    activate(logo->window);
    struct Case
    {
        const char *name;
        const char *left;
        const char *right;
        QList<QPoint> dimmed;
    };
    const Case cases[] = {
        {"overlapping", "1200/300x1080/286+0+0", "1200/300x1080/286+720+0",
            {QPoint(300, 900), QPoint(960, 900), QPoint(1700, 900)}},
        {"mirrored", "1920/500x1080/286+0+0", "1920/500x1080/286+0+0", {QPoint(300, 900), QPoint(1700, 900)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto displayChanges = [&] { return log(home).count(QStringLiteral("Displays changed")); };
        const qsizetype before = displayChanges();
        // The monitors of the case before go first (a monitor of the output's own may not be
        // there at all).
        for (const char *name : {"PL-LEFT", "PL-RIGHT"})
            x.run({QStringLiteral("xrandr"), QStringLiteral("--delmonitor"), QLatin1String(name)});
        for (const auto &[name, geometry, output] : {std::tuple{"PL-LEFT", c.left, "screen"},
                 std::tuple{"PL-RIGHT", c.right, "none"}}) {
            const auto set = x.run({QStringLiteral("xrandr"), QStringLiteral("--setmonitor"), QLatin1String(name),
                QLatin1String(geometry), QLatin1String(output)});
            ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
        }
        ASSERT_TRUE(waitUntil([&] { return displayChanges() > before; }, 10s)) << log(home).toStdString();
        toggle();
        for (const QPoint &p : c.dimmed) {
            EXPECT_TRUE(waitUntil([&] { return near(at(p.x(), p.y()), dimmedColor(backdrop, 0.45)); }, 10s))
                << p.x() << "," << p.y() << ": " << describe(at(p.x(), p.y())) << " for "
                << dimmedColor(backdrop, 0.45).name().toStdString();
        }
        toggle();
        EXPECT_TRUE(waitUntil([&] { return near(at(960, 900), backdrop); }, 10s));
    }
}

TEST_F(FocusMode, AWindowAcrossTwoMonitorsIsCutOutOfBoth)
{
    ASSERT_NO_FATAL_FAILURE(startSession(true, true));
    auto logo = x.startXlogo(QStringLiteral("600x300+660+300"));
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(launch());
    activate(logo->window);
    const QRect frame = *x.outerFrame(logo->window);
    const QPoint leftPart(frame.left() + 20, frame.bottom() - 20);
    const QPoint rightPart(frame.right() - 20, frame.bottom() - 20);
    const std::optional<QColor> leftBefore = at(leftPart.x(), leftPart.y());
    const std::optional<QColor> rightBefore = at(rightPart.x(), rightPart.y());

    toggle();
    ASSERT_TRUE(waitUntil([&] { return near(at(100, 900), dimmedColor(backdrop, 0.45)); }, 10s))
        << log(home).toStdString();
    EXPECT_TRUE(waitUntil([&] { return near(at(1800, 900), dimmedColor(backdrop, 0.45)); }, 10s));
    EXPECT_EQ(visibleWindows(x, QStringLiteral("Paneloom Focus Dim")).size(), 2u);
    EXPECT_TRUE(near(at(leftPart.x(), leftPart.y()), *leftBefore));
    EXPECT_TRUE(near(at(rightPart.x(), rightPart.y()), *rightBefore));
}

// Without a compositor the hot key only says why nothing can be dimmed: focus mode stays off, so a
// compositor that starts later dims nothing until the user asks again.
TEST_F(FocusMode, WithoutACompositorItStaysOffNothingIsDrawnAndACardSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(startSession(false));
    auto logo = x.startXlogo(QStringLiteral("300x200+200+400"));
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(launch());
    activate(logo->window);

    toggle();
    EXPECT_TRUE(
        waitUntil([&] { return log(home).contains(QStringLiteral("Focus dimming needs a compositing manager")); }, 20s))
        << log(home).toStdString();
    // The program has handled the toggle and said why it draws nothing: no panel came up.
    EXPECT_TRUE(visibleWindows(x, QStringLiteral("Paneloom Focus Dim")).isEmpty());
    // The user is told on the display, for a moment.
    EXPECT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom Layout HUD")).size() == 1; }, 10s))
        << log(home).toStdString();
    EXPECT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom Layout HUD")).isEmpty(); }, 10s))
        << "the card stays";
    const QImage screen = grab(x, rootWindow);
    ASSERT_FALSE(screen.isNull());
    int black = 0;
    for (int py = 0; py < screen.height(); py += 4) {
        for (int px = 0; px < screen.width(); px += 4)
            black += screen.pixel(px, py) == qRgb(0, 0, 0);
    }
    // xlogo draws its logo in black; a dimming panel drawn opaque would blacken the display.
    EXPECT_LT(black, screen.width() * screen.height() / 16 / 20);
    EXPECT_TRUE(near(at(1500, 900), backdrop));

    ASSERT_NO_FATAL_FAILURE(startCompositor());
    ASSERT_TRUE(waitUntil([&] { return log(home).contains(QStringLiteral("A compositor runs")); }, 10s))
        << log(home).toStdString();
    // The program makes its panels anew for the compositor at once; nothing of focus mode among them.
    EXPECT_FALSE(waitUntil([&] { return !visibleWindows(x, QStringLiteral("Paneloom Focus Dim")).isEmpty(); }, 3s))
        << log(home).toStdString();
    // Asked again, with a compositor, it dims.
    toggle();
    EXPECT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom Focus Dim")).size() == 1; }, 10s))
        << log(home).toStdString();
}

// A compositor that stops while focus mode dims leaves things as if none had ever run: focus mode
// is off, and the hot key says why on the display, each time, dimming nothing. (The tray's item
// follows the same state: unticked and greyed out, with the note below it.)
TEST_F(FocusMode, WhenTheCompositorStopsItIsOffAsIfNoneHadRun)
{
    ASSERT_NO_FATAL_FAILURE(startSession(true));
    auto logo = x.startXlogo(QStringLiteral("300x200+200+400"));
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(launch());
    activate(logo->window);

    toggle();
    ASSERT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom Focus Dim")).size() == 1; }, 10s))
        << log(home).toStdString();
    compositor->stop();
    compositor.reset();
    ASSERT_TRUE(waitUntil([&] { return log(home).contains(QStringLiteral("focus mode is turned off")); }, 10s))
        << log(home).toStdString();
    EXPECT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom Focus Dim")).isEmpty(); }, 10s));

    // The hot key, twice: the card says why each time, and nothing is dimmed.
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        toggle();
        EXPECT_TRUE(
            waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom Layout HUD")).size() == 1; }, 10s))
            << "no card\n" << log(home).toStdString();
        EXPECT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom Layout HUD")).isEmpty(); }, 10s))
            << "the card stays";
        EXPECT_TRUE(visibleWindows(x, QStringLiteral("Paneloom Focus Dim")).isEmpty());
    }
    EXPECT_EQ(log(home).count(QStringLiteral("focus mode stays off")), 2) << log(home).toStdString();
    EXPECT_TRUE(near(at(1500, 900), plainDesktop)) << describe(at(1500, 900));
}
