/*
 * Checks how a hotkey manager keeps the chords of a binding store registered with a simulated
 * backend, and how presses come back as signals. Chords go from the store through the manager to
 * the backend when the manager starts and when the store saves. A press goes the other way, but
 * waits in the fake scheduler until the test runs it, so the recorded actions are worth reading
 * only after that. Refusals end up in the error log, and chords held by another program are also
 * told to the store and tried again later.
 */
#include "Hotkeys/HotkeyBindings.h"
#include "Hotkeys/HotkeyManager.h"
#include "Platform/Sim/FakeScheduler.h"
#include "Platform/Sim/SimHotkeyBackend.h"
#include "Settings/UserDefaults.h"
#include "support/LogCursor.h"
#include "support/TestMessages.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Wires one store, backend, scheduler and manager together. The manager is not started here, so
// that a test can prepare refusals or stored chords first.
class HotkeyManagerTest : public ::testing::Test
{
protected:
    HotkeyManagerTest()
    {
        QObject::connect(&manager, &HotkeyManager::windowActionPressed,
            [this](const HotkeyAction &action) { windowActions.push_back(action); });
        QObject::connect(&manager, &HotkeyManager::applicationActionPressed,
            [this](const HotkeyAction &action) { appActions.push_back(action); });
    }

    // Presses the chord and lets the main loop run.
    void press(const Hotkey &chord)
    {
        backend.press(chord);
        scheduler.runPending();
    }

    // The order of the members matters: the manager is built from the bindings, the backend and
    // the scheduler and, as members die in reverse order, is gone before them.
    UserDefaults defaults{QString()};
    SimHotkeyBackend backend;
    HotkeyBindings bindings{defaults, &backend};
    FakeScheduler scheduler;
    HotkeyManager manager{bindings, backend, scheduler};
    std::vector<HotkeyAction> windowActions;
    std::vector<HotkeyAction> appActions;
};

// Key 18 with 0x1800 is Ctrl+Alt+1, the chord a fresh store gives to moveToZone(1). Several tests
// count on that default, since they press it without assigning it.
const Hotkey zone1Chord(18, 0x1800);
// How many chords a fresh set of bindings holds.
const std::uint32_t defaultCount = std::uint32_t(HotkeyAction::defaultBindings().size());

} // namespace

// Identifiers come from one rising sequence and are not used again after a reload or a second
// start. With 10 default chords the first start takes 1 to 10, the added chord makes the reload
// take 11 to 21, the second start takes 22 to 32, and the next free one is 33.
TEST_F(HotkeyManagerTest, RegistersEveryBindingWithFreshIdentifiers)
{
    EXPECT_TRUE(backend.registered().empty()); // nothing before start
    manager.start();
    EXPECT_EQ(backend.registered().size(), defaultCount);
    EXPECT_EQ(manager.registered().begin()->first, 1u);
    EXPECT_EQ(manager.registered().rbegin()->first, defaultCount);

    // A new chord registers every binding again, under the identifiers after the last ones.
    bindings.assign({0, 0x0300}, HotkeyAction::firstThird());
    const std::uint32_t count = defaultCount + 1;
    // The size is the new count alone, not the sum of both rounds, so the old registrations must
    // have been given back by the time the reload is done.
    EXPECT_EQ(backend.registered().size(), count);
    EXPECT_EQ(manager.registered().begin()->first, defaultCount + 1);
    EXPECT_EQ(manager.registered().rbegin()->first, defaultCount + count);

    manager.start(); // again: one press listener, everything registered once more
    EXPECT_EQ(backend.pressListeners(), 1);
    EXPECT_EQ(backend.registered().size(), count);
    EXPECT_EQ(manager.nextID(), defaultCount + 2 * count + 1);
}

TEST_F(HotkeyManagerTest, PressIsDispatchedOnALaterTurnToTheRightHandler)
{
    manager.start();
    const QUuid scene = QUuid::createUuid();
    // The loop below dereferences the chord of each action, and a scene created just now has none
    // until it is assigned.
    bindings.assign({1, 0x0100}, HotkeyAction::runScene(scene));

    // Uses the backend directly instead of press(), which would run the scheduler at once and hide
    // when the dispatch happens.
    backend.press(zone1Chord);
    EXPECT_TRUE(windowActions.empty()) << "dispatched inside the backend's event handling";
    scheduler.runPending();
    EXPECT_EQ(windowActions, std::vector<HotkeyAction>{HotkeyAction::moveToZone(1)});

    const struct
    {
        HotkeyAction action;
        bool application;
    } cases[] = {
        {HotkeyAction::runScene(scene), true},
        {HotkeyAction::showSnapPalette(), true},
        {HotkeyAction::toggleFocusMode(), true},
        {HotkeyAction::stepZone(Direction::left), false},
        {HotkeyAction::cycleLayout(), false},
    };
    for (const auto &c : cases) {
        windowActions.clear();
        appActions.clear();
        press(*bindings.hotkey(c.action));
        // The flag swaps the roles of the two lists: for showSnapPalette the application list must
        // hold exactly that action and the window list nothing, for cycleLayout the reverse.
        const auto &expected = c.application ? appActions : windowActions;
        const auto &other = c.application ? windowActions : appActions;
        EXPECT_EQ(expected, std::vector<HotkeyAction>{c.action}) << c.action.rawKey().toStdString();
        EXPECT_TRUE(other.empty()) << c.action.rawKey().toStdString();
    }
}

TEST_F(HotkeyManagerTest, ApplicationActionWithoutListenerDoesNothing)
{
    // Null for receiver and method drops each connection of this signal, here the one the fixture
    // made, so the emission reaches nobody. The press must still not fall through to the window
    // signal.
    QObject::disconnect(&manager, &HotkeyManager::applicationActionPressed, nullptr, nullptr);
    manager.start();
    press(*bindings.hotkey(HotkeyAction::toggleFocusMode()));
    EXPECT_TRUE(windowActions.empty());
}

TEST_F(HotkeyManagerTest, RefusedChordIsLoggedAndTheOthersStillWork)
{
    TestMessages::expect(QStringLiteral("hotkeys"), QStringLiteral("Failed to register moveToZone."));
    backend.setOwnedElsewhere(zone1Chord);
    backend.setMissingKey(19); // the key of "2" is not on this keyboard
    const LogCursor log;
    // The one rule a user is told to set: every chord then says how it fared.
    QLoggingCategory::setFilterRules(QStringLiteral("com.orvaneapp.paneloom.hotkeys*.debug=true"));
    manager.start();
    QLoggingCategory::setFilterRules(QString());

    const QStringList told = log.messages(Log::hotkeys().category(), Log::Level::Debug);
    // One entry for each chord, taken or refused.
    EXPECT_EQ(told.size(), qsizetype(defaultCount)) << told.join(u'\n').toStdString();
    EXPECT_TRUE(told.contains(QString::fromUtf8(
        "moveToZone.1 at Ctrl+Alt+? refused: another program holds this chord (X error 10).")))
        << told.join(u'\n').toStdString();
    EXPECT_TRUE(
        told.contains(QString::fromUtf8("moveToZone.2 at Ctrl+Alt+? refused: the current keyboard layout has no such key.")))
        << told.join(u'\n').toStdString();
    EXPECT_TRUE(told.contains(QString::fromUtf8("moveToZone.3 at Ctrl+Alt+? registered")))
        << told.join(u'\n').toStdString();

    const QList<LogEntry> errors = log.entries(Log::hotkeys().category(), Log::Level::Error);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0].message,
        QString::fromUtf8(
            "Failed to register moveToZone.1 at Ctrl+Alt+? — another program holds this chord (X error 10)."));
    EXPECT_EQ(errors[0].subsystem, "com.orvaneapp.paneloom");
    EXPECT_EQ(errors[1].message,
        QString::fromUtf8("Failed to register moveToZone.2 at Ctrl+Alt+? — the current keyboard "
                          "layout has no such key."));
    // With 10 defaults, 8 chords are registered, yet identifiers 1 to 10 are spent and the next is
    // 11.
    EXPECT_EQ(manager.registered().size(), defaultCount - 2);
    EXPECT_EQ(manager.nextID(), defaultCount + 1); // refused attempts use up their identifiers too

    // The refused chord is pressed first and must leave no trace, so the single recorded action
    // comes from the second press, the chord of moveToZone(3).
    press(zone1Chord);
    press({20, 0x1800});
    EXPECT_EQ(windowActions, std::vector<HotkeyAction>{HotkeyAction::moveToZone(3)});
    EXPECT_EQ(bindings.hotkey(HotkeyAction::moveToZone(1)), zone1Chord); // the binding stays
}

// The store learns which chords another program holds: the ones refused at registration (asked
// anew at every start, as after the window manager changed) and any chord asked about; a chord
// registered here is never another program's.
TEST_F(HotkeyManagerTest, ChordsAnotherProgramHoldsAreToldToTheStore)
{
    TestMessages::expect(QStringLiteral("hotkeys"), QStringLiteral("Failed to register moveToZone."));
    backend.setOwnedElsewhere(zone1Chord);
    EXPECT_FALSE(bindings.isHeldElsewhere(zone1Chord)) << "nobody is asked before the start";
    backend.setMissingKey(19);
    int changes = 0;
    QObject::connect(&bindings, &HotkeyBindings::heldElsewhereChanged, [&] { ++changes; });
    manager.start();
    // The set names actions, not chords. moveToZone(2) was refused as well, but for its missing
    // key, and so stays out of it.
    EXPECT_EQ(bindings.heldElsewhere(), std::set<HotkeyAction>{HotkeyAction::moveToZone(1)})
        << "a missing key is not another program's";
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(bindings.isHeldElsewhere(zone1Chord));
    EXPECT_FALSE(bindings.isHeldElsewhere({20, 0x1800})) << "our own";
    EXPECT_FALSE(bindings.isHeldElsewhere({0, 0x1a00})) << "nobody's";
    // The save registers the chords again and finds moveToZone(1) held as before. The set ends up
    // the same, so the signal has to stay silent.
    bindings.assign({0, 0x0300}, HotkeyAction::firstThird());
    EXPECT_EQ(changes, 1) << "a save that changes nothing of it tells nothing";

    manager.stop();
    EXPECT_TRUE(bindings.heldElsewhere().empty());
    EXPECT_FALSE(bindings.isHeldElsewhere(zone1Chord)) << "nothing is asked while stopped";

    const Hotkey zone3Chord(20, 0x1800);
    // The first chord was not let go in the meantime, so the new start has to find both of them
    // held.
    backend.setOwnedElsewhere(zone3Chord);
    manager.start();
    EXPECT_EQ(
        bindings.heldElsewhere(), (std::set<HotkeyAction>{HotkeyAction::moveToZone(1), HotkeyAction::moveToZone(3)}));
}

TEST_F(HotkeyManagerTest, WithoutGlobalHotKeysEveryChordIsLogged)
{
    TestMessages::expect(QStringLiteral("hotkeys"), QStringLiteral("Failed to register moveToZone."));
    backend.setUnavailable(true);
    bindings.setAssignments({{HotkeyAction::moveToZone(1), zone1Chord}});
    const LogCursor log;
    manager.start();
    const QList<LogEntry> errors = log.entries(Log::hotkeys().category(), Log::Level::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].message,
        QString::fromUtf8("Failed to register moveToZone.1 at Ctrl+Alt+? — global hot keys are unavailable."));
    EXPECT_TRUE(manager.registered().empty());
}

TEST_F(HotkeyManagerTest, DuplicateChordsFromStoredDataRegisterOnce)
{
    TestMessages::expect(QStringLiteral("hotkeys"), QStringLiteral("Failed to register moveToZone."));
    // Two actions share one chord here, which setAssignments lets through. The manager has to
    // settle it: moveToZone.1 gets the chord, and moveToZone.2 is refused with the name of the
    // action that has it.
    bindings.setAssignments({{HotkeyAction::moveToZone(1), zone1Chord}, {HotkeyAction::moveToZone(2), zone1Chord}});
    const LogCursor log;
    manager.start();
    EXPECT_EQ(manager.registered().size(), 1u);
    const QList<LogEntry> errors = log.entries(Log::hotkeys().category(), Log::Level::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].message,
        QString::fromUtf8(
            "Failed to register moveToZone.2 at Ctrl+Alt+? — the chord is already bound to moveToZone.1."));
    press(zone1Chord);
    EXPECT_EQ(windowActions.size(), 1u);
}

TEST_F(HotkeyManagerTest, StoppedManagerGrabsNothingOnASave)
{
    manager.start();
    manager.stop();
    EXPECT_TRUE(backend.registered().empty());
    EXPECT_EQ(backend.pressListeners(), 0);

    // Counting the attempts also catches a registration that was refused or undone, which the set
    // of registered chords would not show.
    const int calls = backend.registerCalls();
    bindings.assign({0, 0x0300}, HotkeyAction::firstThird());
    EXPECT_EQ(backend.registerCalls(), calls);
    EXPECT_TRUE(backend.registered().empty());

    manager.start();
    EXPECT_EQ(backend.pressListeners(), 1);
    EXPECT_EQ(backend.registered().size(), defaultCount + 1);
    press({0, 0x0300});
    EXPECT_EQ(windowActions, std::vector<HotkeyAction>{HotkeyAction::firstThird()});
}

// A queued press belongs to a registration, not to a chord. In the second half the chord is bound
// to moveToZone(1) before and after the save, yet the press still carries the old identifier and
// finds nothing under it.
TEST_F(HotkeyManagerTest, PressOutlivedByItsHotKeyIsIgnored)
{
    manager.start();
    backend.press(zone1Chord);
    manager.stop();
    scheduler.runPending();
    EXPECT_TRUE(windowActions.empty());

    manager.start();
    backend.press(zone1Chord);
    bindings.assign({0, 0x0300}, HotkeyAction::firstThird()); // reload: new identifiers
    scheduler.runPending();
    EXPECT_TRUE(windowActions.empty());
}

// Built by hand instead of with the fixture, because the manager has to die while the scheduler,
// the backend and the store live on.
TEST(HotkeyManagerLifetime, PendingPressAfterTheManagerIsGoneIsDropped)
{
    UserDefaults defaults{QString()};
    SimHotkeyBackend backend;
    HotkeyBindings bindings{defaults, &backend};
    FakeScheduler scheduler;
    int dispatched = 0;
    {
        // The inner scope ends with a press still queued, so the work left in the scheduler has to
        // cope with a manager that no longer exists.
        HotkeyManager manager(bindings, backend, scheduler);
        QObject::connect(&manager, &HotkeyManager::windowActionPressed, [&](const HotkeyAction &) { ++dispatched; });
        manager.start();
        backend.press(zone1Chord);
    }
    EXPECT_TRUE(backend.registered().empty());
    scheduler.runPending();
    bindings.assign({0, 0x0300}, HotkeyAction::firstThird()); // the store's callback outlives it too
    EXPECT_EQ(dispatched, 0);
    EXPECT_TRUE(backend.registered().empty());
}

// A chord another program held starts working once that program lets it go, whichever of the
// moments that can tell comes first; until then every try leaves it held, and says so only once.
TEST(HotkeyManagerHeldChords, AChordLetGoElsewhereStartsWorkingAtTheNextTry)
{
    TestMessages::expect(QStringLiteral("hotkeys"), QStringLiteral("Failed to register moveToZone."));
    // Each entry causes one new try. The lambdas take the same four objects and use the one they
    // need, so that a single loop can run them.
    const struct
    {
        const char *name;
        std::function<void(HotkeyManager &, HotkeyBindings &, SimHotkeyBackend &, FakeScheduler &)> tryAgain;
    } triggers[] = {
        {"the keyboard mapping changed",
            [](HotkeyManager &, HotkeyBindings &, SimHotkeyBackend &backend, FakeScheduler &) {
                Q_EMIT backend.keyboardChanged();
            }},
        {"the Shortcuts page or a recorder opened",
            [](HotkeyManager &, HotkeyBindings &bindings, SimHotkeyBackend &, FakeScheduler &) {
                bindings.askAgainForHeldChords();
            }},
        {"the window manager changed",
            [](HotkeyManager &manager, HotkeyBindings &, SimHotkeyBackend &, FakeScheduler &) {
                manager.retryHeldElsewhere();
            }},
        {"the slow timer",
            [](HotkeyManager &, HotkeyBindings &, SimHotkeyBackend &, FakeScheduler &scheduler) {
                // One interval is enough for one try. The loop calls this twice, so the timer has
                // to go on after a try that failed.
                scheduler.advance(HotkeyManager::heldRetryInterval);
            }},
    };
    for (const auto &trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        // New objects for each trigger, so that the held set and the timer of one round cannot
        // help the next.
        UserDefaults defaults{QString()};
        HotkeyBindings bindings{defaults};
        SimHotkeyBackend backend;
        FakeScheduler scheduler;
        HotkeyManager manager(bindings, backend, scheduler);
        std::vector<HotkeyAction> pressed;
        QObject::connect(&manager, &HotkeyManager::windowActionPressed,
            [&](const HotkeyAction &action) { pressed.push_back(action); });
        int changes = 0;
        QObject::connect(&bindings, &HotkeyBindings::heldElsewhereChanged, [&] { ++changes; });
        backend.setOwnedElsewhere(zone1Chord);
        const LogCursor log;
        manager.start();
        ASSERT_EQ(bindings.heldElsewhere(), std::set<HotkeyAction>{HotkeyAction::moveToZone(1)});

        // First try, with the chord still held: the set stays as it is, and the signal count stays
        // at the 1 that the start caused.
        trigger.tryAgain(manager, bindings, backend, scheduler);
        EXPECT_EQ(bindings.heldElsewhere(), std::set<HotkeyAction>{HotkeyAction::moveToZone(1)});
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(log.entries(Log::hotkeys().category(), Log::Level::Error).size(), 1) << "one error, at the start";

        backend.releaseElsewhere(zone1Chord);
        trigger.tryAgain(manager, bindings, backend, scheduler);
        EXPECT_TRUE(bindings.heldElsewhere().empty());
        EXPECT_EQ(changes, 2);
        EXPECT_TRUE(log.contains(Log::hotkeys().category(), Log::Level::Info, QStringLiteral("moveToZone.1")));
        EXPECT_TRUE(backend.press(zone1Chord));
        scheduler.runPending();
        EXPECT_EQ(pressed, std::vector<HotkeyAction>{HotkeyAction::moveToZone(1)});
    }
}

// The slow timer costs nothing while no chord is held: it runs only while one is, and only while
// the manager is started.
TEST_F(HotkeyManagerTest, TheRetryTimerRunsOnlyWhileAChordIsHeld)
{
    TestMessages::expect(QStringLiteral("hotkeys"), QStringLiteral("Failed to register firstThird at Shift+Super+? — another program holds"));
    manager.start();
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "nothing held";

    backend.setOwnedElsewhere({0, 0x0300});
    bindings.assign({0, 0x0300}, HotkeyAction::firstThird());
    EXPECT_EQ(bindings.heldElsewhere(), std::set<HotkeyAction>{HotkeyAction::firstThird()});
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    manager.stop();
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "stopped";
    manager.start();
    EXPECT_EQ(scheduler.pendingCount(), 1u);

    // Three intervals with one held chord make three calls. With 10 defaults and the added chord,
    // trying all the bindings would make 33.
    const int calls = backend.registerCalls();
    scheduler.advance(3 * HotkeyManager::heldRetryInterval);
    EXPECT_EQ(backend.registerCalls(), calls + 3) << "the held chord alone is tried";
    bindings.clear(HotkeyAction::firstThird());
    EXPECT_TRUE(bindings.heldElsewhere().empty());
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "the cleared chord is not tried any more";
}
