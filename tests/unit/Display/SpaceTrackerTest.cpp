/*
 * Drives a SpaceTracker with scripted desktop states and checks the ordinals, counts, signals and
 * log lines that come out. Desktops are numbered from zero on the platform side, while ordinals
 * start at one. A change travels in two stages: the desktop system announces it, and the tracker
 * handles it only when the scheduler runs its pending work, so a test has to call runPending()
 * before it looks for the result. The last test is separate and checks which simulated windows
 * count as being on the current desktop.
 */
#include "Display/CGSSpaces.h"
#include "Display/SpaceManager.h"
#include "Display/SpaceTracker.h"
#include "Platform/DesktopSystem.h"
#include "Platform/Sim/SimPlatform.h"
#include "support/LogCursor.h"

#include <QLoggingCategory>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Desktops as a window manager publishes them, including states a real one passes through
// (a current desktop beyond the count while it renumbers).
class ScriptedDesktops final : public DesktopSystem
{
    Q_OBJECT

public:
    int count = 0;
    std::uint32_t current = 0;

    int desktopCount() const override { return count; }
    std::uint32_t currentDesktop() const override { return current; }
    // Refuses every request, so the state changes only through set().
    bool requestDesktop(std::uint32_t) override { return false; }

    // Stores both values before emitting, so a listener that reads back sees one consistent state.
    // It emits even when nothing differs, which the repeated-state step below relies on.
    void set(int newCount, std::uint32_t newCurrent)
    {
        count = newCount;
        current = newCurrent;
        Q_EMIT desktopsChanged();
    }
};

class SpaceTrackerTest : public ::testing::Test
{
protected:
    FakeScheduler scheduler;
    // Fixture members outlive the trackers made in the test bodies, which hold on to neither
    // longer than the test runs.
    ScriptedDesktops desktops;

    void SetUp() override
    {
        // The ordinal messages are debug output, so the tests that read them need this category
        // enabled. TearDown clears the rules again for later tests.
        QLoggingCategory::setFilterRules(QStringLiteral("com.orvaneapp.paneloom.profile.debug=true"));
    }
    void TearDown() override { QLoggingCategory::setFilterRules(QString()); }
};

using Ordinals = QMap<QString, int>;

} // namespace

TEST_F(SpaceTrackerTest, TheDesktopsAreOneEntryMainThatEveryDisplayFallsBackTo)
{
    desktops.set(4, 2);
    const QList<CGSSpaces::DisplayEntry> snapshot = CGSSpaces::snapshot(desktops);
    ASSERT_EQ(snapshot.size(), 1);
    // Four desktops become the ids 0 to 3, with id 2 current; the tracker below reports that as
    // ordinal 3.
    EXPECT_EQ(snapshot[0], (CGSSpaces::DisplayEntry{QStringLiteral("Main"), {0, 1, 2, 3}, 2}));

    SpaceTracker tracker(desktops, scheduler);
    EXPECT_EQ(tracker.activeOrdinals(), (Ordinals{{QStringLiteral("Main"), 3}}));
    EXPECT_EQ(tracker.spaceCounts(), (Ordinals{{QStringLiteral("Main"), 4}}));
    // No entry carries this UUID, so the answer comes from "Main".
    EXPECT_EQ(tracker.activeOrdinal(QStringLiteral("8C0C2B3E-0000-5000-8000-000000000001")), 3);
    EXPECT_EQ(tracker.spaceCount(QStringLiteral("8C0C2B3E-0000-5000-8000-000000000001")), 4);
    EXPECT_TRUE(tracker.hasSnapshot());
}

TEST_F(SpaceTrackerTest, WithoutPublishedDesktopsThereIsNoSnapshot)
{
    // The script still has its initial count of 0, which means no desktops are published.
    SpaceTracker tracker(desktops, scheduler);
    EXPECT_TRUE(CGSSpaces::snapshot(desktops).isEmpty());
    EXPECT_TRUE(tracker.activeOrdinals().isEmpty());
    EXPECT_TRUE(tracker.spaceCounts().isEmpty());
    EXPECT_EQ(tracker.activeOrdinal(QStringLiteral("Main")), std::nullopt);
    EXPECT_EQ(tracker.spaceCount(QStringLiteral("Main")), 0);
    EXPECT_FALSE(tracker.hasSnapshot());
}

TEST_F(SpaceTrackerTest, ACurrentDesktopOutsideTheListHasACountButNoOrdinal)
{
    // The list holds only ids 0 and 1, so 5 has no position in it. The count is still valid, and
    // the state still counts as a snapshot.
    desktops.set(2, 5);
    SpaceTracker tracker(desktops, scheduler);
    EXPECT_EQ(tracker.spaceCount(QStringLiteral("Main")), 2);
    EXPECT_EQ(tracker.activeOrdinal(QStringLiteral("Main")), std::nullopt);
    EXPECT_TRUE(tracker.hasSnapshot());
}

namespace {

// One desktop state to announce and what the tracker must report after handling it. An empty
// ordinal means no current desktop is known.
struct SwitchStep
{
    const char *name;
    int count;
    std::uint32_t current;
    bool callback; // whether activeSpaceChanged is emitted (once) for this step
    std::optional<int> ordinal;
    int spaceCount;
};

} // namespace

TEST_F(SpaceTrackerTest, OnlyAChangedOrdinalCallsBackAndLogs)
{
    // Set before the tracker exists, so ordinal 1 is its starting point and causes no callback.
    desktops.set(2, 0);
    SpaceTracker tracker(desktops, scheduler);
    int calls = 0;
    QObject::connect(&tracker, &SpaceTracker::activeSpaceChanged, &tracker, [&] { ++calls; });
    QSignalSpy countsChanged(&tracker, &SpaceTracker::spaceCountsChanged);

    // Each step starts from the state the one before it left, so their order matters.
    const SwitchStep steps[] = {
        {"switch to the second desktop", 2, 1, true, 2, 2},
        {"more desktops, same current one: silent", 5, 1, false, 2, 5},
        {"the same state announced again", 5, 1, false, 2, 5},
        {"switch to the fifth desktop", 5, 4, true, 5, 5},
        {"fewer desktops move the current one down", 3, 2, true, 3, 3},
        {"the window manager goes: no ordinal any more", 0, 0, true, std::nullopt, 0},
        {"it comes back", 3, 0, true, 1, 3},
    };
    for (const SwitchStep &step : steps) {
        SCOPED_TRACE(step.name);
        // Taken anew in each step, so messages logged by earlier steps are not compared again.
        const LogCursor log;
        const int before = calls;
        desktops.set(step.count, step.current);
        EXPECT_EQ(calls, before) << "handled on a later turn, not inside the notification";
        // Runs the work queued by the announcement; until then the call count must not move.
        scheduler.runPending();
        EXPECT_EQ(calls, before + (step.callback ? 1 : 0));
        EXPECT_EQ(tracker.activeOrdinal(QStringLiteral("any display")), step.ordinal);
        EXPECT_EQ(tracker.spaceCount(QStringLiteral("any display")), step.spaceCount);
        const QStringList logged = log.messages(QStringLiteral("profile"));
        if (step.callback) {
            // The log prints the whole map, so desktop 4 gives ["Main": 5], and a missing ordinal
            // gives the empty map [:].
            const QString map
                = step.ordinal ? QStringLiteral("[\"Main\": %1]").arg(*step.ordinal) : QStringLiteral("[:]");
            EXPECT_EQ(logged, QStringList{QStringLiteral("Active Space ordinals: ") + map});
        } else {
            EXPECT_TRUE(logged.isEmpty());
        }
    }
    // The counts go 2 to 5, 5 to 3, 3 to 0 and 0 to 3; the other three steps leave them alone.
    EXPECT_EQ(countsChanged.count(), 4) << "counts notify only when they differ";
}

TEST_F(SpaceTrackerTest, ASwitchPendingWhenTheTrackerGoesIsDropped)
{
    desktops.set(2, 0);
    // Held by pointer so that the test can destroy it while its work is still queued.
    auto tracker = std::make_unique<SpaceTracker>(desktops, scheduler);
    desktops.set(2, 1);
    ASSERT_EQ(scheduler.pendingCount(), 1u) << "the switch is handled on the next turn";
    const LogCursor log;
    // Destroyed before the scheduler runs. Work that still reached the tracker would touch a dead
    // object or log an ordinal.
    tracker.reset();
    scheduler.runPending();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_TRUE(log.messages(QStringLiteral("profile")).isEmpty())
        << "nothing handled the switch: " << log.text().toStdString();
}

TEST(SpaceManager, TheWindowsOfTheCurrentDesktopAreThoseShownNow)
{
    FakeScheduler scheduler;
    SimPlatform sim(scheduler);
    sim.addScreen({0, 0, 1920, 1080});
    // Gives desktops 0 to 2, so that desktop 2 used below exists.
    sim.setDesktopCount(3);
    const WindowRef here = sim.addWindow({.pid = 5});
    const WindowRef sticky = sim.addWindow({.pid = 5, .desktop = WindowInfo::allDesktops});
    const WindowRef elsewhere = sim.addWindow({.pid = 6, .desktop = 2u});
    // A minimized window and a dock are expected in neither set, so their references are not kept.
    sim.addWindow({.pid = 7, .minimized = true});
    sim.addWindow({.pid = 8, .type = WindowType::Dock});
    // A window that gives no process id still counts.
    const WindowRef pidless = sim.addWindow({});
    EXPECT_EQ(SpaceManager::windowIDsOnActiveSpace(sim.windows(), sim.desktops()), (QSet<std::uint32_t>{here.id, sticky.id, pidless.id}));
    sim.switchDesktop(2);
    // The windows on the first desktop drop out, the one on desktop 2 comes in, and the one on all
    // desktops stays.
    EXPECT_EQ(SpaceManager::windowIDsOnActiveSpace(sim.windows(), sim.desktops()), (QSet<std::uint32_t>{sticky.id, elsewhere.id}));
}

#include "SpaceTrackerTest.moc"
