/*
 * Tests the delegate on its own, with fakes in place of the controllers, windows, menus and
 * stores. The fakes write their calls into one shared log, and take() returns the calls since the
 * last take and empties it. Comparing whole lists therefore checks order, repetition and absence
 * together. A typical test changes a fake, checks that the log is still empty, runs the scheduler
 * and then compares, which pins down that the reaction comes on a later turn. `make` only
 * constructs the delegate; `launched` also launches it and hands it over with an empty log.
 */
#include "support/LogCursor.h"
#include "ShellFakes.h"

#include "Logging/LogStore.h"
#include "Settings/DSMessage.h"
#include "Updates/UpdaterController.h"
#include "support/TestMessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// What launching builds, in order, whatever the trust. These lists are compared element by
// element, so a changed order in the delegate has to be changed here too.
const QStringList makeAll = {QStringLiteral("make controllers"), QStringLiteral("scene deletion clears hot keys"),
    QStringLiteral("layout deletion clears hot keys"), QStringLiteral("main menu"), QStringLiteral("status item")};
// What starts once trust is there, either at launch or later. It comes after everything in
// `makeAll`, since these parts have to exist before they can start.
const QStringList startAll = {QStringLiteral("drag start"), QStringLiteral("preview start"),
    QStringLiteral("hotkeys start"), QStringLiteral("apprules start"), QStringLiteral("seams start")};
// Stopping runs in the same order as starting, not in reverse.
const QStringList stopAll = {QStringLiteral("drag stop"), QStringLiteral("preview stop"),
    QStringLiteral("hotkeys stop"), QStringLiteral("apprules stop"), QStringLiteral("seams stop")};

} // namespace

// Nothing may be built before launching. The refresh has to come before the polling so that the
// first value is known at once and not one interval later.
TEST(AppDelegate, ConstructionReadsTrustAtOnceThenPollsAndMakesNoController)
{
    ShellFixture f;
    f.make();
    EXPECT_EQ(f.log.take(), QStringList({QStringLiteral("trust refresh"), QStringLiteral("trust polling")}));
    // Callbacks that arrive before launching finished find nothing wired.
    f.delegate->activeSpaceChanged();
    // Each kind of callback is sent once, and then a turn is run, so that a reaction that was
    // merely put off would show as well.
    f.delegate->screenParametersChanged();
    f.permission.change(true);
    f.scheduler.runPending();
    EXPECT_TRUE(f.log.take().isEmpty());
    EXPECT_FALSE(f.world.ordinalFunction);
}

// One table for the whole launch. The calls before the tail are the same for all cases; trust and
// the tour decide the tail.
TEST(AppDelegate, LaunchBuildsInOrderAndGatesTheInputMachineryOnTrust)
{
    struct Case
    {
        const char *name;
        bool trusted;
        bool seenTour;
        bool tray;
        QStringList tail;
    };
    // The tour opens only when trust is there and it has not been seen. Without trust the
    // onboarding window is the only one shown, and a missing tray changes none of the calls.
    const Case cases[] = {
        {"trusted, first run", true, false, true,
            startAll + QStringList{QStringLiteral("show main"), QStringLiteral("show tour")}},
        {"trusted, tour seen", true, true, true, startAll + QStringList{QStringLiteral("show main")}},
        {"trusted, no tray", true, true, false, startAll + QStringList{QStringLiteral("show main")}},
        {"untrusted", false, false, true, {QStringLiteral("show onboarding")}},
        {"untrusted, tour seen", false, true, true, {QStringLiteral("show onboarding")}},
        // Nothing covers the window that says what is missing, also without a tray.
        {"untrusted, no tray", false, true, false, {QStringLiteral("show onboarding")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShellFixture f;
        // The fakes are set before make() because construction already reads the trust. A value
        // set later would arrive as a change and not as the starting state.
        f.permission.trusted = c.trusted;
        f.preferences.seenTour = c.seenTour;
        f.menus.trayShown = c.tray;
        // The connected displays fit another profile than the active one.
        f.world.screens = {QStringLiteral("A")};
        f.world.best = ProfileSummary{QUuid::createUuid(), QStringLiteral("Desk"), std::nullopt};
        f.world.active = QUuid::createUuid();
        f.make();
        // Drops the trust calls of construction, so that the comparison below begins with the
        // launch itself.
        f.log.take();
        QStringList toolTips;
        QObject::connect(f.delegate.get(), &AppDelegate::statusToolTipChanged, f.delegate.get(),
            [&](const QString &tip) { toolTips << tip; });
        const LogCursor before;

        f.delegate->applicationDidFinishLaunching();
        const QStringList expected = makeAll
            + QStringList{QStringLiteral("appearance system"), QStringLiteral("panel appearance system"),
                QStringLiteral("set active profile ") + f.world.best->id.toString(QUuid::WithoutBraces)}
            + c.tail;
        EXPECT_EQ(f.log.take(), expected);
        EXPECT_TRUE(toolTips.isEmpty()) << "launch activates without announcing";
        // The input machinery follows trust alone, while the ordinal lookup is installed in either
        // case.
        EXPECT_EQ(f.delegate->isInputRunning(), c.trusted);
        EXPECT_TRUE(f.world.ordinalFunction);

        const QStringList app = before.messages(QStringLiteral("app"));
        // A failed ASSERT ends the test here and keeps a short log from being compared with the
        // three opening lines. Only those have a fixed place; lines after them are free to change.
        ASSERT_GE(app.size(), 3);
        EXPECT_EQ(app.mid(0, 3),
            QStringList(
                {QStringLiteral("Paneloom 1.2 (34) launching"), QStringLiteral("Bundle path: /opt/Paneloom.app"),
                    QStringLiteral("Bundle id: com.orvaneapp.paneloom")}));

        // The updater comes one turn later.
        EXPECT_EQ(f.delegate->updater(), nullptr);
        f.scheduler.runPending();
        EXPECT_NE(f.delegate->updater(), nullptr);
        EXPECT_TRUE(
            before.messages(QStringLiteral("app")).contains(QStringLiteral("initializing package-manager updater")));

        // A second launch report changes nothing.
        f.delegate->applicationDidFinishLaunching();
        EXPECT_TRUE(f.log.take().isEmpty());
    }
}

// Sends every kind of event that needs one of the absent parts and expects only the reactions that
// can do without. The fakes still hold a fitting profile and a screen, so a delegate that reached
// them anyway would leave a trace in the log.
TEST(AppDelegate, WithoutWorldOverlaysAndMenusTheReactionsThatNeedThemFindNothingToDo)
{
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("The window manager went away mid-session — disabling input and re-prom"));
    ShellFixture f;
    f.permission.trusted = true;
    f.preferences.seenTour = true;
    f.world.best = ProfileSummary{QUuid::createUuid(), QStringLiteral("Desk"), std::nullopt};
    f.world.screens = {QStringLiteral("A")};
    // The argument leaves out the world, the overlays and the menus. That is why the list below
    // lacks the clean-up of hot keys, the main menu, the status item and the profile activation.
    AppDelegate &d = f.make(false);
    f.log.take();
    d.applicationDidFinishLaunching();
    f.scheduler.runPending();
    EXPECT_EQ(f.log.take(),
        QStringList({QStringLiteral("make controllers"), QStringLiteral("appearance system"),
            QStringLiteral("panel appearance system")})
            + startAll + QStringList{QStringLiteral("show main")});

    d.screenParametersChanged();
    d.activeSpaceChanged();
    d.activeProfileChanged(*f.world.best);
    for (const HotkeyAction &action :
        {HotkeyAction::runScene(QUuid::createUuid()), HotkeyAction::toggleFocusMode(), HotkeyAction::showSnapPalette()})
        Q_EMIT f.controllers.reports.applicationActionPressed(action);
    f.preferences.changeFocusDimOpacity();
    f.permission.change(false);
    // Long enough for work on the next turn and for the 0.4 s that a scene restore waits, so a
    // late reaction would be caught here too.
    f.scheduler.advance(1s);
    // The display change still refreshes the seams, and lost trust still stops the machinery and
    // shows onboarding. Turning focus mode off and closing the palette are missing because there
    // are no overlays to ask.
    EXPECT_EQ(f.log.take(),
        QStringList{QStringLiteral("seams refresh")} + stopAll + QStringList{QStringLiteral("show onboarding")});
    EXPECT_EQ(d.currentSpaceOrdinalForDisplay(QStringLiteral("A")), std::nullopt);
    EXPECT_FALSE(f.world.ordinalFunction);
}

// Covers the ways shut-down can come at an odd time: twice, before a late display change, and
// before launching.
TEST(AppDelegate, ShutDownStopsTheMachineryInOrderOnceAndSilencesTheObservers)
{
    ShellFixture f;
    AppDelegate &d = f.launched(true);
    d.applicationWillTerminate();
    EXPECT_EQ(f.log.take(), stopAll);
    d.applicationWillTerminate();
    // Sent after shut-down, with a turn run afterwards, so the check covers both an immediate
    // reaction and one that was queued.
    d.screenParametersChanged();
    f.scheduler.runPending();
    EXPECT_TRUE(f.log.take().isEmpty());

    // Quitting before launching finished still runs the shut-down, over nothing.
    ShellFixture early;
    early.make();
    early.log.take();
    early.delegate->applicationWillTerminate();
    EXPECT_TRUE(early.log.take().isEmpty());
}

// The signal comes just before a scene starts its missing apps. The hold has to be in place before
// the first of their windows opens, or auto-fill could place a window that the restore is about to
// place.
TEST(AppDelegate, AScenesLaunchOfMissingAppsHoldsAutoFillBackForTwelveSecondsAtOnce)
{
    ShellFixture f;
    f.launched(true);
    // No scheduler turn runs between the signal and the check, so a queued reaction would fail.
    Q_EMIT f.controllers.reports.willLaunchApps();
    EXPECT_EQ(f.log.take(), QStringList{QStringLiteral("apprules suppress auto-fill 12 s")})
        << "inside the restore, not later";

    // The connection goes with the delegate.
    f.delegate.reset();
    // Discards whatever taking down the delegate may have written, so that the last check sees the
    // signal alone.
    f.log.take();
    Q_EMIT f.controllers.reports.willLaunchApps();
    EXPECT_TRUE(f.log.take().isEmpty());
}

// Each case gains trust and then loses it. The log must stay empty until the scheduler runs, so
// the machinery never starts or stops inside the permission's own notification.
TEST(AppDelegate, TrustChangesStartAndStopTheMachineryOnALaterTurn)
{
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("The window manager went away mid-session — disabling input and re-prom"));
    struct Case
    {
        const char *name;
        bool onboardingVisible;
        bool seenTour;
        QStringList afterStart;
    };
    // The main window opens only to take over from onboarding. If the user closed onboarding,
    // trust starts the machinery and opens nothing. The main window is shown before onboarding is
    // dropped, so one of them is up throughout.
    const Case cases[] = {
        {"onboarding open, first run", true, false,
            {QStringLiteral("show main"), QStringLiteral("drop onboarding"), QStringLiteral("show tour")}},
        {"onboarding open, tour seen", true, true, {QStringLiteral("show main"), QStringLiteral("drop onboarding")}},
        {"onboarding closed by the user", false, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShellFixture f;
        f.preferences.seenTour = c.seenTour;
        AppDelegate &d = f.launched(false);
        // Set after launching without trust, because the launch itself asks for the onboarding
        // window; this sets the state that the trust change will find.
        f.windows.onboardingVisible = c.onboardingVisible;
        const LogCursor before;

        f.permission.change(true);
        EXPECT_TRUE(f.log.take().isEmpty()) << "the reaction waits for a later turn";
        f.scheduler.runPending();
        EXPECT_EQ(f.log.take(), startAll + c.afterStart);
        EXPECT_TRUE(d.isInputRunning());

        // Revoked while focus mode is on: it goes off and the snap palette closes first.
        f.overlays.focusOn = true;
        f.permission.change(false);
        f.scheduler.runPending();
        // Focus mode and the palette go first, while the machinery is still running. Stopping
        // follows, and onboarding comes up last.
        EXPECT_EQ(f.log.take(),
            QStringList({QStringLiteral("focus off"), QStringLiteral("close snap palette")}) + stopAll
                + QStringList{QStringLiteral("show onboarding")});
        EXPECT_FALSE(d.isInputRunning());
        EXPECT_EQ(before.messages(QStringLiteral("app")),
            QStringList({QStringLiteral("Accessibility trust changed: trusted=true"),
                QStringLiteral("Accessibility trust changed: trusted=false"),
                QStringLiteral("The window manager went away mid-session — disabling input and re-prompting")}));
    }
}

// The menu item can be chosen in the short time before the updater exists, and must then do no
// more than leave a notice. Afterwards each check gets an answer of its own.
TEST(AppDelegate, CheckForUpdatesBeforeTheUpdaterExistsOnlyLogs)
{
    ShellFixture f;
    f.permission.trusted = true;
    // Built and launched step by step, with no scheduler turn in between, because the updater
    // comes on the turn after launching.
    f.make();
    f.delegate->applicationDidFinishLaunching();
    const LogCursor before;
    f.delegate->checkForUpdatesAction(nullptr);
    const QList<LogEntry> entries = before.entries(QStringLiteral("app"));
    // last() is not allowed on an empty list, so the test stops here if nothing was logged.
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.last().level, Log::Level::Notice);
    EXPECT_EQ(entries.last().message,
        QStringLiteral("Check for Updates clicked before package-manager finished initializing"));

    f.scheduler.runPending();
    ASSERT_NE(f.delegate->updater(), nullptr);
    // The answers are found among the application's top-level windows, by type, visibility and
    // title, because the action returns nothing that leads to them.
    const auto answers = [] {
        QList<DSMessage *> shown;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<DSMessage *>(window);
            if (box && box->isVisible() && box->windowTitle() == UpdaterController::checkTitle())
                shown << box;
        }
        return shown;
    };
    QObject menuItem;
    f.delegate->checkForUpdatesAction(&menuItem);
    // The second check is made while the first answer is still open. If showing an answer blocked,
    // this call would not be reached.
    f.delegate->checkForUpdatesAction(&menuItem);
    const QList<DSMessage *> shown = answers();
    ASSERT_EQ(shown.size(), 2) << "one answer per check, neither blocking";
    EXPECT_EQ(shown[0]->heading(), UpdaterController::checkTitle());
    EXPECT_TRUE(shown[0]->text().contains(QStringLiteral("does not update itself")));
    EXPECT_TRUE(shown[0]->text().contains(QStringLiteral("newer sources")));
    EXPECT_TRUE(shown[0]->text().contains(QStringLiteral(PANELOOM_VERSION)));
    for (DSMessage *box : shown)
        box->close();
    // Objects given to deleteLater() go only when their deferred delete event is delivered, and no
    // event loop is running here to do it. The pointers in `shown` must not be used from this
    // point on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(answers().isEmpty());
}

// Plays a display change in the two halves that the real store would join: the delegate activates
// a profile, then the store reports it. The test makes the report itself.
TEST(AppDelegate, ADisplayChangeActivatesTheBestProfileAndItsSceneFollowsLater)
{
    ShellFixture f;
    const QUuid desk = QUuid::createUuid();
    const QUuid scene = QUuid::createUuid();
    // The middle screen has no identity and cannot be matched, so three screens give a connected
    // set of two, A and B. The log line below says 2 as well.
    f.world.screens = {QStringLiteral("A"), std::nullopt, QStringLiteral("B")};
    f.world.active = QUuid::createUuid();
    // Names are the user's own and may hold anything, placeholders too.
    f.world.best = ProfileSummary{desk, QStringLiteral("Desk %2"), scene};
    f.world.scenes[scene] = QStringLiteral("scene as it was");
    AppDelegate &d = f.launched(true);
    // Launch activated it already, without announcing; start again from another profile.
    f.world.active = QUuid::createUuid();
    QStringList toolTips;
    QObject::connect(&d, &AppDelegate::statusToolTipChanged, &d, [&](const QString &tip) { toolTips << tip; });
    const LogCursor before;

    d.screenParametersChanged();
    EXPECT_TRUE(f.log.take().isEmpty());
    f.scheduler.runPending();
    EXPECT_EQ(f.log.take(),
        QStringList({QStringLiteral("set active profile ") + desk.toString(QUuid::WithoutBraces),
            QStringLiteral("clear live overrides"), QStringLiteral("seams refresh")}));
    EXPECT_EQ(f.world.lastConnected, QSet<QString>({QStringLiteral("A"), QStringLiteral("B")}));
    // The name must come through unchanged. Filling in the name and then the count in two separate
    // arg() calls would put 'Desk %2' into the text first and then replace its %2 as well, giving
    // 'Desk 2'.
    EXPECT_EQ(before.messages(QStringLiteral("profile")),
        QStringList{QStringLiteral("Auto-activating profile 'Desk %2' for 2 display(s)")});

    // The store reports the change; the scene is copied then and restored 0.4 s later.
    d.activeProfileChanged(*f.world.best);
    f.scheduler.runPending();
    // The activation and the store's report each announce the tool tip, hence the same text twice.
    EXPECT_EQ(toolTips, QStringList({QStringLiteral("Paneloom — Desk %2"), QStringLiteral("Paneloom — Desk %2")}));
    // Changed during the wait, to tell a copy taken at the report from a lookup made when the
    // delay ends. The copy must win.
    f.world.scenes[scene] = QStringLiteral("scene edited meanwhile");
    // 399 ms without a call and one more with it fix the delay at 400 ms.
    f.scheduler.advance(399ms);
    EXPECT_TRUE(f.log.take().isEmpty());
    f.scheduler.advance(1ms);
    EXPECT_EQ(f.log.take(), QStringList{QStringLiteral("restore scene as it was")});

    // Already active: nothing switches, but overrides and seams still follow the displays.
    d.screenParametersChanged();
    f.scheduler.runPending();
    EXPECT_EQ(f.log.take(), QStringList({QStringLiteral("clear live overrides"), QStringLiteral("seams refresh")}));
}

// Each case removes one condition: the preference, a fitting profile or the profile's scene. The
// overrides and seams follow the displays in all of them.
TEST(AppDelegate, ProfileReactionsThatFindNothingStaySilent)
{
    struct Case
    {
        const char *name;
        bool autoActivate;
        bool hasBest;
        bool sceneExists;
        QStringList expected;
    };
    const Case cases[] = {
        {"auto-activation off", false, true, true,
            {QStringLiteral("clear live overrides"), QStringLiteral("seams refresh")}},
        {"no profile fits", true, false, true,
            {QStringLiteral("clear live overrides"), QStringLiteral("seams refresh")}},
        {"scene deleted", true, true, false,
            {QStringLiteral("set active profile P"), QStringLiteral("clear live overrides"),
                QStringLiteral("seams refresh")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShellFixture f;
        const QUuid profile = QUuid::createUuid();
        const QUuid scene = QUuid::createUuid();
        f.world.screens = {QStringLiteral("A")};
        f.preferences.autoActivate = c.autoActivate;
        if (c.hasBest)
            f.world.best = ProfileSummary{profile, QStringLiteral("P"), scene};
        if (c.sceneExists)
            f.world.scenes[scene] = QStringLiteral("S");
        AppDelegate &d = f.launched(true);
        // Launching may have activated the profile already. Another active id gives the display
        // change something to switch again.
        f.world.active = QUuid::createUuid();

        d.screenParametersChanged();
        f.scheduler.runPending();
        QStringList calls = f.log.take();
        // The id is new in every run, so it is replaced by `P` to match the text written in the
        // table.
        calls.replaceInStrings(profile.toString(QUuid::WithoutBraces), QStringLiteral("P"));
        EXPECT_EQ(calls, c.expected);
        // The store would report a change only if the delegate made one, so the report is sent
        // just for the case that activated. With the scene deleted, the profile still switches and
        // only the restore is missing.
        if (c.hasBest && c.autoActivate) {
            d.activeProfileChanged(*f.world.best);
            f.scheduler.advance(1s);
            EXPECT_EQ(f.log.take(), c.sceneExists ? QStringList{QStringLiteral("restore S")} : QStringList());
        }
    }
}

// Both preferences must be on for an announcement, and with either off there is no log line
// either. The second half checks the lookup function that the delegate gives to the store.
TEST(AppDelegate, ASpaceChangeAnnouncesEachDisplaysBoundLayoutOnlyWhileBothPreferencesAreOn)
{
    struct Case
    {
        const char *name;
        bool autoApply;
        bool showHUD;
        QStringList expected;
    };
    const Case cases[] = {
        {"both on", true, true, {QStringLiteral("HUD 0 A"), QStringLiteral("HUD 1 B")}},
        {"bindings not applied", false, true, {}},
        {"HUD off", true, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShellFixture f;
        f.preferences.autoApplySpace = c.autoApply;
        f.preferences.showSpaceHUD = c.showHUD;
        // A has its own ordinal; B and C fall back to "Main"; C has no binding; one screen has no
        // identity; D's binding names a deleted layout.
        f.world.screens = {QStringLiteral("A"), QStringLiteral("B"), std::nullopt, QStringLiteral("C")};
        // A is on ordinal 2. B and C have no entry of their own and take the 3 of `Main`.
        f.world.ordinals = {{QStringLiteral("A"), 2}, {QStringLiteral("Main"), 3}};
        // A's layout name holds a placeholder too, so building the log line must not treat it as
        // one.
        f.world.spaceLayouts[qMakePair(QStringLiteral("A"), 2)]
            = LayoutSummary{QUuid::createUuid(), QStringLiteral("Columns %3")};
        f.world.spaceLayouts[qMakePair(QStringLiteral("B"), 3)]
            = LayoutSummary{QUuid::createUuid(), QStringLiteral("Halves")};
        // C is bound for ordinal 2, but its ordinal is 3 by way of `Main`, so the binding must not
        // apply. Using A's 2 for every display would announce `Unused`.
        f.world.spaceLayouts[qMakePair(QStringLiteral("C"), 2)]
            = LayoutSummary{QUuid::createUuid(), QStringLiteral("Unused")};
        AppDelegate &d = f.launched(true);
        const LogCursor before;

        d.activeSpaceChanged();
        EXPECT_TRUE(f.log.take().isEmpty());
        f.scheduler.runPending();
        // The number is the screen's place in the list, 0 for A and 1 for B.
        EXPECT_EQ(f.log.take(), c.expected);
        const QStringList logged = before.messages(QStringLiteral("profile"));
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(logged.isEmpty());
        } else {
            EXPECT_EQ(logged,
                QStringList({QStringLiteral("Space 2 on display A — applying layout 'Columns %3'"),
                    QStringLiteral("Space 3 on display B — applying layout 'Halves'")}));
        }

        // Layout lookups see the Space ordinal only while bindings are applied.
        ASSERT_TRUE(f.world.ordinalFunction);
        EXPECT_EQ(f.world.ordinalFunction(QStringLiteral("A")), c.autoApply ? std::optional<int>(2) : std::nullopt);
        // A copy is taken so that it can be called after the delegate is gone, as a holder of the
        // function might do. It has to answer with no ordinal and must not reach into the
        // destroyed object.
        auto function = f.world.ordinalFunction;
        f.delegate.reset();
        EXPECT_EQ(function(QStringLiteral("A")), std::nullopt);
    }
}

// Follows the appearance and the Dock policy through changes, repeats and closing windows. Several
// changes in one turn are applied once, with the value that holds when the turn comes.
TEST(AppDelegate, AppearanceAndPolicyFollowTheirPreferencesOncePerChange)
{
    ShellFixture f;
    AppDelegate &d = f.launched(true);
    // No own window is up, so until the Dock section below raises this count only the preference
    // decides the policy.
    f.windows.visibleCount = 0;

    // Dark is replaced before the turn runs, so it must not appear in the log at all.
    f.preferences.setAppearance(Appearance::Scheme::Dark);
    f.preferences.setAppearance(Appearance::Scheme::Light);
    EXPECT_TRUE(f.log.take().isEmpty());
    f.scheduler.runPending();
    // The application first, then the panels the controllers draw.
    EXPECT_EQ(
        f.log.take(), (QStringList{QStringLiteral("appearance light"), QStringLiteral("panel appearance light")}));
    f.preferences.setAppearance(std::nullopt);
    f.scheduler.runPending();
    EXPECT_EQ(
        f.log.take(), (QStringList{QStringLiteral("appearance system"), QStringLiteral("panel appearance system")}));

    f.preferences.setShowInDock(true);
    f.scheduler.runPending();
    EXPECT_EQ(f.log.take(), QStringList{QStringLiteral("policy regular")});
    // Repeated application is a no-op when the policy is already right.
    d.applyActivationPolicy();
    EXPECT_TRUE(f.log.take().isEmpty());

    // Off again while an own window is up: stays regular until that window closes.
    QWidget ownWindow;
    QWidget otherWindow;
    f.windows.owned = {&ownWindow};
    f.windows.visibleCount = 1;
    // The preference alone would now ask for the accessory policy, but one own window still counts
    // as visible, so no call may be made.
    f.preferences.setShowInDock(false);
    f.scheduler.runPending();
    EXPECT_TRUE(f.log.take().isEmpty());

    // The count drops first, so the policy is due to change from here on. The foreign window's
    // close still must not bring that about, which shows that the delegate tells its own windows
    // apart.
    f.windows.visibleCount = 0;
    QCloseEvent otherClose;
    // The event is delivered directly to a widget that was never shown, so the close can be tested
    // without a real window on the screen.
    QCoreApplication::sendEvent(&otherWindow, &otherClose);
    f.scheduler.runPending();
    EXPECT_TRUE(f.log.take().isEmpty()) << "a window not of our own does not re-evaluate";

    QCloseEvent ownClose;
    QCoreApplication::sendEvent(&ownWindow, &ownClose);
    // A window is still visible while its close event is being handled, so counting at that moment
    // would include it. The delegate has to count on a later turn.
    EXPECT_TRUE(f.log.take().isEmpty());
    f.scheduler.runPending();
    EXPECT_EQ(f.log.take(), QStringList{QStringLiteral("policy accessory")});

    // After shut-down, preference changes and closes no longer react.
    d.applicationWillTerminate();
    // Drops the stop calls, leaving the log empty for the late preference change and close.
    f.log.take();
    f.preferences.setShowInDock(true);
    QCloseEvent lateClose;
    QCoreApplication::sendEvent(&ownWindow, &lateClose);
    f.scheduler.runPending();
    EXPECT_TRUE(f.log.take().isEmpty());
}

// Signals are sent by hand, twice in one turn, then once more, then after shut-down. They must
// give one refresh, one more, and none.
TEST(AppDelegate, TheSeamHandlesRefreshOnALaterTurnOncePerChangeOfTheirPreference)
{
    ShellFixture f;
    AppDelegate &d = f.launched(true);
    f.log.take();

    Q_EMIT f.preferences.liveResizeHandlesEnabledChanged();
    Q_EMIT f.preferences.liveResizeHandlesEnabledChanged();
    EXPECT_TRUE(f.log.take().isEmpty()) << "the reaction reads the stored value, after the change";
    f.scheduler.runPending();
    EXPECT_EQ(f.log.take(), QStringList{QStringLiteral("seams refresh")});
    // A guard that joins changes within a turn has to be released once it has run; if it stayed
    // set, this later change would be lost.
    Q_EMIT f.preferences.liveResizeHandlesEnabledChanged();
    f.scheduler.runPending();
    EXPECT_EQ(f.log.take(), QStringList{QStringLiteral("seams refresh")}) << "armed again";

    d.applicationWillTerminate();
    f.log.take();
    Q_EMIT f.preferences.liveResizeHandlesEnabledChanged();
    f.scheduler.runPending();
    EXPECT_TRUE(f.log.take().isEmpty());
}

// The program was launched without trust here, and a second start must open the main window all
// the same. The call is made at once and is a different one from the first showing.
TEST(AppDelegate, ASecondStartReopensTheMainWindow)
{
    ShellFixture f;
    AppDelegate &d = f.launched(false);
    d.reopenRequested();
    EXPECT_EQ(f.log.take(), QStringList{QStringLiteral("show main again")});
}

// Sends six actions in a row and expects four calls, all made without a scheduler turn.
TEST(AppDelegate, HotKeyActionsOfTheProgramItselfRunSceneToggleFocusAndOpenThePalette)
{
    ShellFixture f;
    const QUuid scene = QUuid::createUuid();
    f.world.scenes[scene] = QStringLiteral("Morning");
    f.launched(true);
    const LogCursor before;

    // The unknown scene leaves just a log line, the two toggles turn focus mode on and off again,
    // and moving to a zone is not the delegate's to handle, so it adds nothing.
    const HotkeyAction actions[] = {
        HotkeyAction::runScene(scene),
        HotkeyAction::runScene(QUuid::createUuid()),
        HotkeyAction::toggleFocusMode(),
        HotkeyAction::toggleFocusMode(),
        HotkeyAction::showSnapPalette(),
        HotkeyAction::moveToZone(1),
    };
    for (const HotkeyAction &action : actions)
        Q_EMIT f.controllers.reports.applicationActionPressed(action);
    EXPECT_EQ(f.log.take(),
        QStringList({QStringLiteral("restore Morning"), QStringLiteral("focus on"), QStringLiteral("focus off"),
            QStringLiteral("snap palette")}));
    EXPECT_EQ(before.messages(QStringLiteral("session")),
        QStringList{QStringLiteral("Run Scene hotkey fired for a deleted scene")});

    // The connection goes with the delegate.
    f.delegate.reset();
    f.log.take();
    Q_EMIT f.controllers.reports.applicationActionPressed(HotkeyAction::toggleFocusMode());
    EXPECT_TRUE(f.log.take().isEmpty());
}

// The signal comes whether or not focus mode is on, so the delegate has to check that itself when
// the turn comes.
TEST(AppDelegate, ADimOpacityChangeRecoloursFocusModeOnlyWhileItIsOn)
{
    ShellFixture f;
    f.launched(true);
    f.log.take();

    f.preferences.changeFocusDimOpacity();
    f.scheduler.runPending();
    EXPECT_TRUE(f.log.take().isEmpty()) << "focus mode is off";

    // The fake's state is set directly, so the log holds no call for turning focus mode on and the
    // next comparison sees the recolouring alone.
    f.overlays.focusOn = true;
    // Two changes in one turn: one recolour, after the value was stored.
    f.preferences.changeFocusDimOpacity();
    f.preferences.changeFocusDimOpacity();
    EXPECT_TRUE(f.log.take().isEmpty());
    f.scheduler.runPending();
    EXPECT_EQ(f.log.take(), QStringList{QStringLiteral("recolour focus")});
    // The observation stays armed.
    f.preferences.changeFocusDimOpacity();
    f.scheduler.runPending();
    EXPECT_EQ(f.log.take(), QStringList{QStringLiteral("recolour focus")});
}
