// The snap ghost: one per snap, over both frames, clicks pass through it, gone by itself.
#include "support/SnapGhostAndLayoutHUD.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST_F(SnapGhostAndLayoutHUD, AHotKeySnapShowsOneGhostOverBothFramesThatClicksPassAndThatGoesByItself)
{
    ASSERT_NO_FATAL_FAILURE(launch({}));
    // A window inside the ghost's panel but under neither frame, to click through to.
    auto beneath = logoAt(QRect(250, 700, 200, 150), false);
    auto logo = logoAt(QRect(200, 300, 302, 225));
    ASSERT_TRUE(beneath && logo) << x.logs().toStdString();

    probe->chord('2');
    QList<PanelProbe::Panel> ghosts;
    ASSERT_TRUE(panelsUntil(
        ghostTitle, [&](const auto &panels) { return !(ghosts = panels).isEmpty(); }, patience));
    // The click has to land while the ghost is up; on a machine too busy to click within the
    // ghost's half second, the window goes back and snaps again.
    bool clickedThroughTheGhost = false;
    for (int attempt = 0; attempt < 5 && !clickedThroughTheGhost; ++attempt) {
        if (attempt > 0) {
            ASSERT_TRUE(panelsUntil(ghostTitle, none, patience));
            WindowMover(platform->windows(), *scheduler).move(WindowRef(logo->window), QRectF(200, 300, 302, 225));
            ASSERT_TRUE(eventually([&] { return x.outerFrame(logo->window) == QRect(200, 300, 302, 225); }));
            ASSERT_TRUE(focus(logo->window));
            probe->chord('2');
            ASSERT_TRUE(panelsUntil(ghostTitle, some, patience));
        }
        probe->click(QPoint(350, 775));
        probe->sync();
        clickedThroughTheGhost = !probe->viewable(ghostTitle).isEmpty();
    }
    EXPECT_TRUE(clickedThroughTheGhost) << "no click went in while the ghost was up";
    EXPECT_TRUE(eventually([&] { return platform->windows().activeWindow() == WindowRef(beneath->window); }))
        << "the click reached the window beneath the ghost";

    ASSERT_EQ(ghosts.size(), 1);
    // Over both frames with their shadow, cut to the monitor.
    EXPECT_EQ(ghosts.first().frame, QRect(188, 0, 1104, 1080));
    EXPECT_EQ(ghosts.first().depth, 24) << "without a compositor the ghost is opaque, cut to its ring";
    EXPECT_TRUE(panelsUntil(ghostTitle, none, patience));
    EXPECT_TRUE(eventually([&] { return x.outerFrame(logo->window) == QRect(640, 0, 640, 1080); }))
        << describe(x.outerFrame(logo->window));
}

TEST_F(SnapGhostAndLayoutHUD, QuickSnapsLeaveAtMostOneGhostEachAndNoneAfterwards)
{
    ASSERT_NO_FATAL_FAILURE(launch({}));
    auto logo = logoAt(QRect(200, 300, 302, 225));
    ASSERT_TRUE(logo) << x.logs().toStdString();

    std::set<xcb_window_t> seen;
    int most = 0;
    auto watch = [&](const QList<PanelProbe::Panel> &panels) {
        for (const auto &panel : panels)
            seen.insert(panel.window);
        most = std::max(most, int(panels.size()));
    };
    for (int i = 0; i < 10; ++i) {
        probe->chord(i % 2 ? '3' : '1');
        const auto next = Clock::now() + 50ms;
        panelsUntil(
            ghostTitle,
            [&](const auto &panels) {
                watch(panels);
                return Clock::now() >= next;
            },
            patience);
    }
    // Once the card of a later key shows, every snap has been handled and its ghost made.
    probe->chord('l');
    ASSERT_TRUE(panelsUntil(
        hudTitle,
        [&](const auto &cards) {
            watch(probe->viewable(ghostTitle));
            return !cards.isEmpty();
        },
        patience));
    EXPECT_TRUE(panelsUntil(
        ghostTitle,
        [&](const auto &panels) {
            watch(panels);
            return panels.isEmpty();
        },
        patience))
        << "ghosts linger";
    RecordProperty("ghosts_at_once", most);
    RecordProperty("ghosts_seen", int(seen.size()));
    EXPECT_LE(most, 10);
    EXPECT_GE(seen.size(), 1u);
    EXPECT_LE(seen.size(), 10u);
    EXPECT_EQ(x.outerFrame(logo->window), QRect(1280, 0, 640, 1080)) << describe(x.outerFrame(logo->window));
}

namespace {

// Snaps that show no ghost: the window still lands in the middle column, and no ghost shows
// until the card of a later key.
struct SnapWithoutGhost
{
    const char *name;
    SnapGhostAndLayoutHUD::Setup setup;
    QRect from; // the window's frame before the snap
};

void PrintTo(const SnapWithoutGhost &c, std::ostream *os)
{
    *os << c.name;
}

class SnapGhostAndLayoutHUDNoGhost : public SnapGhostAndLayoutHUD,
                                     public ::testing::WithParamInterface<SnapWithoutGhost>
{ };

} // namespace

TEST_P(SnapGhostAndLayoutHUDNoGhost, TheWindowSnapsAndNoGhostShows)
{
    ASSERT_NO_FATAL_FAILURE(launch(GetParam().setup));
    auto logo = logoAt(GetParam().from);
    ASSERT_TRUE(logo) << x.logs().toStdString();
    probe->chord('2');
    bool seen = false;
    EXPECT_TRUE(ghostsUntil([&] { return x.outerFrame(logo->window) == QRect(640, 0, 640, 1080); }, &seen))
        << describe(x.outerFrame(logo->window));
    EXPECT_FALSE(ghostSeenBeforeTheNextCard() || seen);
}

INSTANTIATE_TEST_SUITE_P(, SnapGhostAndLayoutHUDNoGhost,
    ::testing::Values(SnapWithoutGhost{"ForAMoveOfAtMostFourPixels", {}, QRect(643, 3, 636, 1076)},
        SnapWithoutGhost{"WithSnapAnimationsOff", {.animateSnaps = false}, QRect(200, 300, 302, 225)}),
    [](const ::testing::TestParamInfo<SnapWithoutGhost> &info) { return std::string(info.param.name); });

TEST_F(SnapGhostAndLayoutHUD, WithACompositorTheGhostIsSeenAlongItsPath)
{
    ASSERT_NO_FATAL_FAILURE(launch({.compositor = true}));
    // The main window's page is drawn in the same accent: it goes, so that the only accent
    // pixels on the row are the ghost's.
    x.run({QStringLiteral("wmctrl"), QStringLiteral("-F"), QStringLiteral("-c"), QStringLiteral("Paneloom")});
    ASSERT_TRUE(eventually([&] { return RunningProgram::visibleWindows(x, QStringLiteral("Paneloom")).isEmpty(); }));
    auto logo = logoAt(QRect(200, 300, 302, 225));
    ASSERT_TRUE(logo) << x.logs().toStdString();

    // Row 420 crosses the old frame and the new one: the ghost's left edge runs from 200 to 640,
    // a little past it (the spring overshoots) and back. Watched from the key until the ghost
    // has been and gone, however many frames a busy machine draws meanwhile.
    std::vector<int> positions;
    std::set<int> depths;
    bool shown = false;
    probe->chord('2');
    const bool gone = panelsUntil(
        ghostTitle,
        [&](const auto &ghosts) {
            for (const auto &ghost : ghosts)
                depths.insert(ghost.depth);
            shown = shown || !ghosts.isEmpty();
            if (const auto left = probe->magentaInRow(420, 1920);
                left && (positions.empty() || positions.back() != *left))
                positions.push_back(*left);
            return shown && ghosts.isEmpty();
        },
        patience);
    EXPECT_TRUE(gone) << "the ghost goes by itself";
    // Blended by the compositor: a window with an alpha channel.
    EXPECT_EQ(depths, std::set<int>{32});
    RecordProperty("ghost_positions", int(positions.size()));
    ASSERT_FALSE(positions.empty()) << "the ghost never showed on screen";
    const std::set<int> distinct(positions.begin(), positions.end());
    EXPECT_GE(distinct.size(), 2u) << "the ghost stood still";
    // Along the path: from about the old frame (a busy machine may draw its first frame late)
    // onwards to the new one, within the panel and the spring's small overshoot.
    EXPECT_GE(*distinct.begin(), 188);
    EXPECT_LE(*distinct.rbegin(), 680);
    EXPECT_LT(positions.front(), *distinct.rbegin()) << "first seen further along than anywhere later";
    EXPECT_GE(*distinct.rbegin(), 600) << "never near the new frame";
}
