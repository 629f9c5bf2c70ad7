/*
 * Checks the arithmetic that turns what clients and the window manager announce into usable screen
 * space and size limits. Work area tests cover the visible part of a monitor, the margins taken by
 * client struts, and picking one desktop's rectangle from a flat list of numbers. Size hint tests
 * cover parsing a list of numbers by its flags. Values that cannot fit the screen must come back
 * as absent, and an optional out parameter tells whether they were implausible.
 */
#include "Platform/X11/X11SizeHints.h"
#include "Platform/X11/X11Struts.h"
#include "Platform/X11/X11WorkArea.h"

#include <gtest/gtest.h>

namespace {

const QSizeF rootSize(1920, 1080);
const QRectF whole(0, 0, 1920, 1080);
// The two monitors split the root at x = 960. Each touches the top and bottom edges, but only one
// outer side edge, which decides whether a margin on that side concerns it.
const QRectF leftMonitor(0, 0, 960, 1080);
const QRectF rightMonitor(960, 0, 960, 1080);

} // namespace

// For each side, the margin the work area leaves at the root's edge is compared with the client
// strut there. Only a larger margin counts, and only for a monitor that touches that edge. If
// there is no work area, the frame left by the struts is the answer.
TEST(X11WorkArea, TheWorkAreaCountsWhereItKeepsMoreThanTheClientStrutsAndOnlyOnThatSide)
{
    // strutVisible is the monitor with its own struts already taken off, while clientStruts holds
    // the margins for the whole root in the order left, top, right, bottom.
    struct Case
    {
        const char *name;
        QRectF monitor;
        QRectF strutVisible;
        QMarginsF clientStruts;
        std::optional<QRectF> workArea;
        QRectF visible;
    };
    // For the left dock the work area leaves 1080 - 1040 = 40 at the bottom, the same as the
    // strut, so the right monitor keeps its full height. In the last row it leaves 40 against a
    // strut of 30, so the bottom moves from 1050 to 1040. For the right edge panel, 1920 - 1856 =
    // 64 leaves a width of 960 - 64 = 896.
    const Case cases[] = {
        {"one monitor, a task bar the window manager draws", whole, whole, {}, QRectF(0, 0, 1920, 1054),
            QRectF(0, 0, 1920, 1054)},
        {"one monitor, a toolbar on top", whole, whole, {}, QRectF(0, 20, 1920, 1060), QRectF(0, 20, 1920, 1060)},
        {"one monitor, no work area", whole, QRectF(0, 0, 1920, 1040), {0, 0, 0, 40}, std::nullopt,
            QRectF(0, 0, 1920, 1040)},
        {"a dock on the left monitor only: the work area adds nothing", rightMonitor, rightMonitor, {0, 0, 0, 40},
            QRectF(0, 0, 1920, 1040), rightMonitor},
        {"... and the left monitor keeps its strut", leftMonitor, QRectF(0, 0, 960, 1040), {0, 0, 0, 40},
            QRectF(0, 0, 1920, 1040), QRectF(0, 0, 960, 1040)},
        {"a panel of the window manager at the bottom: both monitors touch it", rightMonitor, rightMonitor, {},
            QRectF(0, 0, 1920, 1054), QRectF(960, 0, 960, 1054)},
        {"a panel on the left edge: the right monitor does not touch it", rightMonitor, rightMonitor, {},
            QRectF(64, 0, 1856, 1080), rightMonitor},
        {"a panel on the right edge", rightMonitor, rightMonitor, {}, QRectF(0, 0, 1856, 1080),
            QRectF(960, 0, 896, 1080)},
        {"more at the bottom than the client strut explains", leftMonitor, QRectF(0, 0, 960, 1050), {0, 0, 0, 30},
            QRectF(0, 0, 1920, 1040), QRectF(0, 0, 960, 1040)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            X11WorkArea::visibleFrame(c.monitor, c.strutVisible, c.clientStruts, c.workArea, rootSize), c.visible);
    }
}

TEST(X11WorkArea, TheClientStrutsReachInFromEachEdgeAsFarAsTheLongest)
{
    // Two struts share the bottom edge: 1080 - 1040 = 40 and 1080 - 1050 = 30. The larger one wins
    // and they are not added up. The right margin is 1920 - 1856 = 64, the top is 20, and the left
    // has none.
    const std::vector<X11Struts::Strut> struts
        = {{QRectF(0, 1040, 960, 40), X11Struts::Side::Bottom}, {QRectF(960, 1050, 960, 30), X11Struts::Side::Bottom},
            {QRectF(1856, 0, 64, 1080), X11Struts::Side::Right}, {QRectF(0, 0, 1920, 20), X11Struts::Side::Top}};
    EXPECT_EQ(X11Struts::reservedMargins(struts, rootSize), QMarginsF(0, 20, 64, 40));
    EXPECT_EQ(X11Struts::reservedMargins({}, rootSize), QMarginsF());
}

TEST(X11WorkArea, TheRectangleOfTheCurrentDesktop)
{
    // Each desktop takes four numbers, x, y, width and height, so desktop 1 starts at index 4.
    // Desktop 7 would start at 28, past the end, and gets the first rectangle.
    const std::vector<std::uint32_t> two = {0, 0, 1920, 1054, 0, 20, 1920, 1060};
    EXPECT_EQ(X11WorkArea::forDesktop(two, 0, rootSize), QRectF(0, 0, 1920, 1054));
    EXPECT_EQ(X11WorkArea::forDesktop(two, 1, rootSize), QRectF(0, 20, 1920, 1060));
    EXPECT_EQ(X11WorkArea::forDesktop(two, 7, rootSize), QRectF(0, 0, 1920, 1054)) << "no entry: the first";
    EXPECT_EQ(X11WorkArea::forDesktop({}, 0, rootSize), std::nullopt);
    // A rectangle without size counts as no work area, not as a screen with no room left.
    EXPECT_EQ(X11WorkArea::forDesktop({0, 0, 0, 0}, 0, rootSize), std::nullopt);
    // In 32 bits, 4 * 0xFFFFFFFF + 4 wraps to 0, so a bounds check done in that width would
    // wrongly find the entry present.
    EXPECT_EQ(X11WorkArea::forDesktop(two, 0xFFFFFFFF, rootSize), QRectF(0, 0, 1920, 1054)) << "the last desktop";
    // Any client may write it: what cannot belong to the screen is none, and said so.
    const std::uint32_t most = 0xFFFFFFFF;
    // The first row is wider than the 1920 of the root. In the last, x + width is 1 + 0xFFFFFFFF,
    // which wraps to 0 in 32 bits and would seem to fit.
    for (const std::vector<std::uint32_t> &area :
        {std::vector<std::uint32_t>{0, 0, 4000, 1080}, {most, most, most, most}, {1, 0, most, 1080}}) {
        bool implausible = false;
        EXPECT_EQ(X11WorkArea::forDesktop(area, 0, rootSize, &implausible), std::nullopt);
        EXPECT_TRUE(implausible);
    }
}

// A field counts only if its flag is set and the list is long enough to hold it. In 0x350 the bits
// for minimum (0x10), increment (0x40) and base (0x100) are set and the one for maximum (0x20) is
// not.
TEST(X11SizeHints, OnlyTheHintsTheFlagsName)
{
    const QSizeF screen(1920, 1080);
    //                                  flags x  y  w  h  min      max        inc     aspect      base   gravity
    const std::vector<std::uint32_t> xterm = {0x350, 0, 0, 0, 0, 10, 17, 0, 0, 6, 13, 0, 0, 0, 0, 4, 4, 1};
    const WindowInfo::SizeHints h = X11SizeHints::parse(xterm, screen);
    EXPECT_EQ(h.minimum, QSizeF(10, 17));
    EXPECT_FALSE(h.maximum.isValid()) << "no maximum flag";
    EXPECT_EQ(h.increment, QSizeF(6, 13));
    EXPECT_EQ(h.base, QSizeF(4, 4));

    std::vector<std::uint32_t> old = xterm;
    // Cuts the list just before index 15, where the base size starts. The base flag is still set,
    // so the flag alone must not lead to a read past the end.
    old.resize(15); // an old client: no base size
    EXPECT_FALSE(X11SizeHints::parse(old, screen).base.isValid());
    EXPECT_EQ(X11SizeHints::parse({}, screen), WindowInfo::SizeHints{});
}

// Any client may write the hints: a minimum, increment or base that is negative or does not fit
// on the screen cannot be real and is absent, said so; such a maximum only says there is none.
TEST(X11SizeHints, SizesNoWindowOnTheScreenCanHaveAreAbsent)
{
    const QSizeF screen(1920, 1080);
    //                                  flags x  y  w  h  min      max        inc     aspect      base   gravity
    const std::vector<std::uint32_t> xterm = {0x370, 0, 0, 0, 0, 10, 17, 800, 600, 6, 13, 0, 0, 0, 0, 4, 4, 1};
    // Each row overwrites one number of a valid list: at is its index, with minimum at 5 and 6,
    // maximum at 7 and 8, increment at 9 and 10, and base at 15 and 16. hint points to the member
    // that must then be absent.
    const struct
    {
        const char *name;
        std::size_t at;
        std::uint32_t value;
        QSizeF WindowInfo::SizeHints::*hint;
        // A maximum that is merely too large is a usual way to say there is no limit and is not
        // reported; one of -1 is negative and is.
        bool implausible;
    } cases[] = {
        {"minimum past X's sizes", 5, 70000, &WindowInfo::SizeHints::minimum, true},
        {"minimum wider than the screen", 5, 40000, &WindowInfo::SizeHints::minimum, true},
        {"minimum taller than the screen", 6, 1081, &WindowInfo::SizeHints::minimum, true},
        {"minimum of -1 (0xFFFFFFFF)", 5, 0xFFFFFFFF, &WindowInfo::SizeHints::minimum, true},
        {"minimum of -5", 6, std::uint32_t(-5), &WindowInfo::SizeHints::minimum, true},
        {"increment", 10, 0x7FFFFFFF, &WindowInfo::SizeHints::increment, true},
        {"base", 15, 65536, &WindowInfo::SizeHints::base, true},
        {"maximum past X's sizes", 7, 0x7FFFFFFF, &WindowInfo::SizeHints::maximum, false},
        {"maximum wider than the screen", 7, 40000, &WindowInfo::SizeHints::maximum, false},
        {"maximum of -1", 8, 0xFFFFFFFF, &WindowInfo::SizeHints::maximum, true},
    };
    for (const auto &c : cases) {
        std::vector<std::uint32_t> values = xterm;
        values[c.at] = c.value;
        bool implausible = false;
        const WindowInfo::SizeHints hints = X11SizeHints::parse(values, screen, &implausible);
        // One bad number takes the whole pair: with a height of 1081 the width of 10 is lost as
        // well.
        EXPECT_FALSE((hints.*c.hint).isValid()) << c.name;
        EXPECT_EQ(implausible, c.implausible) << c.name;
        // The increment stands in for the hints not touched by the row; only the row that spoils
        // index 10 may lose it.
        EXPECT_EQ(hints.increment.isValid(), c.at != 10) << c.name << ": the others stay";
    }
    // The unchanged list must pass in full, which shows that the rows above failed through their
    // one changed number.
    bool implausible = false;
    const WindowInfo::SizeHints whole = X11SizeHints::parse(xterm, screen, &implausible);
    EXPECT_EQ(whole.maximum, QSizeF(800, 600));
    EXPECT_EQ(whole.minimum, QSizeF(10, 17));
    EXPECT_FALSE(implausible);
    // A window as large as the screen is fine.
    std::vector<std::uint32_t> full = xterm;
    // The limit includes the screen's own size: a height of 1080 is accepted here, while 1081 was
    // refused above.
    full[5] = 1920;
    full[6] = 1080;
    EXPECT_EQ(X11SizeHints::parse(full, screen, &implausible).minimum, screen);
    EXPECT_FALSE(implausible);
}
