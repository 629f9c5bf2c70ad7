#pragma once

// The snap ghost and the layout HUD of the running program: Xvfb 1920 × 1080 (or split into two
// monitors), openbox, xlogo clients, the library's "Three Columns" bound to every display with no
// gap and no margin. Keys go in through XTest; the panels and pixels are read back from the
// server on a plain connection of the test's own.
#include "Display/DisplayManager.h"
#include "Persistence/LayoutStore.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "Window/AXWindow.h"
#include "Window/WindowMover.h"
#include "support/DescribeRect.h"
#include "support/PanelProbe.h"
#include "support/PlatformSession.h"
#include "support/RunningProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

using Clock = std::chrono::steady_clock;

// How long a test waits for what the program shows: far past its own timings (a ghost lasts half
// a second, a card under one), so that a busy machine only makes a test slower.
inline constexpr auto patience = std::chrono::seconds(10);

inline const QString ghostTitle = QStringLiteral("Paneloom Snap Ghost");
inline const QString hudTitle = QStringLiteral("Paneloom Layout HUD");
// The ghost's custom accent: nothing else on the test screen is magenta.
inline const QColor magenta(255, 0, 255);

class SnapGhostAndLayoutHUD : public PlatformSession
{
public:
    struct Setup
    {
        bool compositor = false;
        bool twoMonitors = false;
        bool animateSnaps = true;
        bool autoApplySpaceBinding = true;
        bool showSpaceLayoutHUD = true;
        // "Halves" bound to the second desktop of the first display.
        bool spaceBinding = false;
    };

protected:
    // In memory: the library is saved (and synced) on every binding, before the card shows,
    // and on a disk busy with other work that alone can take longer than the card's time.
    QTemporaryDir home{QFileInfo(QStringLiteral("/dev/shm")).isWritable()
            ? QStringLiteral("/dev/shm/paneloom-e2e-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/paneloom-e2e-XXXXXX")};
    std::unique_ptr<ChildProcess> compositor;
    std::unique_ptr<ChildProcess> program;
    std::unique_ptr<PanelProbe> probe;
    Layout columns = Layout::threeColumns();
    Layout halves{QUuid::createUuid(), QStringLiteral("Halves"),
        {Zone{QUuid::createUuid(), QRectF(0, 0, 0.5, 1), std::nullopt},
            Zone{QUuid::createUuid(), QRectF(0.5, 0, 0.5, 1), std::nullopt}},
        false};
    QStringList displayUUIDs;

    QString libraryFile() const { return home.filePath(QStringLiteral(".local/share/Paneloom/library.json")); }

    void TearDown() override
    {
        if (program)
            program->stop(std::chrono::seconds(10));
        if (compositor)
            compositor->stop();
        probe.reset();
        PlatformSession::TearDown();
    }

    void launch(const Setup &setup)
    {
        ASSERT_TRUE(QFile::exists(RunningProgram::bundledExecutable())) << "build the Paneloom target first";
        ASSERT_NO_FATAL_FAILURE(startSession());
        if (setup.twoMonitors) {
            ASSERT_TRUE(x.splitIntoTwoMonitors()) << x.errorString().toStdString();
            ASSERT_NO_FATAL_FAILURE(connectPlatform());
        }
        QString error;
        if (setup.compositor) {
            ChildProcess::Options options;
            options.environment = x.environment();
            options.logFile = home.filePath(QStringLiteral("xcompmgr.log"));
            compositor = ChildProcess::start({QStringLiteral("xcompmgr")}, options, &error);
            ASSERT_TRUE(compositor) << error.toStdString();
        }
        ASSERT_TRUE(RunningProgram::makeHome(home));
        {
            DisplayManager displays(platform->displays());
            LayoutStore store(libraryFile());
            store.setLayouts({columns, halves});
            for (const Screen &screen : displays.screens()) {
                displayUUIDs << *screen.displayUUID;
                store.bind(*screen.displayUUID, columns.id);
            }
            ASSERT_EQ(displayUUIDs.size(), setup.twoMonitors ? 2 : 1);
            if (setup.spaceBinding)
                store.setSpaceBinding(displayUUIDs.first(), 2, halves.id);
            store.save();
        }
        {
            QDir().mkpath(home.filePath(QStringLiteral(".config/Paneloom")));
            UserDefaults defaults(home.filePath(QStringLiteral(".config/Paneloom/com.orvaneapp.paneloom.json")));
            Preferences preferences(defaults, [](bool) {});
            preferences.setZoneGap(0);
            preferences.setScreenMargin(0);
            preferences.setHasSeenFirstRunTour(true);
            preferences.setAnimateSnaps(setup.animateSnaps);
            preferences.setAutoApplySpaceBinding(setup.autoApplySpaceBinding);
            preferences.setShowSpaceLayoutHUD(setup.showSpaceLayoutHUD);
            preferences.setUseCustomAccent(true);
            preferences.setCustomAccent(magenta);
        }
        program = RunningProgram::start(x, home, &error);
        ASSERT_TRUE(program) << error.toStdString();
        // Trusted at start: the hot keys are grabbed before the main window opens.
        ASSERT_TRUE(
            eventually([&] { return RunningProgram::visibleWindows(x, QStringLiteral("Paneloom")).size() == 1; }, std::chrono::seconds(20)))
            << RunningProgram::log(home).toStdString();
        probe = std::make_unique<PanelProbe>(x.display());
        probe->warmUp();
        probe->sync();
    }

    // Raises the window and waits until it has the focus.
    bool focus(std::uint32_t window)
    {
        AXWindow::raise(platform->windows(), WindowRef(window));
        return eventually([&] { return platform->windows().activeWindow() == WindowRef(window); });
    }

    // An xlogo whose outer frame is `frame`, focused.
    std::optional<XSession::Client> logoAt(const QRect &frame, bool focused = true)
    {
        auto logo = x.startXlogo(
            QStringLiteral("%1x%2+%3+%4").arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y()));
        if (!logo)
            return logo;
        WindowMover(platform->windows(), *scheduler).move(WindowRef(logo->window), QRectF(frame));
        if (!eventually([&] { return x.outerFrame(logo->window) == frame; }))
            return std::nullopt;
        if (!delayedTasksRan()) // past the mover's re-check
            return std::nullopt;
        if (focused && !focus(logo->window))
            return std::nullopt;
        return logo;
    }

    // Runs the event loop and polls the panels titled `title` until `condition` holds on them.
    bool panelsUntil(const QString &title, const std::function<bool(const QList<PanelProbe::Panel> &)> &condition,
        std::chrono::milliseconds timeout)
    {
        const auto end = Clock::now() + timeout;
        do {
            if (condition(probe->viewable(title)))
                return true;
        } while (Clock::now() < end);
        return false;
    }

    // Polls the ghosts until `done` holds; whether any ghost showed meanwhile.
    bool ghostsUntil(const std::function<bool()> &done, bool *seen)
    {
        return panelsUntil(
            ghostTitle,
            [&](const auto &panels) {
                *seen = *seen || !panels.isEmpty();
                return done();
            },
            patience);
    }

    // Cycles the layout and waits for its card: the program has handled every key pressed
    // before. Polls the ghosts meanwhile; whether any showed.
    bool ghostSeenBeforeTheNextCard()
    {
        bool seen = false;
        probe->chord('l');
        const bool card = panelsUntil(
            hudTitle,
            [&](const auto &cards) {
                seen = seen || !probe->viewable(ghostTitle).isEmpty();
                return !cards.isEmpty();
            },
            patience);
        EXPECT_TRUE(card) << "the layout card for the marker key";
        return seen;
    }

    // Starts a focused window on the current desktop and snaps it: once its ghost shows, the
    // program has handled every event before the key. Polls the cards meanwhile; whether any
    // showed.
    bool cardSeenBeforeTheNextGhost()
    {
        auto logo = logoAt(QRect(200, 300, 302, 225));
        EXPECT_TRUE(logo) << x.logs().toStdString();
        bool seen = !probe->viewable(hudTitle).isEmpty();
        probe->chord('2');
        const bool ghost = panelsUntil(
            ghostTitle,
            [&](const auto &ghosts) {
                seen = seen || !probe->viewable(hudTitle).isEmpty();
                return !ghosts.isEmpty();
            },
            patience);
        EXPECT_TRUE(ghost) << "the ghost of the marker snap";
        return seen;
    }

    std::optional<QUuid> boundLayout(const QString &displayUUID) const
    {
        LayoutStore store(libraryFile());
        const std::optional<Layout> layout = store.layoutForDisplayUUID(displayUUID);
        return layout ? std::optional<QUuid>(layout->id) : std::nullopt;
    }
};

inline const auto some = [](const QList<PanelProbe::Panel> &panels) { return !panels.isEmpty(); };
inline const auto none = [](const QList<PanelProbe::Panel> &panels) { return panels.isEmpty(); };

