#include "App/StatusItem.h"

#include <QRect>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(StatusItem, TheMenuOpensBesideTheIconOnTheSideTowardsTheMiddleOfTheScreen)
{
    const QRect screen(0, 0, 1600, 1000);
    const QSize menu(220, 400);
    struct Case
    {
        const char *name;
        QRect icon;
        QPoint expected;
    };
    const Case cases[] = {
        {"tray at the top", QRect(1500, 0, 24, 24), QPoint(1380, 24)},
        {"tray at the bottom", QRect(40, 976, 24, 24), QPoint(40, 576)},
        {"top left corner", QRect(0, 0, 24, 24), QPoint(0, 24)},
        {"tray on a right-hand side panel, low", QRect(1576, 700, 24, 24), QPoint(1380, 300)},
        // A menu taller than the room above the icon stays on the screen.
        {"tall menu below the middle", QRect(600, 520, 24, 24), QPoint(600, 120)},
        {"second screen to the right", QRect(1600 + 1500, 0, 24, 24), QPoint(1600 + 1380, 24)},
    };
    for (const Case &c : cases) {
        const QRect on = c.icon.left() >= 1600 ? screen.translated(1600, 0) : screen;
        EXPECT_EQ(StatusItem::menuPosition(c.icon, menu, on), c.expected) << c.name;
    }
    // Taller than the screen: its top edge stays visible.
    EXPECT_EQ(StatusItem::menuPosition(QRect(10, 976, 24, 24), QSize(200, 1200), screen), QPoint(10, 0));
}

TEST(StatusItem, AWaitingItemGoesIntoTheTrayWhenOneIsAnnouncedAndOnlyThen)
{
    StatusItem item;
    bool tray = false;
    int colourReads = 0;
    item.trayAvailable = [&tray] { return tray; };
    item.trayForeground = [&colourReads]() -> std::optional<QColor> {
        ++colourReads;
        return std::nullopt;
    };
    QSignalSpy shown(&item, &StatusItem::shown);

    // Announced before the item exists: nothing to show yet.
    item.trayChanged();
    item.install();
    EXPECT_FALSE(item.isShown());

    // A change that leaves no tray (one that ended) keeps it waiting.
    item.trayChanged();
    EXPECT_FALSE(item.isShown());
    EXPECT_EQ(shown.size(), 0);

    tray = true;
    item.trayChanged();
    EXPECT_TRUE(item.isShown());
    EXPECT_EQ(shown.size(), 1);

    // A tray replacing the first one: the icon takes its colours, but it was shown already.
    const int before = colourReads;
    item.trayChanged();
    EXPECT_GT(colourReads, before);
    EXPECT_EQ(shown.size(), 1);
}
