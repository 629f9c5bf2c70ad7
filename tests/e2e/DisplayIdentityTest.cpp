/*
 * Checks what DisplayManager makes of a real X server's monitors: identifiers that stay the same
 * across sessions, a single notification for a change of layout, and a visible frame that follows
 * a panel's reserved strip. The tests change the server with a monitor split, a panel client or a
 * window property, then poll the manager until the change has come through.
 */
#include "Display/DisplayManager.h"
#include "Window/ZoneGeometry.h"
#include "support/PlatformSession.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class Displays : public PlatformSession
{
protected:
    // Runs one complete session and returns its screens' identifiers. It returns a value, so it
    // cannot use the ASSERT macros, which need a void function; it records the failure and returns
    // an empty list instead.
    QStringList uuidsOfASplitScreen()
    {
        if (!x.start() || !x.splitIntoTwoMonitors()) {
            ADD_FAILURE() << x.errorString().toStdString();
            return {};
        }
        connectPlatform();
        QStringList uuids;
        const DisplayManager displays(platform->displays());
        for (const Screen &s : displays.screens())
            uuids << s.displayUUID.value_or(QString());
        // Ends this session so that the next call starts a new one. The framework calls TearDown
        // again after the test, so it has to bear being called repeatedly.
        TearDown();
        return uuids;
    }
};

} // namespace

TEST_F(Displays, DisplayUUIDsAreTheSameInEveryRun)
{
    const QStringList first = uuidsOfASplitScreen();
    const QStringList second = uuidsOfASplitScreen();
    // Stops the test before the indexing below, and keeps two empty lists from passing as equal.
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first, second);
    EXPECT_NE(first[0], first[1]);
    for (const QString &uuid : first) {
        // 32 hexadecimal digits and four hyphens, with the letters in upper case.
        EXPECT_EQ(uuid.size(), 36);
        EXPECT_EQ(uuid, uuid.toUpper());
    }
}

TEST_F(Displays, MonitorChangesReachTheDisplayManagerOnce)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    DisplayManager manager(platform->displays());
    // The spy is in place before the split, so a separate signal for each monitor would be counted
    // as two.
    QSignalSpy changed(&manager, &DisplayManager::screensChanged);
    ASSERT_EQ(manager.screens().size(), 1);
    ASSERT_TRUE(x.splitIntoTwoMonitors()) << x.errorString().toStdString();
    EXPECT_TRUE(eventually([&] { return manager.screens().size() == 2; }));
    EXPECT_EQ(changed.count(), 1) << "one change, one notification";
    EXPECT_EQ(manager.screens()[0].frame, QRectF(0, 0, 960, 1080));
}

TEST_F(Displays, APanelsStrutIsLeftOutOfTheVisibleFrame)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    DisplayManager manager(platform->displays());
    auto panel = x.startClient(
        {QStringLiteral("trayer"), QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--height"),
            QStringLiteral("30"), QStringLiteral("--widthtype"), QStringLiteral("percent"), QStringLiteral("--width"),
            QStringLiteral("100"), QStringLiteral("--SetDockType"), QStringLiteral("true"),
            QStringLiteral("--SetPartialStrut"), QStringLiteral("true")},
        QStringLiteral("panel"));
    ASSERT_TRUE(panel) << x.errorString().toStdString();
    // value(0) yields a default Screen when the list is empty, so polling cannot index past its
    // end. The height is 1080 less the panel's 30.
    ASSERT_TRUE(eventually([&] { return manager.screens().value(0).visibleFrame.height() == 1050; }))
        << x.run({QStringLiteral("xprop"), QStringLiteral("-id"), QString::number(panel->window)}).out.toStdString();
    const Screen screen = manager.screens()[0];
    EXPECT_EQ(screen.frame, QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(screen.visibleFrame, QRectF(0, 0, 1920, 1050)) << "screen space: the panel takes the top";
    // The same area in two systems: screen space counts y from the bottom, so the strip at the top
    // only shortens the height, while the AX frame counts from the top and starts at 1080 - 1050 =
    // 30.
    EXPECT_EQ(ZoneGeometry::visibleAXFrame(platform->displays(), screen), QRectF(0, 30, 1920, 1050));

    // A panel that grows, then goes: the visible frame follows both.
    const auto grown = x.run({QStringLiteral("xprop"), QStringLiteral("-id"), QString::number(panel->window),
        QStringLiteral("-f"), QStringLiteral("_NET_WM_STRUT_PARTIAL"), QStringLiteral("32c"), QStringLiteral("-set"),
        QStringLiteral("_NET_WM_STRUT_PARTIAL"), QStringLiteral("0,0,60,0,0,0,0,0,0,1919,0,0")});
    ASSERT_EQ(grown.exitCode, 0) << grown.err.toStdString();
    EXPECT_TRUE(eventually([&] { return manager.screens().value(0).visibleFrame.height() == 1020; }))
        << manager.screens().value(0).visibleFrame.height();
    x.stopClient(*panel);
    EXPECT_TRUE(eventually([&] { return manager.screens().value(0).visibleFrame.height() == 1080; }))
        << manager.screens().value(0).visibleFrame.height();
}
