/*
 * Checks how the controller puts drag handles over the seams between zones, keeps them up to date,
 * and turns a drag into layout and window changes. The fixture runs it on a simulated 1920x1080
 * screen with a scheduler driven by hand, so timers run when a test calls advance(). Tests arrange
 * windows, call start() or refresh(), and read the outcome from panels(). A drag is played by
 * placing the global cursor and then emitting the handle's signals, which carry no position
 * themselves, so the cursor has to be set before dragMoved().
 */
#include "Overlay/ZoneResizeController.h"

#include "Logging/Log.h"
#include "support/LogCursor.h"
#include "support/SimDesktop.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPalette>

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;

namespace {

// A handle that only records what the controller made of it.
class FakeHandle final : public SeamHandle
{
public:
    FakeHandle(QString id, Look look)
        : m_id(std::move(id))
        , m_look(std::move(look))
    { }
    QString seamID() const override { return m_id; }
    Look look() const override { return m_look; }
    void setLook(const Look &look) override { m_look = look; }
    QRect frame() const override { return m_frame; }
    void setFrame(const QRect &frame) override
    {
        m_frame = frame;
        // Counts calls even when the rectangle is the same, so a test can tell a handle that was
        // left alone from one that was given its old frame again.
        ++moves;
    }
    void show() override { shown = true; }

    bool shown = false;
    int moves = 0;

private:
    QString m_id;
    Look m_look;
    QRect m_frame;
};

class FakeHandles final : public SeamHandleFactory
{
public:
    std::unique_ptr<SeamHandle> makeHandle(const QString &seamID, const SeamHandle::Look &look) override
    {
        // Goes up with each creation and never down, so a handle that was destroyed and made anew
        // shows here even when panels() has the same size as before.
        ++made;
        return std::make_unique<FakeHandle>(seamID, look);
    }
    int made = 0;
};

constexpr int pid = 4242;
// The three column zones in screen points: 1920 / 3 = 640 wide, with seams at x 640 and x 1280. A
// window given one of these frames fills its zone exactly.
const QRectF left(0, 0, 640, 1080), centre(640, 0, 640, 1080), right(1280, 0, 640, 1080);

// Zone rectangles are fractions of the screen, so the seam at 0.5 lies at y 540 on a screen 1080
// high. Every call creates new ids, so two calls give two different layouts.
Layout twoRows()
{
    return Layout{QUuid::createUuid(), QStringLiteral("Rows"),
        {Zone{QUuid::createUuid(), QRectF(0, 0, 1, 0.5), std::nullopt},
            Zone{QUuid::createUuid(), QRectF(0, 0.5, 1, 0.5), std::nullopt}},
        false};
}

class ZoneResizeControllerTest : public ::testing::Test, protected SimDesktop
{
protected:
    // Declared before the controller, which uses it as its factory: members are destroyed in
    // reverse order, so the factory outlives the controller.
    FakeHandles handles;
    std::unique_ptr<ZoneResizeController> controller;
    Layout layout = Layout::threeColumns();

    // The order matters: useLayout() binds to uuid(), which reads the first screen of the display
    // manager, so the screen and the manager must exist by then. The controller is built but not
    // started, which lets a test place its windows first.
    void SetUp() override
    {
        sim.addScreen({0, 0, 1920, 1080}, std::nullopt, QStringLiteral("DP-1"), {}, true);
        displays = std::make_unique<DisplayManager>(sim.displays());
        useLayout(layout);
        controller = std::make_unique<ZoneResizeController>(
            *store, *displays, preferences, handles, sim.windows(), sim.desktops(), sim.displays(), scheduler);
    }

    QString uuid() const { return *displays->screens().first().displayUUID; }

    // Replaces the whole stored list, so a layout used earlier in the test is gone from the store.
    // Tests call refresh() or start() afterwards to have the handles follow.
    void useLayout(const Layout &l)
    {
        store->setLayouts({l});
        store->bind(uuid(), l.id);
    }

    // Windows with the same owner share an app id; passing another owner makes the window belong
    // to a different application.
    WindowRef window(const QRectF &frame, int owner = pid)
    {
        return sim.addWindow({.pid = owner, .appId = QStringLiteral("org.example.App%1").arg(owner), .frame = frame});
    }

    QList<QRect> frames() const
    {
        QList<QRect> result;
        for (const auto &handle : controller->panels())
            result.append(handle->frame());
        return result;
    }

    // The cast holds because the controller gets its handles from FakeHandles, which makes nothing
    // but FakeHandle. The reference dies with its panel, so don't use it after stop() or after a
    // refresh that drops the handle.
    FakeHandle &handle(int i) const { return static_cast<FakeHandle &>(*controller->panels().at(size_t(i))); }
};

} // namespace

TEST_F(ZoneResizeControllerTest, PutsAHandleOnlyOverSeamsWithASnappedWindowOnBothSides)
{
    window(left);
    controller->start();
    EXPECT_TRUE(frames().isEmpty()) << "one side occupied";

    window(centre);
    controller->refresh();
    // The handle is 14 wide and centred on the seam, so it starts at 640 - 7 = 633. It stops 6
    // short of both screen edges, which leaves 1080 - 12 = 1068 of height.
    ASSERT_EQ(frames(), QList<QRect>{QRect(633, 6, 14, 1068)}) << "none at x 1273: the right zone is empty";
    EXPECT_TRUE(handle(0).shown);
    EXPECT_EQ(handle(0).look().axis, ZoneSeams::Axis::vertical);
    EXPECT_DOUBLE_EQ(handle(0).look().opacity, preferences.overlayOpacity());

    // The third window has another owner, which shows that the two sides of a seam may belong to
    // different applications.
    const WindowRef third = window(right, pid + 1);
    controller->refresh();
    EXPECT_EQ(frames(), (QList<QRect>{QRect(633, 6, 14, 1068), QRect(1273, 6, 14, 1068)}));
    // Left open, this full-height window would reach far past the coming seam at y 540 on both
    // sides, and a window doing that can hide the handle.
    sim.closeWindow(third);

    // A horizontal seam: the handle lies across it, shortened at both ends.
    useLayout(twoRows());
    sim.setUserFrame(sim.windows().managedWindows().at(0), QRectF(0, 0, 1920, 540));
    sim.setUserFrame(sim.windows().managedWindows().at(1), QRectF(0, 540, 1920, 540));
    controller->refresh();
    // The same measures turned round: 540 - 7 = 533 for the top, and 1920 - 12 = 1908 for the
    // length.
    ASSERT_EQ(frames(), QList<QRect>{QRect(6, 533, 1908, 14)});
    EXPECT_EQ(handle(0).look().axis, ZoneSeams::Axis::horizontal);

    // A single zone has no neighbour and so no seam; the handle of the former layout has to go.
    Layout single{QUuid::createUuid(), QStringLiteral("Full"), {Zone{QUuid::createUuid(), {0, 0, 1, 1}, {}}}, false};
    useLayout(single);
    controller->refresh();
    EXPECT_TRUE(frames().isEmpty());
}

TEST_F(ZoneResizeControllerTest, AWindowCountsAsSnappedWithin12PointsOfPlaceAnd28OfSize)
{
    struct Case
    {
        QMarginsF off; // moves of the left, top, right and bottom edge of the centre window
        bool handle;
    };
    // Equal offsets on opposite edges move the window without resizing it: {12, 0, 12, 0} puts it
    // at x 652, still 640 wide. An offset on one edge changes the size alone: {0, 0, 28, 0} makes
    // it 668 wide, and {0, 0, 0, -29} makes it 1051 high. The pairs 12/13 and 28/29 pin both
    // limits as inclusive.
    const Case cases[] = {
        {{12, 0, 12, 0}, true},
        {{13, 0, 13, 0}, false},
        {{0, 12, 0, 12}, true},
        {{0, 13, 0, 13}, false},
        {{-12, -12, -12, -12}, true},
        {{0, 0, 28, 0}, true},
        {{0, 0, 29, 0}, false},
        {{0, 0, 0, 28}, true},
        {{0, 0, 0, -29}, false},
    };
    // The left window stays exactly in place, so whether the handle appears depends on the centre
    // window alone.
    window(left);
    const WindowRef w = window(centre);
    controller->start();
    for (const Case &c : cases) {
        const QRectF frame = centre.adjusted(c.off.left(), c.off.top(), c.off.right(), c.off.bottom());
        sim.setUserFrame(w, frame);
        controller->refresh();
        EXPECT_EQ(controller->panels().size(), c.handle ? 1u : 0u)
            << "centre window at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    }
}

TEST_F(ZoneResizeControllerTest, AWindowReachingPastTheSeamOnBothSidesHidesItsHandle)
{
    struct Case
    {
        bool rows; // the seam is horizontal
        double before, after; // how far the window reaches past the seam, in fractions
        bool hidden;
    };
    // The limit lies between 0.07 and 0.08 of the screen along the axis that crosses the seam, and
    // both sides must reach it. For columns, 0.08 is 153.6 points, so the first window spans x
    // 486.4 to 793.6 and hides the handle. For rows, 0.08 is 86.4 points of the height. A long
    // reach on one side does not make up for a short one on the other.
    const Case cases[] = {
        {false, 0.08, 0.08, true},
        {false, 0.07, 0.20, false},
        {false, 0.20, 0.07, false},
        {true, 0.08, 0.10, true},
        {true, 0.10, 0.07, false},
    };
    for (const Case &c : cases) {
        for (WindowRef w : sim.windows().managedWindows())
            sim.closeWindow(w);
        // Stopping drops the handles of the previous case, so the start() below judges the new
        // windows from scratch.
        controller->stop();
        QRectF straddler;
        if (c.rows) {
            useLayout(twoRows());
            window({0, 0, 1920, 540});
            window({0, 540, 1920, 540});
            straddler = QRectF(300, 540 - c.before * 1080, 400, (c.before + c.after) * 1080);
        } else {
            useLayout(layout);
            window(left);
            window(centre);
            straddler = QRectF(640 - c.before * 1920, 300, (c.before + c.after) * 1920, 300);
        }
        // Not snapped anywhere, from another application, in front.
        window(straddler, pid + 7);
        controller->start();
        EXPECT_EQ(controller->panels().empty(), c.hidden)
            << (c.rows ? "rows" : "columns") << " reach " << c.before << "/" << c.after;
    }
}

// The refresh comes 150 ms after the last event. The activations fall at 100, 200 and 300 ms after
// the start, so nothing may appear up to 449 ms and the handle is due at 450 ms. The periodic
// refresh must not fall into that stretch, or it would show the handle early.
TEST_F(ZoneResizeControllerTest, ABurstOfWindowEventsGivesOneRefreshAfterTheLast)
{
    window(left);
    const WindowRef other = window(QRectF(900, 200, 300, 300), pid + 1);
    controller->start();
    ASSERT_TRUE(controller->panels().empty());

    // A frame change alone is not an application event; it waits for the periodic refresh.
    sim.setUserFrame(other, centre);
    scheduler.advance(100ms);
    EXPECT_TRUE(controller->panels().empty());
    // Three activations 100 ms apart: each one puts the refresh off again.
    const QList<WindowRef> all = sim.windows().managedWindows();
    for (int i = 0; i < 3; ++i) {
        sim.activate(all.at(i % 2));
        scheduler.advance(100ms);
        EXPECT_TRUE(controller->panels().empty()) << "refreshed " << i;
    }
    scheduler.advance(49ms);
    EXPECT_TRUE(controller->panels().empty());
    scheduler.advance(1ms);
    EXPECT_EQ(controller->panels().size(), 1u);

    // The periodic refresh notices what no event announced.
    sim.setUserFrame(other, QRectF(900, 200, 300, 300));
    // No activation follows the frame change here, so the handle can go only through the periodic
    // refresh, which must come round within these 750 ms.
    scheduler.advance(750ms);
    EXPECT_TRUE(controller->panels().empty());
}

TEST_F(ZoneResizeControllerTest, StartingTwiceInstallsOneTimerAndStopLeavesNothingBehind)
{
    window(left);
    window(centre);
    const std::size_t before = scheduler.pendingCount();
    controller->start();
    controller->start();
    // Counted against the value from before the start, so timers that other objects keep in the
    // shared scheduler don't matter.
    EXPECT_EQ(scheduler.pendingCount(), before + 1) << "one timer";
    EXPECT_EQ(handles.made, 1);
    sim.activate(sim.windows().managedWindows().first());
    EXPECT_EQ(scheduler.pendingCount(), before + 2) << "one debounced refresh";

    controller->stop();
    EXPECT_TRUE(controller->panels().empty());
    // Both the periodic timer and the debounced refresh still waiting from the activation must be
    // cancelled.
    EXPECT_EQ(scheduler.pendingCount(), before);
    // After stop(), neither a direct refresh nor a window event may bring handles back, although
    // both windows are still snapped on either side of the seam.
    controller->refresh();
    sim.activate(sim.windows().managedWindows().last());
    scheduler.advance(2s);
    EXPECT_TRUE(controller->panels().empty());
    EXPECT_EQ(handles.made, 1);
}

TEST_F(ZoneResizeControllerTest, ARefreshThatFindsTheSameSeamsMovesTheirHandlesInsteadOfMakingThem)
{
    window(left);
    window(centre);
    window(right, pid + 1);
    controller->start();
    ASSERT_EQ(handles.made, 2);
    const SeamHandle *first = controller->panels().at(0).get();
    controller->refresh();
    scheduler.advance(3s);
    EXPECT_EQ(handles.made, 2);
    EXPECT_EQ(controller->panels().at(0).get(), first);
    // The one call is the first placement. The explicit refresh and the periodic ones during the 3
    // s found the same frame and did not set it again.
    EXPECT_EQ(handle(0).moves, 1) << "an unchanged handle is not touched";

    // Another accent recolours the handles in place.
    preferences.setUseCustomAccent(true);
    preferences.setCustomAccentRed(1);
    controller->refresh();
    EXPECT_EQ(handles.made, 2);
    EXPECT_EQ(handle(0).look().accent, preferences.customAccent());

    // So does a new system accent, which no preference announces.
    const QPalette before = QGuiApplication::palette();
    QPalette palette = before;
    palette.setColor(QPalette::Highlight, QColor(200, 40, 90));
    // The palette belongs to the whole application, so it is put back below. The check in between
    // is an EXPECT, which goes on after a failure, so the restore still runs.
    QGuiApplication::setPalette(palette);
    preferences.setUseCustomAccent(false);
    controller->refresh();
    EXPECT_EQ(handle(0).look().accent, QColor(200, 40, 90));
    QGuiApplication::setPalette(before);
    EXPECT_EQ(handles.made, 2);
}

TEST_F(ZoneResizeControllerTest, AHandleKeptThroughRebuildsStartsEachDragOnce)
{
    // The drag start is counted through a debug message, so debug output of this category has to
    // be on.
    QLoggingCategory::setFilterRules(QStringLiteral("com.orvaneapp.paneloom.resize.debug=true"));
    window(left);
    window(centre);
    controller->start();
    // Every new accent rebuilds the handles, keeping this one and wiring it again.
    preferences.setUseCustomAccent(true);
    for (int red = 1; red <= 3; ++red) {
        preferences.setCustomAccentRed(red);
        controller->refresh();
    }
    ASSERT_EQ(handles.made, 1);
    ASSERT_EQ(handle(0).look().accent, preferences.customAccent());

    const LogCursor log;
    FakeHandle &h = handle(0);
    QCursor::setPos(640, 500);
    Q_EMIT h.dragBegan();
    QCursor::setPos(700, 500);
    Q_EMIT h.dragMoved();
    Q_EMIT h.dragEnded();
    QLoggingCategory::setFilterRules(QString());
    // If a rebuild added a connection without dropping the previous one, one dragBegan could reach
    // the controller several times and log this line more than once.
    EXPECT_EQ(log.messages(Log::resize().category()).filter(QStringLiteral("Seam drag began")).size(), 1);
    EXPECT_FALSE(controller->isDragging());
}

TEST_F(ZoneResizeControllerTest, DraggingMovesTheLiveLayoutOnEveryEventAndTheWindowsAtMost30TimesASecond)
{
    const WindowRef a = window(left);
    const WindowRef b = window(centre);
    controller->start();
    ASSERT_EQ(controller->panels().size(), 1u);
    FakeHandle &h = handle(0);
    // Clears what was recorded before the drag, so the counts below cover the drag alone.
    sim.clearFrameRequests();

    QCursor::setPos(640, 500);
    Q_EMIT h.dragBegan();
    EXPECT_TRUE(controller->isDragging());
    for (int x = 650; x <= 960; x += 10) {
        scheduler.advance(20ms);
        QCursor::setPos(x, 500);
        Q_EMIT h.dragMoved();
        const Layout live = *store->effectiveLayout(uuid());
        EXPECT_NEAR(live.zones.at(0).rect.right(), x / 1920.0, 1e-9) << "live layout at x " << x;
        // The handle stays centred on the seam: with the cursor at x 650 its left edge is at 643.
        EXPECT_EQ(h.frame().x(), x - 7);
        // The periodic refresh leaves the dragged handle alone.
    }
    // 32 moves in 640 ms: a window write at most every 33 ms.
    EXPECT_LE(sim.frameRequestCount(a), 20);
    // One write per 33 ms gives at most 640 / 33, about 19.4, hence the limit of 20. If writes
    // wait for the next move, they come every 40 ms and make 16, so 15 still proves that the
    // windows follow during the drag.
    EXPECT_GE(sim.frameRequestCount(a), 15);
    EXPECT_EQ(sim.frameRequestCount(a), sim.frameRequestCount(b));
    EXPECT_EQ(controller->panels().size(), 1u);
    EXPECT_EQ(&handle(0), &h);

    Q_EMIT h.dragEnded();
    EXPECT_FALSE(controller->isDragging());
    // Leaves time for the work that follows the release, so the windows are compared at their
    // final frames and not at the last throttled write.
    scheduler.advance(300ms);
    EXPECT_EQ(sim.window(a).frame, QRectF(0, 0, 960, 1080));
    EXPECT_EQ(sim.window(b).frame, QRectF(960, 0, 320, 1080));
    ASSERT_EQ(frames(), QList<QRect>{QRect(953, 6, 14, 1068)});

    // The resized layout stays the display's layout until the display changes.
    EXPECT_NEAR(store->effectiveLayout(uuid())->zones.at(1).rect.width(), 1.0 / 6, 1e-9);
    EXPECT_EQ(store->effectiveLayout(uuid())->id, layout.id);
    EXPECT_FALSE(store->effectiveLayout(uuid())->autoFill);
    EXPECT_NEAR(store->layout(layout.id)->zones.at(0).rect.width(), 1.0 / 3, 1e-9) << "the stored layout is kept";
}

TEST_F(ZoneResizeControllerTest, AnOvershootStopsTheSeamAndItsHandleWhereTheNeighbourKeepsAFifth)
{
    const WindowRef b = window(centre);
    window(left);
    controller->start();
    FakeHandle &h = handle(0);
    Q_EMIT h.dragBegan();
    QCursor::setPos(1500, 500);
    Q_EMIT h.dragMoved();
    // The centre zone ends at 2/3 of the width, x 1280, and must keep 0.05 of the screen, which is
    // 96 points. The seam therefore stops at 1280 - 96 = 1184, although the cursor is at 1500.
    const int clamped = int(std::lround((2.0 / 3 - 0.05) * 1920));
    EXPECT_EQ(clamped, 1184);
    EXPECT_EQ(h.frame().x(), clamped - 7);
    Q_EMIT h.dragEnded();
    scheduler.advance(300ms);
    EXPECT_EQ(sim.window(b).frame, QRectF(clamped, 0, 1280 - clamped, 1080));
}

TEST_F(ZoneResizeControllerTest, TimerTicksDuringADragLeaveTheHandlesAndStopDropsTheDrag)
{
    const WindowRef a = window(left);
    window(centre);
    controller->start();
    FakeHandle &h = handle(0);
    Q_EMIT h.dragBegan();
    QCursor::setPos(800, 500);
    // The windows behind the handle change while it is held: nothing is rebuilt.
    sim.setUserFrame(a, QRectF(50, 50, 200, 200));
    scheduler.advance(2s);
    ASSERT_EQ(controller->panels().size(), 1u);
    EXPECT_EQ(&handle(0), &h);

    // Cleared just before stop(), so a request counted below can only come from stopping or from a
    // timer that survived it.
    sim.clearFrameRequests();
    controller->stop();
    EXPECT_TRUE(controller->panels().empty());
    EXPECT_FALSE(controller->isDragging());
    scheduler.advance(1s);
    EXPECT_EQ(sim.frameRequests().size(), 0) << "a dropped drag places nothing";
}

TEST_F(ZoneResizeControllerTest, TurningThePreferenceOffRemovesTheHandlesAndADragStartedThenDoesNothing)
{
    window(left);
    window(centre);
    controller->start();
    ASSERT_EQ(controller->panels().size(), 1u);
    // A press that reaches a handle after the preference went off.
    FakeHandle &h = handle(0);
    // Changing the preference does not remove the handle by itself; that happens at the refresh
    // below. Until then h is still valid and can send a drag, which the controller has to refuse.
    preferences.setLiveResizeHandlesEnabled(false);
    Q_EMIT h.dragBegan();
    EXPECT_FALSE(controller->isDragging());
    QCursor::setPos(900, 500);
    Q_EMIT h.dragMoved();
    // A move without an accepted start must leave the layout as it was, even with the cursor well
    // away from the seam.
    EXPECT_EQ(store->effectiveLayout(uuid())->zones, layout.zones);

    controller->refresh();
    EXPECT_TRUE(controller->panels().empty());
    preferences.setLiveResizeHandlesEnabled(true);
    controller->refresh();
    EXPECT_EQ(controller->panels().size(), 1u);
}
