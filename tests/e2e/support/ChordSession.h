#pragma once

#include "Display/DisplayManager.h"
#include "Hotkeys/HotkeyBindings.h"
#include "Hotkeys/HotkeyManager.h"
#include "Hotkeys/WindowActions.h"
#include "Persistence/LayoutStore.h"
#include "Platform/X11/X11HotkeyBackend.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "Window/AXWindow.h"
#include "support/DescribeRect.h"
#include "support/LogCursor.h"
#include "support/PlatformSession.h"

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A session in which the default chords run the window actions, as in the program: the layout
// "Three Columns" bound to every display, no gap and no margin, the global hot keys grabbed on
// the session's server and typed with xdotool. The hot keys and the window mover write their
// debug entries, which programLog() gives for a failure's message: which key arrived, which
// window it acted on and where that window was sent.
//
//     class MyTest : public ChordSession {};
//     TEST_F(MyTest, Something) {
//         ASSERT_NO_FATAL_FAILURE(startChords());            // Xvfb 1920x1080 + openbox
//         auto logo = x.startXlogo();
//         ASSERT_NO_FATAL_FAILURE(focus(logo->window));
//         chord("ctrl+alt+1");
//     }
class ChordSession : public PlatformSession
{
protected:
    QTemporaryDir dir;
    UserDefaults defaults{QString()};
    Preferences preferences{defaults, [](bool) {}};
    std::unique_ptr<LayoutStore> store;
    std::unique_ptr<DisplayManager> displays;
    std::unique_ptr<WindowActions> actions;
    std::unique_ptr<X11HotkeyBackend> hotkeys;
    std::unique_ptr<HotkeyBindings> bindings;
    std::unique_ptr<HotkeyManager> manager;
    Layout columns = Layout::threeColumns();

    std::optional<LogCursor> log;

    void startChords(const XSession::Options &options = {})
    {
        QLoggingCategory::setFilterRules(
            QStringLiteral("com.orvaneapp.paneloom.hotkeys*.debug=true\ncom.orvaneapp.paneloom.ax.debug=true"));
        log.emplace();
        ASSERT_NO_FATAL_FAILURE(startSession(options));
        store = std::make_unique<LayoutStore>(dir.filePath(QStringLiteral("Paneloom/library.json")));
        displays = std::make_unique<DisplayManager>(platform->displays());
        store->setLayouts({columns});
        for (const Screen &screen : displays->screens())
            store->bind(*screen.displayUUID, columns.id);
        preferences.setZoneGap(0);
        preferences.setScreenMargin(0);
        actions
            = std::make_unique<WindowActions>(*store, *displays, preferences, platform->windows(), backend.appIds,
                platform->desktops(), *scheduler, nullptr);
        hotkeys = std::make_unique<X11HotkeyBackend>(x.display().toLocal8Bit());
        ASSERT_TRUE(hotkeys->isConnected());
        bindings = std::make_unique<HotkeyBindings>(defaults);
        // The keyboard's layout, as the program hands it: what the manager logs names each key.
        manager = std::make_unique<HotkeyManager>(*bindings, *hotkeys, *scheduler, &hotkeys->keyboardLayout());
        QObject::connect(manager.get(), &HotkeyManager::windowActionPressed,
            [this](const HotkeyAction &action) { actions->perform(action); });
        manager->start();
    }

    void TearDown() override
    {
        if (manager)
            manager->stop();
        manager.reset();
        bindings.reset();
        hotkeys.reset();
        actions.reset();
        displays.reset();
        PlatformSession::TearDown();
        QLoggingCategory::setFilterRules(QString());
    }

    // What the program logged since the session started.
    std::string programLog() const
    {
        return "--- the program's log\n" + (log ? log->text() : QString()).toStdString();
    }

    // Gives the window the focus and waits until the program sees it as the focused window.
    void focus(std::uint32_t window)
    {
        AXWindow::raise(platform->windows(), WindowRef(window));
        ASSERT_TRUE(eventually([&] { return platform->windows().activeWindow() == WindowRef(window); }))
            << "window never got the focus\n"
            << programLog();
    }

    void chord(const char *keys)
    {
        ASSERT_EQ(x.run({QStringLiteral("xdotool"), QStringLiteral("key"), QString::fromLatin1(keys)}).exitCode, 0);
    }

    // The window manager's work area of the current desktop, read with xprop.
    std::optional<QRect> workArea() const
    {
        const XSession::ToolResult r
            = x.run({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
        const int equals = r.out.indexOf(QLatin1Char('='));
        if (r.exitCode != 0 || equals < 0)
            return std::nullopt;
        const QStringList values = r.out.mid(equals + 1).split(QLatin1Char(','));
        if (values.size() < 4)
            return std::nullopt;
        return QRect(values[0].trimmed().toInt(), values[1].trimmed().toInt(), values[2].trimmed().toInt(),
            values[3].trimmed().toInt());
    }
};
