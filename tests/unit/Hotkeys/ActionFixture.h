#pragma once

#include "Display/DisplayManager.h"
#include "Hotkeys/WindowActions.h"
#include "Logging/Log.h"
#include "Overlay/LayoutHUD.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Sim/SimPlatform.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "Window/SnapFeedback.h"
#include "support/LogCursor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

using namespace std::chrono_literals;

inline void PrintTo(const QRectF &r, std::ostream *os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

// Where the tests' windows start, well inside the first display.
inline const QRectF home(100, 100, 800, 600);

// Fractional rectangles the tests build layouts from.
inline Zone zone(double x, double y, double w, double h, const char *name = nullptr)
{
    return Zone{
        QUuid::createUuid(), QRectF(x, y, w, h), name ? std::optional<QString>(QString::fromUtf8(name)) : std::nullopt};
}

inline Layout layout(const char *name, QList<Zone> zones)
{
    return Layout{QUuid::createUuid(), QString::fromUtf8(name), std::move(zones), false};
}

inline Layout twoColumns()
{
    return layout("Two columns", {zone(0, 0, 0.5, 1, "L"), zone(0.5, 0, 0.5, 1, "R")});
}

inline Layout columns(int n)
{
    QList<Zone> zones;
    for (int i = 0; i < n; ++i)
        zones.append(zone(double(i) / n, 0, 1.0 / n, 1));
    return layout("Columns", zones);
}

inline Layout rows()
{
    return layout("Rows", {zone(0, 0, 1, 0.5, "Top"), zone(0, 0.5, 1, 0.5, "Bottom")});
}

inline Layout grid()
{
    return layout(
        "Grid", {zone(0, 0, 0.5, 0.5), zone(0.5, 0, 0.5, 0.5), zone(0, 0.5, 0.5, 0.5), zone(0.5, 0.5, 0.5, 0.5)});
}

class RecordingHUD : public LayoutHUD
{
public:
    struct Shown
    {
        QUuid layout;
        QString name;
        Screen screen;
        QString displayUUID;
    };
    void show(const Layout &layout, const Screen &screen, const QString &displayUUID) override
    {
        shown.append(Shown{layout.id, layout.name, screen, displayUUID});
    }
    QList<Shown> shown;
};

// A simulated desktop (1920 × 1080 screens side by side unless a test says otherwise), a
// library, preferences and the actions under test, on a fake clock.
class ActionFixture : public ::testing::Test
{
protected:
    FakeScheduler scheduler;
    SimPlatform sim{scheduler};
    QTemporaryDir dir;
    std::unique_ptr<LayoutStore> store;
    UserDefaults defaults{QString()};
    Preferences preferences{defaults, [](bool) {}};
    std::unique_ptr<DisplayManager> displays;
    RecordingHUD hud;
    SnapFeedback snapFeedback;
    // How the actions made by startWith() name applications; none: by their WM_CLASS class.
    Applications::Resolver appIds;
    std::unique_ptr<WindowActions> actions;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<LayoutStore>(dir.filePath(QStringLiteral("Paneloom/library.json")));
    }

    // Screens in window space; the first is the primary. Then builds the objects under test.
    void start(const QList<QRectF> &screenFrames = {QRectF(0, 0, 1920, 1080)})
    {
        QList<PlatformScreen> screens;
        for (int i = 0; i < screenFrames.size(); ++i)
            screens.append(
                PlatformScreen{QStringLiteral("SIM-%1").arg(i + 1), screenFrames[i], screenFrames[i], i == 0, {}});
        sim.setScreens(screens);
        startWith();
    }

    // Builds the objects under test on the screens the simulator has now.
    void startWith()
    {
        displays = std::make_unique<DisplayManager>(sim.displays());
        actions = std::make_unique<WindowActions>(
            *store, *displays, preferences, sim.windows(), appIds, sim.desktops(), scheduler, &hud, &snapFeedback);
    }

    QString uuid(int screen) const { return *displays->screens().at(screen).displayUUID; }

    // Puts the layouts into the library and binds layout i to screen i.
    void bindLayouts(const QList<Layout> &perScreen)
    {
        QList<Layout> library = perScreen;
        store->setLayouts(library);
        for (int i = 0; i < perScreen.size() && i < displays->screens().size(); ++i)
            store->bind(uuid(i), perScreen[i].id);
    }

    WindowRef addWindow(const QRectF &frame, std::int32_t pid = 100)
    {
        return sim.addWindow({.pid = pid,
            .appId = QStringLiteral("org.example.App%1").arg(pid),
            .title = QStringLiteral("w"),
            .frame = frame});
    }

    // Presses the key for the focused window and lets the window manager and the delayed
    // recording run.
    void press(const HotkeyAction &action)
    {
        actions->perform(action);
        scheduler.advance(300ms);
    }

    QRectF frame(WindowRef w) const { return sim.window(w).frame; }

    // One row of an action table: a window at `start`, the keys pressed in turn, and where it
    // ends. Where `expected` is none the window stays put and is not even asked to move.
    void expectKeysPlace(const QRectF &start, const QList<HotkeyAction> &keys, const std::optional<QRectF> &expected)
    {
        const WindowRef w = addWindow(start);
        for (const HotkeyAction &key : keys)
            press(key);
        EXPECT_EQ(frame(w), expected.value_or(start));
        if (!expected) {
            EXPECT_EQ(sim.frameRequestCount(w), 0);
        }
    }
};
