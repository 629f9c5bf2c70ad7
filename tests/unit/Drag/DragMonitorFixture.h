#pragma once

#include "Drag/DragMonitor.h"

#include "Apps/AppRuleEngine.h"
#include "Settings/SnapModifier.h"
#include "Window/SnapFeedback.h"
#include "Window/OwnMoves.h"
#include "Window/WindowMover.h"
#include "DragTestSupport.h"
#include "support/AppRules.h"
#include "support/SimDesktop.h"
#include "support/TestMessages.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

// A drag monitor on a simulated desktop with one editor window, and what a drag can show when
// something ends it.
inline const QString editor = QStringLiteral("org.example.Editor");
inline constexpr std::uint64_t shift = PointerMonitor::shiftFlag;
inline constexpr std::uint64_t control = PointerMonitor::controlFlag;
inline const QRectF startFrame(100, 100, 800, 600);
// On the title bar of the window at startFrame.
inline const QPointF grip(300, 110);

inline std::string describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// What a drag can show when something ends it: the modifiers held and where the pointer is.
struct SnapInProgress
{
    const char *name;
    std::uint64_t flags;
    QPointF at;
};
inline const SnapInProgress snapsInProgress[] = {
    {"zone snap", shift, {900, 540}},
    {"edge hint", 0, {10, 540}},
    {"span", shift | control, {1500, 540}},
};

class DragMonitorTest : public ::testing::Test, protected SimDesktop
{
protected:
    std::unique_ptr<AppRuleEngine> rules;
    std::unique_ptr<DrawnOverlay> overlay;
    SnapFeedback snapFeedback;
    std::unique_ptr<DragMonitor> monitor;
    WindowRef window;
    Layout columns = Layout::threeColumns();

    void SetUp() override
    {
        // No desktop entries: every application id is its WM_CLASS class.
        qputenv("XDG_DATA_DIRS", dir.filePath(QStringLiteral("none")).toLocal8Bit());
        sim.addScreen({0, 0, 1920, 1080}, std::nullopt, QStringLiteral("DP-1"), {}, true);
        preferences.setZoneGap(0);
        preferences.setScreenMargin(0);
        preferences.setSnapModifier(SnapModifier::shift);
        preferences.setSpanModifier(SnapModifier::control);
        preferences.setDragToEdgeEnabled(true);
        makeMonitor();
        window = sim.addWindow({.pid = 42, .appId = editor, .title = QStringLiteral("notes"), .frame = startFrame});
    }

    // Made again after the screens change, as the program's display manager follows them.
    void makeMonitor()
    {
        monitor.reset();
        displays = std::make_unique<DisplayManager>(sim.displays());
        rules = std::make_unique<AppRuleEngine>(
            *store, *displays, preferences, sim.windows(), Applications::Resolver(), sim.desktops(), scheduler);
        overlay = std::make_unique<DrawnOverlay>(*store, *displays, preferences, reducedMotion, scheduler);
        useLayout(columns);
        monitor = std::make_unique<DragMonitor>(
            overlay->controller, preferences, *rules, *displays, snapFeedback, sim.pointer(), sim.dragObserver(),
            sim.windows(), sim.desktops(), scheduler);
        monitor->start();
    }

    // The layout every display shows.
    void useLayout(const Layout &layout)
    {
        for (const Screen &screen : displays->screens())
            store->setLiveLayout(layout, *screen.displayUUID);
    }

    void press(const QPointF &at = grip)
    {
        sim.pointer().moveTo(at);
        sim.pointer().press(1);
    }
    // The pointer moves; the window manager has not moved the window yet.
    void move(const QPointF &to) { sim.pointer().moveTo(to); }
    // The pointer moves and the window manager reports the window where the pointer took it, a
    // step behind the motion, as X11 does.
    void drag(const QPointF &to)
    {
        move(to);
        sim.setUserFrame(window, startFrame.translated(to - grip));
    }
    void hold(std::uint64_t flags) { sim.pointer().setModifiers(flags); }
    void release()
    {
        sim.pointer().release(1);
        scheduler.advance(std::chrono::milliseconds(300));
    }
    QRectF frame() const { return sim.window(window).frame; }
    // The frame the window was asked for last; none when nothing moved it.
    std::optional<QRectF> requested() const
    {
        const auto &requests = sim.frameRequests();
        if (requests.isEmpty())
            return std::nullopt;
        return requests.last().frame;
    }
};
