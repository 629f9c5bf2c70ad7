#include "ActionFixture.h"

#include "Window/WindowMover.h"

// The actions on windows that cannot take the exact frame they are sent to: a terminal sizes
// itself in character cells, a fixed-size window keeps its size, a window with a minimum size
// wider than a zone stays wider. Each lands where it was sent as far as it can go, and from there
// every action treats it as being in the zone it was sent to.
namespace {

struct Kind
{
    const char *name;
    SimWindow window;
};

const QMarginsF titleBar(1, 20, 1, 1);
const Kind kinds[] = {
    {"terminal",
        {.pid = 21,
            .appId = QStringLiteral("Term"),
            .title = QStringLiteral("t"),
            .frame = home,
            .decorations = titleBar,
            .sizeIncrement = {6, 13},
            .baseSize = {4, 4}}},
    {"fixed size",
        {.pid = 22,
            .appId = QStringLiteral("Fixed"),
            .title = QStringLiteral("f"),
            .frame = {100, 100, 502, 421},
            .decorations = titleBar,
            .minSize = {500, 400},
            .maxSize = {500, 400}}},
    {"wider than a zone",
        {.pid = 23,
            .appId = QStringLiteral("Wide"),
            .title = QStringLiteral("w"),
            .frame = {100, 100, 802, 421},
            .decorations = titleBar,
            .minSize = {800, 300}}},
};

// Three columns of 640 × 1080, the third third and the fill target.
const QRectF zoneOne(0, 0, 640, 1080);
const QRectF zoneTwo(640, 0, 640, 1080);
const QRectF zoneThree(1280, 0, 640, 1080);
const QRectF twoThirds(0, 0, 1280, 1080);
const QRectF whole(0, 0, 1920, 1080);

const HotkeyAction stepRight = HotkeyAction::stepZone(Direction::right);
const HotkeyAction stepLeft = HotkeyAction::stepZone(Direction::left);
const HotkeyAction fill = HotkeyAction::fillDisplay();
const HotkeyAction cycleLeft = HotkeyAction::sizeCycle(Direction::left);

struct Case
{
    const char *name;
    QList<HotkeyAction> keys;
    // Where the window was last sent; none: back where it started.
    std::optional<QRectF> sentTo;
};

const Case cases[] = {
    {"step right from zone 1", {HotkeyAction::moveToZone(1), stepRight}, zoneTwo},
    {"step right twice", {HotkeyAction::moveToZone(1), stepRight, stepRight}, zoneThree},
    {"step right, then left", {HotkeyAction::moveToZone(1), stepRight, stepLeft}, zoneOne},
    {"fill", {HotkeyAction::moveToZone(2), fill}, whole},
    {"fill again goes back to the zone", {HotkeyAction::moveToZone(2), fill, fill}, zoneTwo},
    {"and a third fill fills again", {HotkeyAction::moveToZone(2), fill, fill, fill}, whole},
    {"size cycle goes on to one third", {cycleLeft, cycleLeft}, zoneOne},
    {"and on to two thirds", {cycleLeft, cycleLeft, cycleLeft}, twoThirds},
    {"restore after steps goes back to the start",
        {HotkeyAction::moveToZone(1), stepRight, stepRight, HotkeyAction::restoreLastPosition()}, std::nullopt},
};

class SizeSteps : public ActionFixture
{
protected:
    void SetUp() override
    {
        ActionFixture::SetUp();
        start();
        bindLayouts({columns(3)});
    }

    // Where a window of this kind lands when it is sent straight to `target`.
    QRectF landsAt(const SimWindow &kind, const QRectF &target)
    {
        const WindowRef twin = sim.addWindow(kind, false);
        WindowMover(sim.windows(), scheduler).move(twin, target);
        scheduler.advance(300ms);
        const QRectF landed = frame(twin);
        sim.closeWindow(twin);
        return landed;
    }
};

TEST_F(SizeSteps, EveryActionTreatsTheWindowAsInTheZoneItWasSentTo)
{
    for (const Kind &kind : kinds) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            const WindowRef w = sim.addWindow(kind.window);
            for (const HotkeyAction &key : c.keys)
                press(key);
            std::optional<QRectF> lastSent;
            for (const auto &request : sim.frameRequests()) {
                if (request.window == w)
                    lastSent = request.frame;
            }
            // A fixed-size window looks the same in every zone's corner: where it was sent tells.
            EXPECT_EQ(lastSent, c.sentTo.value_or(kind.window.frame));
            const QRectF expected = landsAt(kind.window, c.sentTo.value_or(kind.window.frame));
            EXPECT_EQ(frame(w), expected);
            sim.closeWindow(w);
        }
    }
}

// Cycling through a zone's windows finds a terminal and a fixed-size window sent into it.
TEST_F(SizeSteps, CyclingThroughAZoneReachesEveryWindowSentIntoIt)
{
    const WindowRef term = sim.addWindow(kinds[0].window);
    press(HotkeyAction::moveToZone(2));
    const WindowRef fixed = sim.addWindow(kinds[1].window);
    press(HotkeyAction::moveToZone(2));
    ASSERT_EQ(sim.windows().activeWindow(), fixed);
    press(HotkeyAction::cycleWindowsInZone(Direction::right));
    EXPECT_EQ(sim.windows().activeWindow(), term);
    press(HotkeyAction::cycleWindowsInZone(Direction::right));
    EXPECT_EQ(sim.windows().activeWindow(), fixed);
}

} // namespace
