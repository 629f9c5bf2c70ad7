/*
 * Checks what callers get when the X display cannot be reached, first through the whole platform
 * object and then through the hot key backend alone. Each test announces the messages it expects,
 * constructs the object on a display where nothing listens, and then calls into it. Queries must
 * give empty or zero results, requests must be refused, and the failure must be logged with the
 * display's name.
 */
#include "Platform/X11/X11HotkeyBackend.h"
#include "Platform/X11/X11Platform.h"
#include "support/LogCursor.h"
#include "support/TestMessages.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// No X server listens on display 987 in the test environment.
TEST(X11Platform, AFailedConnectionIsLoggedAndEveryCallIsHarmless)
{
    TestMessages::expect(QStringLiteral("x11"), QStringLiteral("Cannot connect to the X display"));
    TestMessages::expect(QStringLiteral("hotkeys"), QStringLiteral("Global hot keys are unavailable: no connection to the X display"));
    // The cursor is made before the platform because the connection is tried, and its failure
    // logged, during construction.
    LogCursor log;
    X11Platform x11(QByteArrayLiteral(":987"));
    EXPECT_FALSE(x11.isConnected());
    // Called twice so that a repeated turn of the event loop is covered too; neither call may
    // report a broken connection, which is checked below.
    x11.processEvents();
    x11.processEvents();
    x11.refreshScreens();

    EXPECT_TRUE(log.messages(QStringLiteral("x11")).contains(QStringLiteral("Cannot connect to the X display :987")))
        << log.messages(QStringLiteral("x11")).join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(log.messages(QStringLiteral("x11")).contains(QStringLiteral("The connection to the X server broke")))
        << "a connection that never was cannot break";
    EXPECT_FALSE(x11.windows().isWindowManagerRunning());
    EXPECT_TRUE(x11.windows().managedWindows().isEmpty());
    // A request must answer false without a server, so that the caller does not take the frame as
    // set.
    EXPECT_FALSE(x11.windows().requestFrame(WindowRef(0x400001), QRectF(0, 0, 100, 100)));
    EXPECT_TRUE(x11.displays().screens().isEmpty());
    EXPECT_EQ(x11.desktops().desktopCount(), 0);
    EXPECT_EQ(x11.hotkeys().registerHotkey(1, 0, 0x0100), GlobalHotkeyBackend::unavailable);
}

TEST(X11HotkeyBackend, WithoutAServerEveryCallIsHarmless)
{
    TestMessages::expect(QStringLiteral("x11"), QStringLiteral("Cannot connect to the X display"));
    TestMessages::expect(QStringLiteral("hotkeys"), QStringLiteral("Global hot keys are unavailable: no connection to the X display"));
    LogCursor log;
    X11HotkeyBackend hotkeys(QByteArrayLiteral(":987"));
    EXPECT_FALSE(hotkeys.isConnected());
    EXPECT_TRUE(log.messages(Log::hotkeys().category())
                    .contains(QStringLiteral("Global hot keys are unavailable: no connection to the X display :987")))
        << log.messages(Log::hotkeys().category()).join(QLatin1Char('\n')).toStdString();

    int presses = 0;
    // The counter is connected before the first registration, so a press signalled by one of the
    // calls below would be counted.
    QObject::connect(
        &hotkeys, &GlobalHotkeyBackend::pressed, &hotkeys, [&](GlobalHotkeyBackend::HotkeyId) { ++presses; });
    EXPECT_EQ(hotkeys.registerHotkey(1, 18, 0x1800), GlobalHotkeyBackend::unavailable);
    hotkeys.unregisterHotkey(1);
    hotkeys.unregisterHotkey(2); // never registered
    hotkeys.processEvents();
    // Runs Qt's pending events, so that a press delivered late would still be counted before the
    // check.
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 0);
    // Without a server the layout object still exists, but its keymap is null and it has no text
    // for a key.
    EXPECT_EQ(hotkeys.keyboardLayout().keymap(), nullptr);
    EXPECT_FALSE(hotkeys.keyboardLayout().keyText(6));
}
