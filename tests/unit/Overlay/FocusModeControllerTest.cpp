/*
 * Tests the controller that decides which parts of the desktop are dimmed and where the focused
 * window is cut out. Focus joins a simulated desktop to a real controller and gives it a factory
 * for fake surfaces, and both the factory and the surfaces write into one shared Recorder. A test
 * changes the desktop and compares what was recorded, calling takeHoles() to drop the entries of
 * earlier steps. Panels are numbered by their place in Recorder::made, which is never cleared, so
 * panels built later get higher numbers.
 */
#include "Overlay/FocusModeController.h"

#include "support/LogCursor.h"
#include "support/SimDesktop.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// What the controller asked of the dimming panels, in order.
struct Recorder
{
    // One setHole() call. The rectangle is in the panel's own coordinates, and no rectangle means
    // the whole panel is dimmed.
    struct Hole
    {
        int panel = 0;
        std::optional<QRectF> hole;
        bool animated = false;
    };
    // Frames as the controller passed them to the factory, in desktop coordinates. Entries stay
    // after a panel is gone, so the size counts every panel ever made.
    QList<QRectF> made;
    QList<Hole> holes;
    // Holds the opacity each panel was created with as well as later setDimOpacity() calls, in the
    // order they came.
    QList<std::pair<int, double>> opacities;
    QList<std::pair<int, QRegion>> areas;
    QList<std::pair<int, std::chrono::milliseconds>> retired;
    // Surfaces constructed minus surfaces destroyed, whether they were retired or simply dropped
    // by their owner.
    int alive = 0;

    // Returns the calls so far and leaves the list empty, so the next check sees only what came
    // after.
    QList<Hole> takeHoles() { return std::exchange(holes, {}); }
};

// Stands in for a dimming panel: it draws nothing and logs each request under its own number. It
// keeps a reference to the recorder and writes to it even from its destructor, so the recorder has
// to outlive it.
class FakeSurface final : public FocusDimSurface
{
public:
    FakeSurface(Recorder &recorder, int index)
        : m_recorder(recorder)
        , m_index(index)
    {
        ++m_recorder.alive;
    }
    ~FakeSurface() override { --m_recorder.alive; }
    void setHole(const std::optional<QRectF> &hole, bool animated) override
    {
        m_recorder.holes << Recorder::Hole{m_index, hole, animated};
    }
    void setDimOpacity(double opacity) override { m_recorder.opacities << std::pair{m_index, opacity}; }
    void setDimArea(const QRegion &area) override { m_recorder.areas << std::pair{m_index, area}; }
    // The surface destroys itself here, so the caller must have released its ownership first or it
    // would be deleted twice. The entry is written before that, because the members are gone
    // afterwards. There is no fade to wait for: alive drops within the call.
    void retire(std::chrono::milliseconds duration) override
    {
        m_recorder.retired << std::pair{m_index, duration};
        delete this;
    }

private:
    Recorder &m_recorder;
    int m_index;
};

// A desktop with one 1920 by 1080 screen and a running compositor unless told otherwise. The
// controller is built but left off, so a test can add windows before calling turnOn().
struct Focus : SimDesktop
{
    // Must stay above the controller. Members are destroyed in reverse order, and surfaces the
    // controller still owns lower the alive count as they go.
    Recorder recorder;
    std::unique_ptr<FocusModeController> controller;

    explicit Focus(QList<QRectF> screens = {QRectF(0, 0, 1920, 1080)}, bool compositor = true)
    {
        // Screens and compositor state are in place before the display manager and the controller
        // are built, so neither sees them as a change.
        for (const QRectF &screen : screens)
            sim.addScreen(screen);
        sim.panels().setCompositorRunning(compositor);
        displays = std::make_unique<DisplayManager>(sim.displays());
        // The factory captures this fixture by its address, so a Focus must not be copied or moved
        // once built.
        controller = std::make_unique<FocusModeController>(preferences, reducedMotion, *displays, sim.windows(),
            sim.desktops(), scheduler, sim.panels(),
            [this](const QRectF &frameAX, double opacity) -> std::unique_ptr<FocusDimSurface> {
                // The frame is appended first, so the new panel's number is the size less one: the
                // first panel is 0. The opacity is logged under that same number.
                recorder.made << frameAX;
                recorder.opacities << std::pair{int(recorder.made.size()) - 1, opacity};
                return std::make_unique<FakeSurface>(recorder, int(recorder.made.size()) - 1);
            });
    }

    void turnOn()
    {
        // Set before start(), so whatever start() runs already finds the controller on. turnOff()
        // keeps the same order.
        controller->isOn = true;
        controller->start();
    }
    void turnOff()
    {
        controller->isOn = false;
        controller->stop();
    }
};

// Compares call by call in order, so an extra, missing or reordered call fails as well. The size
// check comes first and keeps the indexing in range.
bool sameHoles(const QList<Recorder::Hole> &a, const QList<Recorder::Hole> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].panel != b[i].panel || a[i].hole != b[i].hole || a[i].animated != b[i].animated)
            return false;
    }
    return true;
}

} // namespace

TEST(FocusModeController, TurningOnDimsEveryDisplayAndCutsTheFocusedWindowOut)
{
    Focus f;
    const WindowRef editor = f.sim.addWindow({.pid = 10, .appId = "editor", .frame = QRectF(100, 50, 800, 600)});
    f.turnOn();
    EXPECT_EQ(f.recorder.made, QList<QRectF>{QRectF(0, 0, 1920, 1080)});
    EXPECT_EQ(f.recorder.opacities, (QList<std::pair<int, double>>{{0, 0.45}}));
    // The display starts at the origin, so the hole in panel coordinates equals the window's
    // frame.
    EXPECT_TRUE(sameHoles(f.recorder.takeHoles(), {{0, QRectF(100, 50, 800, 600), false}}));
    EXPECT_EQ(f.controller->lastHoleAX(), QRectF(100, 50, 800, 600));

    // A still window costs nothing, however often the desktop reports or the poll asks.
    f.scheduler.advance(2s);
    f.sim.setTitle(editor, QStringLiteral("renamed"));
    EXPECT_TRUE(f.recorder.takeHoles().isEmpty());
}

TEST(FocusModeController, RefreshRules)
{
    struct Case
    {
        const char *name;
        // Runs after dimming is on and the first cut-out has been taken off the record.
        std::function<void(Focus &, WindowRef first, WindowRef second)> change;
        std::optional<QRectF> hole;
        bool animated;
    };
    // Only the focus passing between windows glides, and only with snap animations on and no wish
    // for less motion; a moved or resized window is followed by jumps. Minimising the focused
    // window gives no cut-out at all, although the other window is still visible.
    const Case cases[] = {
        {"moving the focused window follows it at once",
            [](Focus &f, WindowRef first, WindowRef) { f.sim.setUserFrame(first, QRectF(300, 60, 800, 600)); },
            QRectF(300, 60, 800, 600), false},
        {"resizing it too",
            [](Focus &f, WindowRef first, WindowRef) { f.sim.setUserFrame(first, QRectF(0, 0, 400, 300)); },
            QRectF(0, 0, 400, 300), false},
        {"the focus passing to another window glides",
            [](Focus &f, WindowRef, WindowRef second) { f.sim.activate(second); }, QRectF(1000, 200, 600, 500), true},
        {"without snap animations it jumps",
            [](Focus &f, WindowRef, WindowRef second) {
                // Changed before the activation, because activating a window already moves the
                // cut-out. The reduced motion case below depends on the same order.
                f.preferences.setAnimateSnaps(false);
                f.sim.activate(second);
            },
            QRectF(1000, 200, 600, 500), false},
        {"nor when the desktop asks for less motion",
            [](Focus &f, WindowRef, WindowRef second) {
                f.reducedMotion.reduced = true;
                f.sim.activate(second);
            },
            QRectF(1000, 200, 600, 500), false},
        {"minimising dims the whole display",
            [](Focus &f, WindowRef first, WindowRef) { f.sim.setMinimized(first, true); }, std::nullopt, false},
        {"a window one point wide gets no cut-out",
            [](Focus &f, WindowRef first, WindowRef) { f.sim.setUserFrame(first, QRectF(10, 10, 1, 400)); },
            std::nullopt, false},
        {"a window one point high neither",
            [](Focus &f, WindowRef first, WindowRef) { f.sim.setUserFrame(first, QRectF(10, 10, 400, 1)); },
            std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Focus f;
        const WindowRef second = f.sim.addWindow({.pid = 11, .appId = "viewer", .frame = QRectF(1000, 200, 600, 500)});
        // Added last, and so the window that has the focus when dimming starts.
        const WindowRef first = f.sim.addWindow({.pid = 10, .appId = "editor", .frame = QRectF(100, 50, 800, 600)});
        f.turnOn();
        f.recorder.takeHoles();
        c.change(f, first, second);
        // The change itself may already have moved the hole. Exactly one call is expected in
        // total, so a refresh that finds nothing new must stay silent.
        f.controller->refresh();
        EXPECT_TRUE(sameHoles(f.recorder.takeHoles(), {{0, c.hole, c.animated}}));
    }
}

TEST(FocusModeController, FrameReportsMoveTheCutOutOnlyForTheWindowThatHasTheFocus)
{
    // Two windows on the same spot: the focus passing between them leaves the cut-out as it is,
    // yet it belongs to the other window from then on.
    Focus f;
    const WindowRef back = f.sim.addWindow({.pid = 11, .appId = "viewer", .frame = QRectF(100, 50, 800, 600)});
    const WindowRef front = f.sim.addWindow({.pid = 10, .appId = "editor", .frame = QRectF(100, 50, 800, 600)});
    f.turnOn();
    f.recorder.takeHoles();
    // The focus moves but the rectangle is the same, so no panel is told anything. The frame
    // reports below show which window the controller now follows.
    f.sim.activate(back);
    EXPECT_TRUE(f.recorder.takeHoles().isEmpty());

    f.sim.setUserFrame(front, QRectF(900, 100, 800, 600));
    EXPECT_TRUE(f.recorder.takeHoles().isEmpty()) << "a window without the focus moved";
    EXPECT_EQ(f.controller->lastHoleAX(), QRectF(100, 50, 800, 600));

    // No refresh and no poll: the report alone moves the cut-out.
    f.sim.setUserFrame(back, QRectF(300, 60, 800, 600));
    EXPECT_TRUE(sameHoles(f.recorder.takeHoles(), {{0, QRectF(300, 60, 800, 600), false}}));
}

TEST(FocusModeController, WithoutAFocusedWindowEverythingIsDimmedUntilOneIsFocused)
{
    Focus f;
    // Passing false adds the window without giving it the focus. No frame is given either, so it
    // gets the simulation's own, seen below as (100, 100, 800, 600).
    const WindowRef editor = f.sim.addWindow({.pid = 10, .appId = "editor"}, false);
    f.sim.setMinimized(editor, true);
    f.turnOn();
    EXPECT_EQ(f.recorder.made.size(), 1);
    EXPECT_TRUE(f.recorder.takeHoles().isEmpty()) << "no cut-out before, none now: nothing to draw";

    f.sim.setMinimized(editor, false);
    f.sim.activate(editor);
    // The first cut-out appears without a glide: there was none to glide from.
    EXPECT_TRUE(sameHoles(f.recorder.takeHoles(), {{0, QRectF(100, 100, 800, 600), false}}));
}

TEST(FocusModeController, AWindowAcrossTwoDisplaysIsCutOutOfEach)
{
    // Side by side, and a third display below the first.
    Focus f({QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1280, 1024), QRectF(0, 1080, 1600, 900)});
    f.sim.addWindow({.pid = 10, .appId = "editor", .frame = QRectF(1700, 100, 500, 400)});
    f.turnOn();
    ASSERT_EQ(f.recorder.made,
        (QList<QRectF>{QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1280, 1024), QRectF(0, 1080, 1600, 900)}));
    // Each panel gets the same window shifted by its display's origin: 1700 - 1920 = -220 across
    // for the second, 100 - 1080 = -980 down for the third. The window does not reach the third
    // display, yet that panel is given the hole too, lying wholly outside it.
    EXPECT_TRUE(sameHoles(f.recorder.takeHoles(),
        {{0, QRectF(1700, 100, 500, 400), false}, {1, QRectF(-220, 100, 500, 400), false},
            {2, QRectF(1700, -980, 500, 400), false}}));
}

// Every pixel of the desktop outside the focused window and the docks is dimmed, and only once.
TEST(FocusModeController, DimsTheDesktopOnceLessItsDocksAndPanels)
{
    struct Case
    {
        const char *name;
        QList<PlatformScreen> screens;
        // Frames of dock windows to add; a case may reserve screen space without having any.
        QList<QRectF> docks;
        QList<QRectF> panels; // window space
        QList<QRegion> areas; // window space
    };
    const QRect display(0, 0, 1920, 1080);
    // Without a second rectangle the whole frame counts as visible, meaning nothing is reserved at
    // the edges.
    const auto screen = [](const char *name, QRectF frame, std::optional<QRectF> visible = std::nullopt) {
        return PlatformScreen{QString::fromLatin1(name), frame, visible.value_or(frame), false, {}};
    };
    // In the first case the visible area loses 30 points along the whole left edge, but the dock
    // covers only y 100 to 900, so the strips above and below it stay dimmed. In the last case the
    // second panel keeps its full frame from x 960 to 2880, yet dims only 1920 to 2880, since the
    // first panel covers the rest. A mirrored display gets no panel of its own.
    const Case cases[] = {
        {"a dock along part of an edge keeps only its own place, not the whole edge",
            {screen("A", display, QRectF(30, 0, 1890, 1080))}, {QRectF(0, 100, 30, 800)}, {display},
            {QRegion(display) - QRegion(0, 100, 30, 800)}},
        {"a panel the window manager draws itself is known by the band it keeps",
            {screen("A", display, QRectF(0, 30, 1920, 1050))}, {}, {display},
            {QRegion(display) - QRegion(0, 0, 1920, 30)}},
        {"a dock window without a strut is not dimmed either", {screen("A", display)},
            {QRectF(800, 1000, 300, 80)}, {display}, {QRegion(display) - QRegion(800, 1000, 300, 80)}},
        {"a mirrored display dims nothing the first one does", {screen("A", display), screen("B", display)}, {},
            {display}, {QRegion(display)}},
        {"overlapping displays dim their shared part once",
            {screen("A", display), screen("B", QRectF(960, 0, 1920, 1080))}, {},
            {display, QRectF(960, 0, 1920, 1080)}, {QRegion(display), QRegion(1920, 0, 960, 1080)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts without screens so that setScreens() supplies the whole set. The refresh then
        // makes the display manager take it in before dimming starts.
        Focus f(QList<QRectF>{});
        f.sim.setScreens(c.screens);
        f.displays->refresh();
        for (const QRectF &dock : c.docks)
            f.sim.addWindow({.pid = 30, .appId = "panel", .frame = dock, .type = WindowType::Dock}, false);
        f.sim.addWindow({.pid = 10, .appId = "editor", .frame = QRectF(100, 50, 800, 600)});
        f.turnOn();
        EXPECT_EQ(f.recorder.made, c.panels);
        EXPECT_EQ(f.controller->dimAreas(), c.areas);
        // Each panel must be given its area exactly once. It is an assertion because the loop
        // below indexes both lists.
        ASSERT_EQ(f.recorder.areas.size(), c.areas.size());
        for (qsizetype i = 0; i < c.areas.size(); ++i) {
            // In the overlapping case the second panel starts at x 960, so its desktop area from
            // 1920 must reach it as starting at 960.
            EXPECT_EQ(f.recorder.areas[i].second, c.areas[i].translated(-c.panels[i].topLeft().toPoint()))
                << "panel " << i << " dims in its own coordinates";
        }
    }
}

TEST(FocusModeController, ADockThatComesOrGoesIsLeftOutOfTheDimming)
{
    Focus f;
    f.sim.addWindow({.pid = 10, .appId = "editor", .frame = QRectF(100, 50, 800, 600)});
    f.turnOn();
    EXPECT_EQ(f.controller->dimAreas(), QList<QRegion>{QRegion(0, 0, 1920, 1080)});
    // Added while dimming is on and without taking the focus, so the cut-out should stay with the
    // editor. No refresh() follows: the window's arrival alone must update the areas, and so must
    // its closing below.
    const WindowRef dock
        = f.sim.addWindow({.pid = 30, .appId = "panel", .frame = QRectF(0, 1040, 1920, 40), .type = WindowType::Dock},
            false);
    EXPECT_EQ(f.controller->dimAreas(), QList<QRegion>{QRegion(0, 0, 1920, 1040)});
    EXPECT_EQ(f.controller->lastHoleAX(), QRectF(100, 50, 800, 600)) << "the cut-out is made anew";
    f.sim.closeWindow(dock);
    EXPECT_EQ(f.controller->dimAreas(), QList<QRegion>{QRegion(0, 0, 1920, 1080)});
}

TEST(FocusModeController, DisplayChangesBuildFreshPanelsAndCutTheHoleAnew)
{
    Focus f;
    f.sim.addWindow({.pid = 10, .appId = "editor", .frame = QRectF(100, 50, 800, 600)});
    f.turnOn();
    f.recorder.takeHoles();
    f.sim.addScreen(QRectF(1920, 0, 1280, 1024));
    f.scheduler.runPending();
    f.displays->refresh();
    EXPECT_EQ(f.recorder.alive, 2);
    // Panel 0 of the old set plus panels 1 and 2 of the new one. Only the new pair is alive, so
    // the old panel was replaced rather than kept beside them.
    EXPECT_EQ(f.recorder.made.size(), 3);
    EXPECT_TRUE(f.recorder.retired.isEmpty()) << "panels of the old display set go at once, without a fade";
    // Fresh panels have no earlier hole to glide from. The second display starts at x 1920, which
    // puts the window at 100 - 1920 = -1820 there.
    EXPECT_TRUE(sameHoles(
        f.recorder.takeHoles(), {{1, QRectF(100, 50, 800, 600), false}, {2, QRectF(-1820, 50, 800, 600), false}}));
}

TEST(FocusModeController, DimmingNeedsACompositorAndFollowsOneThatComesAndGoes)
{
    Focus f({QRectF(0, 0, 1920, 1080)}, false);
    f.sim.addWindow({.pid = 10, .appId = "editor", .frame = QRectF(100, 50, 800, 600)});
    // Two rounds show that the message comes each time dimming is turned on, not just once per
    // run. The cursor is made anew in each round, and exactly one message is expected from it.
    for (int round = 0; round < 2; ++round) {
        const LogCursor log;
        f.turnOn();
        EXPECT_EQ(log.messages(QStringLiteral("app")),
            QStringList{QStringLiteral("Focus dimming needs a compositing manager")});
        EXPECT_TRUE(f.recorder.made.isEmpty());
        f.turnOff();
    }

    f.turnOn();
    // The controller is already on, so the compositor's arrival alone must build the panel. It
    // gets number 0, as none was made in the rounds before.
    f.sim.panels().setCompositorRunning(true);
    EXPECT_EQ(f.recorder.alive, 1);
    EXPECT_TRUE(sameHoles(f.recorder.takeHoles(), {{0, QRectF(100, 50, 800, 600), false}}));

    f.sim.panels().setCompositorRunning(false);
    EXPECT_EQ(f.recorder.alive, 0);
    EXPECT_TRUE(f.controller->panelFrames().isEmpty());
}

TEST(FocusModeController, OffFadesThePanelsAndStopsListeningOnAgainStartsFresh)
{
    Focus f;
    const WindowRef editor = f.sim.addWindow({.pid = 10, .appId = "editor", .frame = QRectF(100, 50, 800, 600)});
    // Taken before turning on, so the later comparison is about the timers dimming added and not
    // about others on the same scheduler.
    const std::size_t idle = f.scheduler.pendingCount();
    f.turnOn();
    f.recorder.takeHoles();
    f.turnOff();
    EXPECT_EQ(f.recorder.retired, (QList<std::pair<int, std::chrono::milliseconds>>{{0, 200ms}}));
    EXPECT_EQ(f.recorder.alive, 0);
    EXPECT_EQ(f.scheduler.pendingCount(), idle) << "the poll stops";
    EXPECT_FALSE(f.controller->lastHoleAX());

    // From here each source the controller listens to is stirred in turn: a window frame, the
    // display set, the compositor and the clock. After stop() none of them may record a hole or
    // build a panel.
    f.sim.setUserFrame(editor, QRectF(0, 0, 500, 500));
    f.sim.addScreen(QRectF(1920, 0, 800, 600));
    f.displays->refresh();
    f.sim.panels().setCompositorRunning(false);
    f.sim.panels().setCompositorRunning(true);
    f.scheduler.advance(2s);
    EXPECT_TRUE(f.recorder.takeHoles().isEmpty());
    EXPECT_EQ(f.recorder.made.size(), 1);

    // On again right away: fresh panels, and the hole is cut without a glide.
    f.turnOn();
    // There are two displays now and panel 0 was used up earlier, so the new panels are 1 and 2.
    // The hole comes from the frame the window was given while dimming was off.
    EXPECT_EQ(f.recorder.alive, 2);
    EXPECT_TRUE(sameHoles(
        f.recorder.takeHoles(), {{1, QRectF(0, 0, 500, 500), false}, {2, QRectF(-1920, 0, 500, 500), false}}));
}

TEST(FocusModeController, TheHoleStaysOnTheWindowTheUserWasInWhileNoWindowIsActive)
{
    // Our palette takes the keyboard without being a managed window: the window manager then
    // names no active window at all.
    Focus f;
    f.sim.addWindow({.pid = 11, .appId = "viewer", .frame = QRectF(1000, 200, 600, 500)});
    f.sim.addWindow({.pid = 10, .appId = "editor", .frame = QRectF(100, 50, 800, 600)});
    f.turnOn();
    f.recorder.takeHoles();
    f.sim.clearActiveWindow();
    // One full interval lets the poll run and find no active window. It must neither clear the
    // hole nor pass it to the viewer.
    f.scheduler.advance(FocusModeController::pollInterval);
    EXPECT_TRUE(f.recorder.takeHoles().isEmpty());
    EXPECT_EQ(f.controller->lastHoleAX(), QRectF(100, 50, 800, 600));
}

TEST(FocusModeController, RecolouringReachesEveryPanel)
{
    Focus f({QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1280, 1024)});
    // Set before turning on, because the panels take their first opacity from the preference when
    // they are made.
    f.preferences.setFocusDimOpacity(0.3);
    f.turnOn();
    f.controller->setDimOpacity(0.7);
    // The first pair comes from the factory and the second from setDimOpacity(), which changes the
    // existing panels instead of building new ones.
    EXPECT_EQ(f.recorder.opacities, (QList<std::pair<int, double>>{{0, 0.3}, {1, 0.3}, {0, 0.7}, {1, 0.7}}));
}
