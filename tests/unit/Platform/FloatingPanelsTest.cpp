#include "Platform/FloatingPanels.h"

#include <gtest/gtest.h>

// A panel goes where it is asked, cut to the monitor it shows on: a window's frame (and so a ghost
// over it) can be as large as X sizes go, far larger than any monitor.
TEST(FloatingPanels, APanelIsCutToTheMonitorItShowsOn)
{
    const QRect left(0, 0, 960, 1080);
    const QRect right(960, 0, 960, 1080);
    const QList<QRect> two{left, right};
    const struct
    {
        const char *name;
        QRect frame;
        QPoint anchor;
        QList<QRect> monitors;
        QRect expected;
    } cases[] = {
        {"inside its monitor", QRect(100, 100, 400, 300), QPoint(300, 250), two, QRect(100, 100, 400, 300)},
        {"a ghost over a window of 32767 px, going to the right half", QRect(-12, -12, 32791, 32791), QPoint(1440, 540),
            two, right},
        {"a ghost's shadow past the screen's edge", QRect(188, -12, 1104, 1104), QPoint(740, 540),
            {QRect(0, 0, 1920, 1080)}, QRect(188, 0, 1104, 1080)},
        {"the anchor on no monitor: the one it overlaps most", QRect(800, 0, 500, 200), QPoint(5000, 5000), two,
            QRect(960, 0, 340, 200)},
        {"off every monitor: its place, no larger than a monitor", QRect(3000, 3000, 5000, 5000), QPoint(5500, 5500),
            two, QRect(3000, 3000, 960, 1080)},
        {"no monitors known", QRect(-12, -12, 32791, 32791), QPoint(0, 0), {}, QRect(-12, -12, 32791, 32791)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FloatingPanels::onMonitor(c.frame, c.anchor, c.monitors), c.expected);
    }
}
