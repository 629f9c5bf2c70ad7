// The layout card: announced on cycling and on a desktop switch, on the focused window's display.
#include "support/SnapGhostAndLayoutHUD.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST_F(SnapGhostAndLayoutHUD, CyclingAnnouncesTheNextLayoutOnOneCardThatGoesByItself)
{
    ASSERT_NO_FATAL_FAILURE(launch({}));
    auto logo = logoAt(QRect(200, 300, 302, 225));
    ASSERT_TRUE(logo) << x.logs().toStdString();

    probe->chord('l');
    QList<PanelProbe::Panel> cards;
    ASSERT_TRUE(panelsUntil(
        hudTitle, [&](const auto &panels) { return !(cards = panels).isEmpty(); }, patience));
    ASSERT_EQ(cards.size(), 1);
    // Centred across the display, a third of the free height above it.
    const QRect card = cards.first().frame;
    EXPECT_NEAR(card.center().x(), 960, 1);
    EXPECT_LT(card.width(), 600);
    EXPECT_NEAR(card.top() + 24, (1080 - (card.height() - 48)) / 3, 2);
    EXPECT_EQ(boundLayout(displayUUIDs.first()), halves.id) << "the next layout in the library";
    EXPECT_TRUE(panelsUntil(hudTitle, none, patience));

    // Two presses in a row, the second while the first one's card is up: one card, two steps
    // through the library, and it still goes.
    int most = 0;
    for (const Layout &next : {columns, halves}) {
        probe->chord('l');
        ASSERT_TRUE(panelsUntil(
            hudTitle,
            [&](const auto &panels) {
                most = std::max(most, int(panels.size()));
                return boundLayout(displayUUIDs.first()) == next.id;
            },
            patience))
            << next.name.toStdString();
    }
    EXPECT_TRUE(panelsUntil(
        hudTitle,
        [&](const auto &panels) {
            most = std::max(most, int(panels.size()));
            return panels.isEmpty();
        },
        patience));
    EXPECT_EQ(most, 1);
}

TEST_F(SnapGhostAndLayoutHUD, OnTwoMonitorsTheCardShowsOnTheFocusedWindowsDisplayWithItsOwnTimer)
{
    ASSERT_NO_FATAL_FAILURE(launch({.twoMonitors = true}));
    auto left = logoAt(QRect(100, 300, 302, 225), false);
    auto right = logoAt(QRect(1300, 300, 302, 225));
    ASSERT_TRUE(left && right) << x.logs().toStdString();
    auto onTheLeft = [](const PanelProbe::Panel &card) { return std::abs(card.frame.center().x() - 480) <= 1; };
    auto onTheRight = [](const PanelProbe::Panel &card) { return std::abs(card.frame.center().x() - 1440) <= 1; };

    // Both cards up at once, the left one shown a while after the right one; a machine too busy
    // to show the second before the first goes tries again.
    bool both = false;
    for (int attempt = 0; attempt < 3 && !both; ++attempt) {
        ASSERT_TRUE(focus(right->window));
        probe->chord('l');
        QList<PanelProbe::Panel> cards;
        ASSERT_TRUE(panelsUntil(
            hudTitle, [&](const auto &panels) { return !(cards = panels).isEmpty(); }, patience));
        ASSERT_EQ(cards.size(), 1);
        EXPECT_TRUE(onTheRight(cards.first())) << cards.first().frame.center().x();
        const auto spaced = Clock::now() + 300ms;
        panelsUntil(
            hudTitle, [&](const auto &) { return Clock::now() >= spaced; }, patience);

        ASSERT_TRUE(focus(left->window));
        probe->chord('l');
        ASSERT_TRUE(panelsUntil(
            hudTitle,
            [&](const auto &panels) {
                both = panels.size() == 2;
                return both || std::any_of(panels.begin(), panels.end(), onTheLeft);
            },
            patience));
        if (!both) {
            ASSERT_TRUE(panelsUntil(hudTitle, none, patience));
        }
    }
    ASSERT_TRUE(both) << "the two cards were never up at once";

    // The right card goes first, on its own timer; the left one stays for its own time.
    ASSERT_TRUE(panelsUntil(
        hudTitle, [](const auto &panels) { return panels.size() < 2; }, patience));
    const QList<PanelProbe::Panel> remaining = probe->viewable(hudTitle);
    ASSERT_EQ(remaining.size(), 1);
    EXPECT_TRUE(onTheLeft(remaining.first())) << remaining.first().frame.center().x();
    EXPECT_TRUE(panelsUntil(hudTitle, none, patience));
}

// A desktop switch brings the first display's binding for desktop 2 into force; the card
// announces it only while the bindings apply and their announcement is on.
TEST_F(SnapGhostAndLayoutHUD, ADesktopSwitchAnnouncesItsBoundLayoutWhileBothSettingsAreOn)
{
    ASSERT_NO_FATAL_FAILURE(launch({.spaceBinding = true}));
    ASSERT_EQ(x.run({QStringLiteral("wmctrl"), QStringLiteral("-s"), QStringLiteral("1")}).exitCode, 0);
    QList<PanelProbe::Panel> cards;
    ASSERT_TRUE(panelsUntil(
        hudTitle, [&](const auto &panels) { return !(cards = panels).isEmpty(); }, patience));
    EXPECT_NEAR(cards.first().frame.center().x(), 960, 1);
}

namespace {

// The same switch with one of the two settings off: no card shows until the ghost of a later snap.
struct SilentDesktopSwitch
{
    const char *name;
    SnapGhostAndLayoutHUD::Setup setup;
};

void PrintTo(const SilentDesktopSwitch &c, std::ostream *os)
{
    *os << c.name;
}

class SnapGhostAndLayoutHUDSilentSwitch : public SnapGhostAndLayoutHUD,
                                          public ::testing::WithParamInterface<SilentDesktopSwitch>
{ };

} // namespace

TEST_P(SnapGhostAndLayoutHUDSilentSwitch, ADesktopSwitchAnnouncesNothing)
{
    ASSERT_NO_FATAL_FAILURE(launch(GetParam().setup));
    ASSERT_EQ(x.run({QStringLiteral("wmctrl"), QStringLiteral("-s"), QStringLiteral("1")}).exitCode, 0);
    ASSERT_TRUE(eventually([&] { return platform->desktops().currentDesktop() == 1; }));
    EXPECT_FALSE(cardSeenBeforeTheNextGhost());
}

INSTANTIATE_TEST_SUITE_P(, SnapGhostAndLayoutHUDSilentSwitch,
    ::testing::Values(
        SilentDesktopSwitch{"WithTheAnnouncementOff", {.showSpaceLayoutHUD = false, .spaceBinding = true}},
        SilentDesktopSwitch{"WhileBindingsDoNotApply", {.autoApplySpaceBinding = false, .spaceBinding = true}}),
    [](const ::testing::TestParamInfo<SilentDesktopSwitch> &info) { return std::string(info.param.name); });
