#include "App/StatusItem.h"
#include "Display/DisplayManager.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Platform/Sim/SimPlatform.h"
#include "Platform/TrayColors.h"
#include "ShellFakes.h"

#include <QRect>
#include <QSignalSpy>
#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What a tray item reads the menu from: real stores on private files, one simulated display.
struct ItemSources : ShellStores
{
    ItemSources()
    {
        sim.addScreen(QRectF(0, 0, 1000, 800), std::nullopt, QStringLiteral("Left"), {}, true);
        displays.refresh();
    }

    StatusItem::Sources sources() { return {layouts, sessions, displays, overlays, trust}; }

    FakeOverlays overlays{log};
    FakeTrust trust{log};
};

// A tray that says which colour its icons should use, and counts how often it is asked.
class CountingTrayColors final : public TrayColors
{
public:
    explicit CountingTrayColors(int &reads)
        : m_reads(reads)
    { }
    std::optional<QColor> foreground() const override
    {
        ++m_reads;
        return QColor(0x20, 0x80, 0xf0);
    }

private:
    int &m_reads;
};

} // namespace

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
    ItemSources from;
    bool tray = false;
    int colourReads = 0;
    CountingTrayColors colours(colourReads);
    StatusItem item(from.sources(), StatusItem::Look{&colours, nullptr, [&tray] { return tray; }});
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

TEST(StatusItem, TheIconDoesWithoutTheTraysColoursOnceTheyAreGone)
{
    // The tray's colours may go before the item; a repaint after that must not read them (under
    // the address sanitizer a read of the gone object fails the test).
    ItemSources from;
    int colourReads = 0;
    auto colours = std::make_unique<CountingTrayColors>(colourReads);
    StatusItem item(from.sources(), StatusItem::Look{colours.get(), nullptr, [] { return true; }});
    item.install();
    ASSERT_GT(colourReads, 0);
    colours.reset();
    const int before = colourReads;
    item.trayChanged();
    item.refreshIcon();
    EXPECT_EQ(colourReads, before);
}

TEST(StatusItem, TheMenuIsBuiltFromTheStoresAtEveryOpeningAndReportsTheChosenCommand)
{
    ItemSources from;
    StatusItem item(from.sources(), StatusItem::Look{nullptr, nullptr, [] { return false; }});
    item.install();
    QList<StatusCommand> chosen;
    QObject::connect(&item, &StatusItem::commandChosen, &item,
        [&](StatusCommand command, const MenuPayload &) { chosen << command; });

    const auto focusModeItem = [&]() -> QAction * {
        item.rebuild();
        for (QAction *action : item.menu()->actions()) {
            if (action->text() == StatusMenu::actionText(QStringLiteral("Focus Mode")))
                return action;
        }
        return nullptr;
    };
    QAction *focus = focusModeItem();
    ASSERT_TRUE(focus);
    EXPECT_FALSE(focus->isChecked());
    from.overlays.focusOn = true;
    focus = focusModeItem();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(focus->isChecked()) << "read again when the menu opens";

    focus->trigger();
    EXPECT_EQ(chosen, QList<StatusCommand>{StatusCommand::ToggleFocusMode});
}
