/*
 * Drives ShellOverlays on a simulated desktop of one 1920 by 1080 screen and checks focus mode's
 * dimming panels, the snap palette and the snap grid. Time passes through the fake scheduler, so
 * fades and delayed snaps need an explicit advance() before their results are checked. Panels are
 * found among the application's top-level widgets, and deferred deletions are flushed by hand
 * before a widget is expected gone. The overlays just emit snapRequested; the snapping tests
 * connect it to a real WindowActions that moves the simulated window.
 */
#include "App/ShellOverlays.h"

#include "App/SnapGridPopover.h"
#include "Hotkeys/WindowActions.h"
#include "Overlay/SnapPalettePanel.h"
#include "Window/SnapFeedback.h"
#include "support/FakeReducedMotion.h"
#include "support/LogCursor.h"

#include "Overlay/FocusDimPanel.h"
#include "Overlay/FocusDimView.h"
#include "support/ViewStores.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace std::chrono_literals;

namespace {

// Visible top-level widgets of one type. Hidden ones are left out, which is the difference from
// existing() below.
template<typename T>
QList<T *> shown()
{
    QList<T *> result;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(widget); t && t->isVisible())
            result << t;
    }
    return result;
}

template<typename T>
qsizetype existing()
{
    // Widgets released with deleteLater() stay in the top-level list until this event is
    // delivered, and no event loop runs here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qsizetype count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += qobject_cast<T *>(widget) != nullptr;
    return count;
}

struct Overlays
{
    ViewStores s;
    FakeReducedMotion reducedMotion;
    // Held by pointer because it is built at the end of the constructor, once the screen and the
    // compositor are in place. Being last, it is also destroyed before the stores and the
    // reduced-motion fake it refers to.
    std::unique_ptr<ShellOverlays> overlays;

    Overlays()
    {
        // Nothing to arrange is a debug entry.
        QLoggingCategory::setFilterRules(QStringLiteral("com.orvaneapp.paneloom.app.debug=true"));
        s.sim.addScreen(QRectF(0, 0, 1920, 1080));
        s.displays.refresh();
        s.sim.panels().setCompositorRunning(true);
        overlays = std::make_unique<ShellOverlays>(s.preferences, reducedMotion, s.hotkeys, s.displays, s.store,
            s.scheduler, s.sim.panels(), s.sim.pointer(), s.sim.windows(), s.sim.desktops(), nullptr);
    }
    // The filter rules are shared by the whole process, so the debug setting made above must not
    // stay behind for other tests.
    ~Overlays() { QLoggingCategory::setFilterRules(QString()); }
};

} // namespace

TEST(ShellOverlays, FocusModeTogglesDimmingPanelsAndRecoloursThem)
{
    Overlays o;
    o.s.sim.addWindow({.pid = 10, .appId = "editor", .frame = QRectF(100, 50, 800, 600)});
    QList<bool> heard;
    QObject::connect(o.overlays.get(), &ShellOverlays::focusModeToggled, o.overlays.get(), [&](bool on) { heard << on; });

    o.overlays->toggleFocusMode();
    EXPECT_TRUE(o.overlays->isFocusModeOn());
    const QList<FocusDimPanel *> panels = shown<FocusDimPanel>();
    // One screen, so one panel, and its cut-out is the frame of the active window.
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels[0]->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(panels[0]->dimView().drawnCutOut(), QRectF(100, 50, 800, 600));
    EXPECT_EQ(o.s.sim.panels().stack(), QList<QWindow *>{panels[0]->windowHandle()});

    o.s.preferences.setFocusDimOpacity(0.7);
    o.overlays->applyFocusDimOpacity();
    // Read from the panel found before the change: the new opacity reaches the existing panel,
    // which is not replaced.
    EXPECT_EQ(panels[0]->dimView().dimOpacity(), 0.7);

    o.overlays->toggleFocusMode();
    EXPECT_FALSE(o.overlays->isFocusModeOn());
    EXPECT_EQ(heard, (QList<bool>{true, false}));
    // The mode already reads as off before the clock moves; the panel may stay until its fade has
    // run, so time is advanced past the end of it.
    o.s.scheduler.advance(FocusModeController::fadeOutDuration + 50ms);
    EXPECT_EQ(existing<FocusDimPanel>(), 0) << "faded out and gone";
}

TEST(ShellOverlays, FocusModeAskedForWhereItCannotDimStaysOffAndTellsWhy)
{
    Overlays o;
    int told = 0;
    QObject::connect(o.overlays.get(), &ShellOverlays::focusModeNeedsCompositor, o.overlays.get(), [&] { ++told; });
    EXPECT_TRUE(o.overlays->canFocusModeDim());
    o.overlays->toggleFocusMode();
    o.overlays->toggleFocusMode();
    // On and off again with a compositor running: neither direction counts as a refusal.
    EXPECT_EQ(told, 0);

    // On when the compositor goes, it goes off with the dimming, and says so to whoever shows
    // its state; from then on it is as if no compositor had ever run.
    o.overlays->toggleFocusMode();
    QList<bool> heard;
    // Connected after focus mode was turned on, so the one entry expected below is the switch to
    // off caused by the compositor.
    QObject::connect(o.overlays.get(), &ShellOverlays::focusModeToggled, o.overlays.get(), [&](bool on) { heard << on; });
    o.s.sim.panels().setCompositorRunning(false);
    EXPECT_FALSE(o.overlays->canFocusModeDim());
    EXPECT_FALSE(o.overlays->isFocusModeOn());
    EXPECT_EQ(heard, QList<bool>{false});
    EXPECT_EQ(told, 0);
    heard.clear();

    // Asked for where it cannot dim, it only tells why, each time, and stays off: a compositor
    // that starts later dims nothing by itself.
    o.overlays->toggleFocusMode();
    o.overlays->toggleFocusMode();
    EXPECT_EQ(told, 2);
    EXPECT_FALSE(o.overlays->isFocusModeOn());
    // Two refused requests would cancel each other out if each flipped the state, so the empty
    // list is what shows that neither did.
    EXPECT_TRUE(heard.isEmpty());
    o.s.sim.panels().setCompositorRunning(true);
    o.s.scheduler.advance(1s);
    EXPECT_EQ(existing<FocusDimPanel>(), 0);
    o.overlays->toggleFocusMode();
    EXPECT_TRUE(o.overlays->isFocusModeOn());
    // One fresh request turns it on, which shows that the refused ones were not kept for later.
    EXPECT_EQ(heard, QList<bool>{true});
    EXPECT_EQ(shown<FocusDimPanel>().size(), 1);
}

TEST(ShellOverlays, ThePaletteSnapsTheWindowFocusedWhenItOpenedAndPlaysTheGhost)
{
    Overlays o;
    const WindowRef editor = o.s.sim.addWindow({.pid = 10, .appId = "editor", .frame = QRectF(100, 50, 800, 600)});
    SnapFeedback feedback;
    WindowActions actions(o.s.store, o.s.displays, o.s.preferences, o.s.sim.windows(), {}, o.s.sim.desktops(), o.s.scheduler, nullptr,
        &feedback);
    // The palette asks for a snap by signal and does not move the window itself; without this
    // connection the key press below would change no frame.
    QObject::connect(o.overlays.get(), &ShellOverlays::snapRequested, &actions, &WindowActions::snap);
    QList<std::pair<QRectF, QRectF>> ghosts;
    QObject::connect(&feedback, &SnapFeedback::snapAnimated, [&](const QRectF &from, const QRectF &to) {
        ghosts << std::pair{from, to};
    });

    o.overlays->showSnapPalette();
    ASSERT_TRUE(o.overlays->snapPalette().isOpen());
    // The palette holds the keyboard without the focus: the editor stays the active window.
    EXPECT_EQ(o.s.sim.windows().activeWindow(), editor);
    // Sent straight to the panel, since the simulated desktop still has the editor as its active
    // window. Key 1 picks the first zone.
    QTest::keyClick(o.overlays->snapPalette().panel(), Qt::Key_1);
    o.s.scheduler.advance(300ms);
    // The library's first layout governs the display.
    const Layout layout = o.s.store.layouts().first();
    const QRectF zone = layout.zones.first().rect;
    // Zones are stored as fractions of the screen, so the frame is the zone scaled by 1920 and
    // 1080: a zone of (0, 0, 0.5, 1) would give (0, 0, 960, 1080).
    EXPECT_EQ(o.s.sim.window(editor).frame,
        QRectF(zone.x() * 1920, zone.y() * 1080, zone.width() * 1920, zone.height() * 1080));
    ASSERT_EQ(ghosts.size(), 1);
    // The ghost starts from the frame the window had before the snap.
    EXPECT_EQ(ghosts[0].first, QRectF(100, 50, 800, 600));
    EXPECT_FALSE(o.overlays->snapPalette().isOpen());

    // The hot key toggles; without a focused window nothing opens and the log says why.
    o.overlays->showSnapPalette();
    // The second call finds the palette open and closes it, with no key picked in between.
    o.overlays->showSnapPalette();
    EXPECT_FALSE(o.overlays->snapPalette().isOpen());
    o.s.sim.closeWindow(editor);
    // Taken after the window is closed, so the single message expected below comes from the
    // attempt to open the palette.
    const LogCursor log;
    o.overlays->showSnapPalette();
    EXPECT_FALSE(o.overlays->snapPalette().isOpen());
    EXPECT_EQ(
        log.messages(QStringLiteral("app")), QStringList{QStringLiteral("Snap palette: no focused window to arrange")});
}

TEST(ShellOverlays, TheSnapGridOpensUnderTheTrayIconAndClosesAfterAPick)
{
    Overlays o;
    const WindowRef editor = o.s.sim.addWindow({.pid = 10, .appId = "editor", .frame = QRectF(100, 50, 800, 600)});
    WindowActions actions(o.s.store, o.s.displays, o.s.preferences, o.s.sim.windows(), {}, o.s.sim.desktops(), o.s.scheduler);
    QObject::connect(o.overlays.get(), &ShellOverlays::snapRequested, &actions, &WindowActions::snap);
    // Near the right end of the (offscreen) screen's top.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect trayIcon(screen.right() - 100, 0, 24, 24);

    o.overlays->showSnapGrid(trayIcon);
    // A QPointer turns null when its object is deleted, which lets the test watch the popover go
    // without holding a dangling pointer.
    QPointer<SnapGridPopover> first = o.overlays->snapGridPopover();
    ASSERT_TRUE(first);
    // The icon covers rows 0 to 23, so row 24 is the first one below it.
    EXPECT_EQ(first->y(), 24);
    EXPECT_EQ(first->geometry().right(), screen.right()) << "kept on the screen";
    // Asked again: the first one closes before the second opens.
    o.overlays->showSnapGrid(trayIcon);
    // The closed popover is deleted through the event queue, so the deletion has to be flushed
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    QPointer<SnapGridPopover> grid = o.overlays->snapGridPopover();
    ASSERT_TRUE(grid);

    for (QAbstractButton *button : grid->findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == QLatin1String("Right Half")) {
            QTest::mouseClick(button, Qt::LeftButton);
            // The search stops at the click: the pick closes the popover that owns the remaining
            // buttons. If no button had this name, nothing would be clicked and the frame check
            // below would fail.
            break;
        }
    }
    o.s.scheduler.advance(300ms);
    // Half of 1920 is 960, so the right half starts at x 960 and is 960 wide, over the full
    // height.
    EXPECT_EQ(o.s.sim.window(editor).frame, QRectF(960, 0, 960, 1080));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(grid.isNull());

    // No focused window: nothing opens, and the log says why.
    o.s.sim.closeWindow(editor);
    const LogCursor log;
    o.overlays->showSnapGrid(trayIcon);
    EXPECT_FALSE(o.overlays->snapGridPopover());
    EXPECT_EQ(
        log.messages(QStringLiteral("app")), QStringList{QStringLiteral("Snap grid: no focused window to arrange")});
}

TEST(ShellOverlays, ThePaletteAndFocusModeKeepMotionDownWhenTheDesktopAsksForIt)
{
    struct Case
    {
        const char *name;
        bool animateSnaps;
        bool desktopReduces;
        bool motion;
    };
    // Motion is expected just where snaps are animated and the desktop does not ask for less;
    // either setting alone is enough to turn it off.
    const Case cases[] = {
        {"snap animations on", true, false, true},
        {"the desktop asks for less motion", true, true, false},
        {"snap animations off", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so windows, preferences and panels do not carry over from the
        // case before.
        Overlays o;
        o.s.sim.addWindow({.pid = 10, .appId = "editor", .frame = QRectF(100, 50, 800, 600)});
        o.s.preferences.setAnimateSnaps(c.animateSnaps);
        o.reducedMotion.reduced = c.desktopReduces;

        // Without motion the palette takes the quick fade: opaque before the full entrance ends.
        o.overlays->showSnapPalette();
        ASSERT_TRUE(o.overlays->snapPalette().isOpen());
        o.s.scheduler.advance(SnapPaletteController::quickFadeDuration + 10ms);
        // Just after the quick fade's length the quick variant has reached full opacity, while the
        // full entrance is still below 1.0. A panel that is not yet opaque therefore means motion.
        EXPECT_EQ(o.overlays->snapPalette().panel()->windowOpacity() < 1.0, c.motion);
        o.overlays->closeSnapPalette();

        // Focus mode's cut-out glides to the next focused window only with motion.
        o.overlays->toggleFocusMode();
        // Taken after focus mode is on, so the messages searched below are those caused by the
        // second window.
        const LogCursor log;
        // The new window becomes the focused one, which moves the cut-out from the editor to the
        // viewer.
        o.s.sim.addWindow({.pid = 11, .appId = "viewer", .frame = QRectF(1000, 200, 600, 500)});
        o.s.scheduler.advance(1s);
        EXPECT_EQ(log.messages(QStringLiteral("app"))
                      .contains(QStringLiteral("Focus cut-out glides to the newly focused window")),
            c.motion)
            << log.messages(QStringLiteral("app")).join(QLatin1Char('\n')).toStdString();
        o.overlays->toggleFocusMode();
        o.s.scheduler.advance(FocusModeController::fadeOutDuration + 50ms);
        // The top-level widget list belongs to the whole process, so a panel left here would be
        // counted in a later case.
        EXPECT_EQ(existing<FocusDimPanel>(), 0);
    }
}
