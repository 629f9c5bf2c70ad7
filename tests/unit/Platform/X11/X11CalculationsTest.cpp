/*
 * Feeds raw property values and plain rectangles to the X11 helpers and compares the geometry and
 * window types that come back, so no X server is needed. Struts become reserved rectangles along
 * the root's edges, which then cut a monitor's visible frame. Decoration extents come from a
 * property or from the frame window; they turn a client's geometry into its outer frame, and a
 * wanted outer frame back into a client request. Where a flag for implausible values is passed, it
 * tells refused values from absent ones.
 */
#include "Platform/X11/X11Frames.h"
#include "Platform/X11/X11Struts.h"
#include "Platform/X11/X11WindowTypes.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Strut depths count from the edges of this whole area, not from those of a monitor.
const QSizeF root(3840, 1080); // two 1920 × 1080 monitors side by side
const QRectF left(0, 0, 1920, 1080);
const QRectF right(1920, 0, 1920, 1080);

} // namespace

TEST(X11Struts, PartialStrutsReserveTheirSpanAndPlainOnesAWholeEdge)
{
    using X11Struts::Side;
    // A partial strut has twelve values: the depths at left, right, top and bottom, then a start
    // and an end for each side. Ends are inclusive, so columns 0 to 1919 are 1920 wide and rows
    // 100 to 599 are 500 high. Depths at the far edges are subtracted from the root: 1080 - 30 =
    // 1050 and 3840 - 48 = 3792.
    const struct
    {
        const char *name;
        // The plain form has the four depths alone and is used when the partial one is too short.
        std::vector<std::uint32_t> partial, plain;
        std::vector<X11Struts::Strut> expected;
    } cases[] = {
        {"a panel along the left monitor's bottom", {0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 1919}, {},
            {{QRectF(0, 1050, 1920, 30), Side::Bottom}}},
        {"a dock on the right edge, rows 100-599", {0, 48, 0, 0, 0, 0, 100, 599, 0, 0, 0, 0}, {},
            {{QRectF(3792, 100, 48, 500), Side::Right}}},
        {"the older property spans the whole edge", {}, {40, 0, 25, 0},
            {{QRectF(0, 0, 40, 1080), Side::Left}, {QRectF(0, 0, 3840, 25), Side::Top}}},
        {"a short partial falls back to the plain one", {0, 0, 0}, {0, 0, 0, 20},
            {{QRectF(0, 1060, 3840, 20), Side::Bottom}}},
        {"too short on both", {1, 2}, {3}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(X11Struts::fromProperties(c.partial, c.plain, root), c.expected) << c.name;
}

// Struts any client may write: those that cannot belong to the root window reserve nothing (the
// monitors keep their whole frames), and are said to be implausible; a span that runs past the
// screen's end is cut there.
TEST(X11Struts, StrutsThatCannotBelongToTheScreenReserveNothing)
{
    using X11Struts::Side;
    // Adding 1 to this as an inclusive end would wrap to 0 in 32 bits, so the width of a span has
    // to be worked out in a wider type or after the cut.
    const std::uint32_t most = 0xFFFFFFFF;
    // A depth equal to the root's width is refused already, since it leaves nothing. One bad edge
    // drops the whole window's struts: the top strut of 25 would be fine alone, but goes with its
    // bottom one. A span that only ends too far is cut and not called implausible.
    const struct
    {
        const char *name;
        std::vector<std::uint32_t> partial, plain;
        std::vector<X11Struts::Strut> expected;
        bool implausible;
    } cases[] = {
        {"the largest values", {most, most, most, most, most, most, most, most, most, most, most, most}, {}, {}, true},
        {"the largest values in the older property", {}, {most, 0, 0, 0}, {}, true},
        {"as deep as the screen is wide", {3840, 0, 0, 0, 0, 1079, 0, 0, 0, 0, 0, 0}, {}, {}, true},
        {"a span that starts below the screen", {40, 0, 0, 0, 2000, 2100, 0, 0, 0, 0, 0, 0}, {}, {}, true},
        {"a span that ends before it starts", {0, 0, 25, 0, 0, 0, 0, 0, 900, 100, 0, 0}, {}, {}, true},
        {"one bad edge spoils the window's others", {0, 0, 25, most, 0, 0, 0, 0, 0, 3839, 0, 3839}, {}, {}, true},
        {"a span past the screen's end is cut", {0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, most}, {},
            {{QRectF(0, 1050, 3840, 30), Side::Bottom}}, false},
    };
    for (const auto &c : cases) {
        // Starts as false for each row, so a refusal cannot carry over to the next one.
        bool implausible = false;
        EXPECT_EQ(X11Struts::fromProperties(c.partial, c.plain, root, &implausible), c.expected) << c.name;
        EXPECT_EQ(implausible, c.implausible) << c.name;
    }
}

TEST(X11Struts, AMonitorLosesOnlyWhatStrutsTouchingItReserve)
{
    using X11Struts::Side;
    const std::vector<X11Struts::Strut> struts = {
        {QRectF(0, 1050, 1920, 30), Side::Bottom}, // left monitor's panel
        {QRectF(0, 0, 3840, 25), Side::Top}, // a bar across both
        {QRectF(3792, 100, 48, 500), Side::Right},
    };
    // The top bar and the bottom panel take 1080 - 25 - 30 = 1025 rows; the dock at the far right
    // does not touch this monitor.
    EXPECT_EQ(X11Struts::visibleFrame(left, struts), QRectF(0, 25, 1920, 1025));
    // The dock covers only rows 100 to 599 but takes its 48 columns from the full height, as a
    // visible frame is one rectangle: 1920 - 48 = 1872. The bottom panel ends where this monitor
    // begins, so it costs nothing here.
    EXPECT_EQ(X11Struts::visibleFrame(right, struts), QRectF(1920, 25, 1872, 1055));
    EXPECT_EQ(X11Struts::visibleFrame(left, {}), left);
    // Struts that leave nothing give an empty frame at the corner, never a negative one.
    const std::vector<X11Struts::Strut> everything
        = {{QRectF(0, 0, 1920, 1080), Side::Left}, {QRectF(0, 0, 1920, 1080), Side::Right}};
    EXPECT_EQ(X11Struts::visibleFrame(left, everything), QRectF(0, 0, 0, 0));
}

// Another client (or a broken window manager) may write any extents; those that leave no room
// for a window on the screen are none, and said so.
TEST(X11Frames, ExtentsAreReadOnlyWhenAWindowFitsBetweenThem)
{
    const QSizeF screen(1920, 1080);
    const std::uint32_t most = 0xFFFFFFFF;
    // The property lists left, right, top, bottom, while QMarginsF takes left, top, right, bottom,
    // hence the changed order. At least one pixel must be left each way: 960 + 960 fills 1920 and
    // is refused, 959 + 960 and 500 + 579 leave one. Too few values count as no property and are
    // not implausible.
    const struct
    {
        const char *name;
        std::vector<std::uint32_t> values;
        QMarginsF expected;
        bool implausible;
    } cases[] = {
        {"left, right, top, bottom", {1, 2, 20, 3}, QMarginsF(1, 20, 2, 3), false},
        {"too few values", {1, 2, 20}, QMarginsF(), false},
        {"no property", {}, QMarginsF(), false},
        {"the largest values", {most, most, most, most}, QMarginsF(), true},
        {"sides as wide as the screen", {960, 960, 0, 0}, QMarginsF(), true},
        {"top and bottom as tall as the screen", {0, 0, 1000, 80}, QMarginsF(), true},
        {"a sum past 32 bits, not wrapped to a small one", {most, 1, 0, 0}, QMarginsF(), true},
        {"wide, but room is left", {959, 960, 500, 579}, QMarginsF(959, 500, 960, 579), false},
    };
    for (const auto &c : cases) {
        bool implausible = false;
        EXPECT_EQ(X11Frames::extentsFromProperty(c.values, screen, &implausible), c.expected) << c.name;
        EXPECT_EQ(implausible, c.implausible) << c.name;
    }
}

// Without extents to read, the decoration is what the window manager's frame window holds around
// the client, and what that yields is the frame the window manager draws.
TEST(X11Frames, WithoutExtentsTheFrameWindowGivesTheDecoration)
{
    // The margins are what is left between the frame window and the client with its border. First
    // row: 961 - 960 = 1 at the left, 23 on top, 1920 - (961 + 958) = 1 at the right and 1080 -
    // (23 + 1053) = 4 below. In the second, the border of 2 comes off each side as well: 104 - 100
    // - 2 = 2.
    const struct
    {
        const char *name;
        QRect frameWindow;
        QPoint clientOrigin;
        int border;
        QMarginsF expected;
    } cases[] = {
        {"openbox's frame: 1 px sides, 23 px title, 4 px handle", QRect(960, 0, 960, 1080), QPoint(961, 23), 0,
            QMarginsF(1, 23, 1, 4)},
        {"a client with an X border of its own", QRect(100, 100, 310, 240), QPoint(104, 122), 2,
            QMarginsF(2, 20, 2, 16)},
        {"no frame window (not reparented)", QRect(), QPoint(961, 23), 0, QMarginsF()},
        {"a frame window that does not hold the client", QRect(0, 0, 200, 200), QPoint(961, 23), 0, QMarginsF()},
    };
    const QSize clientSize(958, 1053);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The row with a border also has a client size of its own.
        const QSize size = c.border ? QSize(302, 200) : clientSize;
        const QMarginsF decoration = X11Frames::extentsWithin(c.frameWindow, c.clientOrigin, size, c.border);
        EXPECT_EQ(decoration, c.expected);
        // Putting the decoration back around the client must give the frame window again. Rows
        // that yield no decoration have no such way back.
        if (!c.frameWindow.isNull() && !decoration.isNull()) {
            EXPECT_EQ(X11Frames::outerFrame(QPointF(c.clientOrigin), QSizeF(size), c.border, decoration),
                QRectF(c.frameWindow));
        }
    }
}

TEST(X11Frames, TheOuterFrameHoldsDecorationsAndBorder)
{
    // The origin moves out by border and margin, 105 - 2 - 1 = 102 and 130 - 2 - 20 = 108. The
    // size grows by both margins and twice the border: 800 + 3 + 4 = 807 and 600 + 23 + 4 = 627.
    EXPECT_EQ(X11Frames::outerFrame(QPointF(105, 130), QSizeF(800, 600), 2, QMarginsF(1, 20, 2, 3)),
        QRectF(102, 108, 807, 627));
    EXPECT_EQ(X11Frames::outerFrame(QPointF(0, 0), QSizeF(10, 10), 0, {}), QRectF(0, 0, 10, 10));
}

TEST(X11Frames, ARequestAsksForTheClientSizeInsideTheFrameWithinProtocolLimits)
{
    // Together with the border of 2 passed below, these take 7 from the width and 27 from the
    // height of an outer frame.
    const QMarginsF extents(1, 20, 2, 3);
    // Positions are held to signed 16 bits, sizes to 1 to 65535. Size is rounded by itself, not
    // from the rounded edges: 99.6 + 806.6 = 906.2 would end at 906 and give 806 instead of 807.
    const struct
    {
        const char *name;
        QRectF outer;
        bool positionOnly;
        long x, y, width, height;
        bool clamped;
        // The outer frame the request leads to after clamping: a client of 1 x 1 gives 8 x 28, one
        // of 65535 gives a width of 65542.
        QRectF requested;
    } cases[] = {
        {"a plain frame", QRectF(100, 50, 807, 627), false, 100, 50, 800, 600, false, QRectF(100, 50, 807, 627)},
        {"rounded to whole pixels", QRectF(99.6, 50.4, 806.6, 627.2), false, 100, 50, 800, 600, false,
            QRectF(100, 50, 807, 627)},
        {"smaller than the decorations", QRectF(0, 0, 2, 2), false, 0, 0, 1, 1, true, QRectF(0, 0, 8, 28)},
        {"beyond 16 bits", QRectF(-40000, 40000, 70000, 600), false, -32768, 32767, 65535, 573, true,
            QRectF(-32768, 32767, 65542, 600)},
        {"position only keeps the size it was given", QRectF(40000, 10, 2, 2), true, 32767, 10, 1, 1, true,
            QRectF(32767, 10, 2, 2)},
        {"position only ignores a size it does not send", QRectF(10, 10, 2, 2), true, 10, 10, 1, 1, false,
            QRectF(10, 10, 2, 2)},
    };
    for (const auto &c : cases) {
        const X11Frames::ClientRequest r = X11Frames::clientRequest(c.outer, extents, 2, c.positionOnly);
        EXPECT_EQ(r.x, c.x) << c.name;
        EXPECT_EQ(r.y, c.y) << c.name;
        // A position-only request sends no size, so its width and height are not compared, and a
        // size too small for the decorations does not set clamped.
        if (!c.positionOnly) {
            EXPECT_EQ(r.width, c.width) << c.name;
            EXPECT_EQ(r.height, c.height) << c.name;
        }
        EXPECT_EQ(r.clamped, c.clamped) << c.name;
        EXPECT_EQ(r.outer, c.requested) << c.name;
    }
}

TEST(X11WindowTypes, TheFirstKnownTypeWins)
{
    // Only the atom fields are filled, with made-up distinct numbers; no connection is opened.
    xcb_ewmh_connection_t ewmh{};
    ewmh._NET_WM_WINDOW_TYPE_NORMAL = 101;
    ewmh._NET_WM_WINDOW_TYPE_DIALOG = 102;
    ewmh._NET_WM_WINDOW_TYPE_UTILITY = 103;
    ewmh._NET_WM_WINDOW_TYPE_TOOLBAR = 104;
    ewmh._NET_WM_WINDOW_TYPE_MENU = 105;
    ewmh._NET_WM_WINDOW_TYPE_DROPDOWN_MENU = 106;
    ewmh._NET_WM_WINDOW_TYPE_POPUP_MENU = 107;
    ewmh._NET_WM_WINDOW_TYPE_SPLASH = 108;
    ewmh._NET_WM_WINDOW_TYPE_DOCK = 109;
    ewmh._NET_WM_WINDOW_TYPE_DESKTOP = 110;
    ewmh._NET_WM_WINDOW_TYPE_NOTIFICATION = 111;
    // The atoms are tried in their order, which is the client's order of preference. An empty list
    // is Untyped, whereas a list with nothing known in it is Other. Both the dropdown and the
    // popup atom become Menu.
    const struct
    {
        std::vector<std::uint32_t> atoms;
        WindowType expected;
    } cases[] = {
        {{}, WindowType::Untyped},
        {{101}, WindowType::Normal},
        {{999, 102, 101}, WindowType::Dialog}, // an unknown vendor type first, then the fallbacks
        {{103}, WindowType::Utility},
        {{104}, WindowType::Toolbar},
        {{106}, WindowType::Menu},
        {{107}, WindowType::Menu},
        {{108}, WindowType::Splash},
        {{109}, WindowType::Dock},
        {{110}, WindowType::Desktop},
        {{111}, WindowType::Notification},
        {{998, 999}, WindowType::Other},
    };
    for (const auto &c : cases)
        EXPECT_EQ(X11WindowTypes::fromAtoms(c.atoms, ewmh), c.expected) << c.atoms.size();
}
