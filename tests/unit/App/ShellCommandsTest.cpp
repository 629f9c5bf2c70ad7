/*
 * Runs tray-menu commands through ShellCommands and checks the outcome in the layout store, in the
 * signals the command object emits, in the prompts and warnings the dialogs kept, and in the call
 * log shared by windows and overlays. A test first sets the canned dialog answer or the simulated
 * screens, then calls run() with a command and its payload. After changing screens the tests
 * refresh the display manager, so the commands work on the current set. The signals connect within
 * one thread, so their results can be read as soon as run() returns.
 */
#include "App/ShellCommands.h"
#include "Display/DisplayManager.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Platform/Sim/SimPlatform.h"
#include "ShellFakes.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The tray menu's commands against real stores, a simulated desktop with two monitors and
// recording stand-ins for the windows and the window services.
namespace {

// Answers every name prompt with `answer` and keeps what was asked and warned.
struct RecordingDialogs final : public CommandDialogs
{
    std::optional<QString> askForName(const NamePrompt &prompt) override
    {
        // Kept before answering, whatever the answer is, so a test can tell a cancelled prompt
        // from one that was not shown.
        prompts << prompt;
        return answer;
    }
    void warn(const QString &message, const QString &) override { warnings << message; }

    QList<NamePrompt> prompts;
    // No value stands for a cancelled prompt, which is also what a test gets until it sets an
    // answer.
    std::optional<QString> answer;
    QStringList warnings;
};

// The stores, the simulator and the log sit in the base, so they exist before the fakes and the
// commands that are built from them.
struct Fixture : ShellStores
{
    Fixture()
    {
        sim.addScreen(QRectF(0, 0, 1000, 800), std::nullopt, QStringLiteral("Left"), {}, true);
        sim.addScreen(QRectF(1000, 0, 1000, 800), std::nullopt, QStringLiteral("Right"));
        // The refresh has to come before the reads below, which index the screen list and
        // dereference the display ids without checking them.
        displays.refresh();
        left = *displays.screens().at(0).displayUUID;
        right = *displays.screens().at(1).displayUUID;
        layouts.setLayouts({one, two});
        // Left is bound twice, to One and to Two, so that the unbinding test can tell removing
        // every binding of a display from removing the first match.
        layouts.setProfiles({DisplayProfile{QUuid::createUuid(), QStringLiteral("Desk"),
            {{left, one.id}, {right, two.id}, {left, two.id}}, std::nullopt}});
        layouts.setActiveProfileID(std::nullopt);
        layouts.save();
        // Connected after the setup's own save, so the counter stays at 0 until a command saves.
        QObject::connect(&layouts, &LayoutStore::saved, &layouts, [this] { ++saves; });
    }

    FakeWindows windows{log};
    FakeOverlays overlays{log};
    RecordingDialogs dialogs;
    // Declared after the windows, overlays and dialogs because it takes them in its constructor,
    // which runs before the screens are added.
    ShellCommands commands{layouts, sessions, displays, windows, overlays, sim.windows(), sim.pointer(), dialogs};
    Layout one = layout(QStringLiteral("One"));
    Layout two = layout(QStringLiteral("Two"));
    QString left;
    QString right;
    int saves = 0;
};

} // namespace

// Both displays get the same live layout, so the checks can show that a command drops it for the
// display it names and leaves the other alone.
TEST(ShellCommands, BindingAndUnbindingBothDropTheDisplaysLiveLayout)
{
    Fixture f;
    const Layout live = layout(QStringLiteral("Dragged seams"));
    f.layouts.setLiveLayout(live, f.left);
    f.layouts.setLiveLayout(live, f.right);

    // Unbinding removes every binding of the display, saves once, and the default governs at
    // once: the live layout does not stay in force behind a menu that shows the default.
    f.commands.run(StatusCommand::Unbind, f.left);
    EXPECT_EQ(f.saves, 1);
    // Two of the three bindings belonged to Left; Right keeps its binding to Two.
    EXPECT_EQ(f.layouts.bindings(), QList<DisplayBinding>({{f.right, f.two.id}}));
    EXPECT_EQ(f.layouts.effectiveLayout(f.left)->id, f.one.id) << "the first layout, not the live one";
    EXPECT_EQ(f.layouts.effectiveLayout(f.right)->id, live.id) << "other displays keep theirs";

    f.commands.run(StatusCommand::ApplyLayout, LayoutBindingRequest{f.right, f.one.id});
    // Right was bound to Two and showed the live layout; getting One here proves that the new
    // binding was made and that the live layout is gone.
    EXPECT_EQ(f.layouts.effectiveLayout(f.right)->id, f.one.id);

    // Payloads of the wrong kind and strings that are not UUIDs do nothing.
    const int saves = f.saves;
    // The payload kinds of the two commands are swapped here: Unbind takes a display id as a
    // string, ApplyLayout a request that pairs a display with a layout.
    f.commands.run(StatusCommand::Unbind, LayoutBindingRequest{f.right, f.one.id});
    f.commands.run(StatusCommand::ApplyLayout, f.right);
    f.commands.run(StatusCommand::ActivateProfile, QStringLiteral("not a uuid"));
    f.commands.run(StatusCommand::RunScene, MenuPayload());
    EXPECT_EQ(f.saves, saves);
}

TEST(ShellCommands, ProfilesAreActivatedAndCreatedFromTheConnectedDisplays)
{
    Fixture f;
    const QUuid desk = f.layouts.profiles().first().id;
    // The name "New Profile" is already taken by this one, which is what pushes the proposed name
    // to "New Profile 2" in the prompts below.
    const DisplayProfile travel{QUuid::createUuid(), QStringLiteral("New Profile"), {}, std::nullopt};
    QList<DisplayProfile> profiles = f.layouts.profiles();
    profiles << travel;
    f.layouts.setProfiles(profiles);
    QStringList changed;
    QObject::connect(&f.layouts, &LayoutStore::activeProfileSwitched, &f.layouts, [&](const DisplayProfile &p) { changed << p.name; });
    // The id goes in as upper-case text without braces, so the lookup has to compare parsed ids
    // and not strings.
    f.commands.run(StatusCommand::ActivateProfile, travel.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(changed, QStringList{QStringLiteral("New Profile")});

    struct Case
    {
        const char *name;
        std::optional<QString> answer;
        bool created;
    };
    // The one case that creates a profile comes last: the proposed name and the profile count are
    // then the same for the cases before it, and profiles().last() after the loop is the new
    // profile.
    const Case cases[] = {
        {"cancelled", std::nullopt, false},
        {"only blanks", QStringLiteral("  \n "), false},
        {"trimmed", QStringLiteral("  Home office \n"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.dialogs.answer = c.answer;
        // Cleared per case, so the size check below means exactly one prompt for this call.
        f.dialogs.prompts.clear();
        const qsizetype before = f.layouts.profiles().size();
        f.commands.promptNewProfileFromCurrent();
        ASSERT_EQ(f.dialogs.prompts.size(), 1);
        EXPECT_EQ(f.dialogs.prompts[0].message, QStringLiteral("New Display Profile"));
        EXPECT_EQ(f.dialogs.prompts[0].text, QStringLiteral("New Profile 2"));
        EXPECT_TRUE(f.dialogs.prompts[0].informative.contains(QStringLiteral("(2 displays)")));
        EXPECT_EQ(f.layouts.profiles().size(), before + (c.created ? 1 : 0));
    }
    const DisplayProfile created = f.layouts.profiles().last();
    EXPECT_EQ(created.name, QStringLiteral("Home office"));
    EXPECT_EQ(f.layouts.activeProfile()->id, created.id) << "the new profile becomes active at once";
    // Bindings copied from the profile that was active (Travel binds nothing: first layout).
    EXPECT_EQ(created.displayUUIDs(), QSet<QString>({f.left, f.right}));
    // The creation reports the switch through the same signal as ActivateProfile, so the list now
    // ends with the new name.
    EXPECT_EQ(changed.last(), QStringLiteral("Home office"));
    EXPECT_NE(desk, created.id);

    // Without any display there is nothing to capture: a warning, no prompt.
    f.sim.clearScreens();
    // The refresh makes the display manager take in the empty screen list before the command
    // counts its displays.
    f.displays.refresh();
    f.dialogs.prompts.clear();
    f.commands.promptNewProfileFromCurrent();
    EXPECT_TRUE(f.dialogs.prompts.isEmpty());
    EXPECT_EQ(f.dialogs.warnings, QStringList{QStringLiteral("No displays detected")});
}

// The commands do no capturing or restoring themselves in this test: they hand a name or a stored
// session to whoever listens to the two signals.
TEST(ShellCommands, ScenesAreSavedUnderATrimmedNameAndRunById)
{
    Fixture f;
    QStringList captured;
    QStringList restored;
    QObject::connect(&f.commands, &ShellCommands::sceneCaptureRequested, &f.commands,
        [&](const QString &name) { captured << name; });
    QObject::connect(&f.commands, &ShellCommands::sceneRestoreRequested, &f.commands,
        [&](const WindowSession &s) { restored << s.name; });

    // A name of blanks trims to nothing, so this run prompts but requests no capture. That is why
    // two prompts are counted below against one captured name.
    f.dialogs.answer = QStringLiteral("   ");
    f.commands.run(StatusCommand::SaveScene);
    f.dialogs.answer = QStringLiteral("  Evening  ");
    f.commands.run(StatusCommand::SaveScene);
    EXPECT_EQ(captured, QStringList{QStringLiteral("Evening")});
    ASSERT_EQ(f.dialogs.prompts.size(), 2);
    EXPECT_EQ(f.dialogs.prompts[0].placeholder, QStringLiteral("Scene name"));
    EXPECT_FALSE(f.dialogs.prompts[0].text.isEmpty()) << "the current date and time are proposed";

    WindowSession scene;
    scene.id = QUuid::createUuid();
    scene.name = QStringLiteral("Evening");
    scene.capturedAt = QDateTime::currentDateTimeUtc();
    // RunScene looks the id up in the session store, so the scene has to be there before the
    // command runs.
    f.sessions.upsert(scene);
    f.commands.run(StatusCommand::RunScene, scene.id.toString(QUuid::WithoutBraces).toUpper());
    // A well-formed id that no stored scene has: nothing is requested, and the restored list keeps
    // its single entry.
    f.commands.run(StatusCommand::RunScene, QUuid::createUuid().toString(QUuid::WithoutBraces));
    EXPECT_EQ(restored, QStringList{QStringLiteral("Evening")});
}

TEST(ShellCommands, TilingAndGatheringWorkOnTheScreenUnderThePointerElseTheActiveWindowsElseTheMainOne)
{
    Fixture f;
    QStringList targets;
    QObject::connect(&f.commands, &ShellCommands::tileRequested, &f.commands,
        [&](const Screen &s) { targets << QStringLiteral("tile ") + s.name; });
    QObject::connect(&f.commands, &ShellCommands::gatherRequested, &f.commands,
        [&](const Screen &s) { targets << QStringLiteral("gather ") + s.name; });
    struct Case
    {
        const char *name;
        QPointF pointer;
        std::optional<QRectF> activeWindow;
        QString expected;
    };
    // Left covers x from 0 to 1000 and Right from 1000 to 2000. The first case puts the pointer at
    // 1500 and the active window on Left, so the pointer must win. At 5000 the pointer is on
    // neither screen: the window at 1200 then decides for Right, and without a window Left is
    // taken, the screen added as the main one.
    const Case cases[] = {
        {"pointer on the right screen", QPointF(1500, 400), QRectF(100, 100, 300, 200), QStringLiteral("Right")},
        {"pointer on no screen, no active window", QPointF(5000, 400), std::nullopt, QStringLiteral("Left")},
        {"pointer on no screen, active window on the right", QPointF(5000, 400), QRectF(1200, 100, 300, 200),
            QStringLiteral("Right")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        targets.clear();
        f.sim.pointer().moveTo(c.pointer);
        // Kept so that the window can be closed at the end of the case; otherwise it would still
        // be the active window in the next one, which needs none.
        std::optional<WindowRef> active;
        if (c.activeWindow)
            active
                = f.sim.addWindow({.pid = 7, .appId = QStringLiteral("org.example.Editor"), .frame = *c.activeWindow});
        f.commands.run(StatusCommand::TileWindows);
        f.commands.run(StatusCommand::GatherWindows);
        EXPECT_EQ(targets, QStringList({QStringLiteral("tile ") + c.expected, QStringLiteral("gather ") + c.expected}));
        if (active)
            f.sim.closeWindow(*active);
    }
    f.sim.clearScreens();
    f.displays.refresh();
    targets.clear();
    f.commands.run(StatusCommand::TileWindows);
    EXPECT_TRUE(targets.isEmpty()) << "no screen, nothing to do";
}

TEST(ShellCommands, NavigationAndFocusModeItems)
{
    Fixture f;
    // Three of these commands lead to the settings page, hence the three equal entries in the
    // expected log. Focus mode is toggled twice to see both directions.
    const StatusCommand commands[] = {StatusCommand::OpenEditor, StatusCommand::OpenSettings,
        StatusCommand::ManageProfiles, StatusCommand::ManageScenes, StatusCommand::ShowOnboarding,
        StatusCommand::ToggleFocusMode, StatusCommand::ToggleFocusMode};
    for (StatusCommand command : commands)
        f.commands.run(command);
    EXPECT_EQ(f.log.take(),
        QStringList({QStringLiteral("show main"), QStringLiteral("show main settings"),
            QStringLiteral("show main settings"), QStringLiteral("show main settings"),
            QStringLiteral("show onboarding"), QStringLiteral("focus on"), QStringLiteral("focus off")}));
    // Quitting leaves the command object as a signal and not as a call on a fake, so a spy has to
    // watch for it.
    QSignalSpy quit(&f.commands, &ShellCommands::quitRequested);
    f.commands.run(StatusCommand::Quit);
    EXPECT_EQ(quit.size(), 1);
}
