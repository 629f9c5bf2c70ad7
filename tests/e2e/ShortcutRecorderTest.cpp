#include "Models/Layout.h"
#include "Persistence/LayoutStore.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "support/AccessibilityBus.h"
#include "support/AccessibleSession.h"
#include "support/AccessibleTree.h"
#include "support/RunningProgram.h"

#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace RunningProgram;

// The Shortcuts page's recorder in the built program on a real X session, read and driven through
// the accessibility tree: a chord held as a global hot key (by the program itself, or by the
// window manager) reaches the recorder instead of running, and the page says which chords another
// program holds.
namespace {

const QString heldElsewhere = QStringLiteral("Another program holds this shortcut.");

class ShortcutRecorder : public ::testing::Test
{
protected:
    XSession x;
    AccessibilityBus buses;
    std::unique_ptr<ScopedEnv> reader;
    QTemporaryDir home;
    std::unique_ptr<ChildProcess> program;
    std::uint32_t mainWindow = 0;

    void TearDown() override
    {
        if (program)
            program->stop(10s);
        reader.reset();
    }

    void startSession(const XSession::Options &options)
    {
        ASSERT_NO_FATAL_FAILURE(startAccessibleSession(x, buses, &reader, options));
        ASSERT_TRUE(makeHome(home));
        UserDefaults defaults(home.filePath(QStringLiteral(".config/Paneloom/com.orvaneapp.paneloom.json")));
        Preferences(defaults).setHasSeenFirstRunTour(true);
        LayoutStore store(home.filePath(QStringLiteral(".local/share/Paneloom/library.json")));
        store.setLayouts({Layout::threeColumns()});
        store.save();
    }

    void launch()
    {
        QString error;
        program = RunningProgram::start(x, home, &error, buses.environment());
        ASSERT_TRUE(program) << error.toStdString();
        ASSERT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom")).size() == 1; }, 20s))
            << log(home).toStdString();
        mainWindow = visibleWindows(x, QStringLiteral("Paneloom")).first();
    }

    void xdotool(const QStringList &arguments)
    {
        const XSession::ToolResult r = x.run(QStringList{QStringLiteral("xdotool")} + arguments);
        ASSERT_EQ(r.exitCode, 0) << arguments.join(u' ').toStdString() << ": " << r.err.toStdString();
    }
    void click(const QPoint &at)
    {
        ASSERT_NO_FATAL_FAILURE(
            xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
        // The widget under the pointer sees it arrive before the button goes down.
        QThread::msleep(150);
        ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    }
    void activate(std::uint32_t window)
    {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
        ASSERT_TRUE(waitUntil(
            [&] {
                return x.run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow")}).out.trimmed().toUInt()
                    == window;
            },
            5s));
    }
    std::optional<AccessibleTree::Element> named(const QString &name, const QString &role = {})
    {
        return AccessibleTree::findNamed(program->pid(), name, role, 30s);
    }

    // Settings, then its Shortcuts section.
    void openShortcuts()
    {
        ASSERT_NO_FATAL_FAILURE(activate(mainWindow));
        const auto settings = named(QStringLiteral("Settings"));
        ASSERT_TRUE(settings) << AccessibleTree::dump(program->pid()).toStdString();
        ASSERT_NO_FATAL_FAILURE(click(settings->extents.center()));
        const auto shortcuts = named(QStringLiteral("Shortcuts"));
        ASSERT_TRUE(shortcuts) << AccessibleTree::dump(program->pid()).toStdString();
        ASSERT_NO_FATAL_FAILURE(click(shortcuts->extents.center()));
        ASSERT_TRUE(named(QStringLiteral("Move to Zone 1"), QStringLiteral("label")))
            << AccessibleTree::dump(program->pid()).toStdString();
    }

    // The chord field on the row of the action titled `title`: the widest button level with
    // its label.
    std::optional<AccessibleTree::Element> fieldOf(const QString &title)
    {
        const auto label = named(title, QStringLiteral("label"));
        if (!label)
            return std::nullopt;
        return AccessibleTree::find(program->pid(), [&](const AccessibleTree::Element &e) {
            return e.role == QLatin1String("push button") && e.extents.width() > 120
                && e.extents.left() > label->extents.right()
                && std::abs(e.extents.center().y() - label->extents.center().y()) < 20;
        });
    }

    // Clicks the action's field and types the chord while it records.
    void record(const QString &title, const QString &keys)
    {
        const auto field = fieldOf(title);
        ASSERT_TRUE(field) << AccessibleTree::dump(program->pid()).toStdString();
        ASSERT_NO_FATAL_FAILURE(click(field->extents.center()));
        ASSERT_TRUE(named(QStringLiteral("Type a shortcut…"))) << log(home).toStdString();
        ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), keys}));
    }
};

} // namespace

// Ctrl+Alt+2 is the program's own hot key for "Move to Zone 2": typed into the recorder of
// "Move to Zone 1" it asks to reassign the chord instead of moving a window, and once reassigned
// the chord runs "Move to Zone 1".
TEST_F(ShortcutRecorder, AChordOfOurOwnReachesTheRecorderAndCanBeReassigned)
{
    ASSERT_NO_FATAL_FAILURE(startSession({}));
    auto logo = x.startXlogo(QStringLiteral("300x200+700+300"));
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(openShortcuts());
    const std::optional<QRect> mainBefore = x.outerFrame(mainWindow);
    const std::optional<QRect> logoBefore = x.outerFrame(logo->window);

    ASSERT_NO_FATAL_FAILURE(record(QStringLiteral("Move to Zone 1"), QStringLiteral("ctrl+alt+2")));
    const auto reassign = named(QStringLiteral("Reassign"), QStringLiteral("push button"));
    ASSERT_TRUE(reassign) << AccessibleTree::dump(program->pid()).toStdString() << log(home).toStdString();
    EXPECT_EQ(x.outerFrame(mainWindow), mainBefore) << "the hot key did not run";
    EXPECT_EQ(x.outerFrame(logo->window), logoBefore);
    ASSERT_NO_FATAL_FAILURE(click(reassign->extents.center()));
    ASSERT_TRUE(
        waitUntil([&] { return !AccessibleTree::findNamed(program->pid(), QStringLiteral("Reassign"), {}, 0ms); }, 5s));

    ASSERT_NO_FATAL_FAILURE(activate(logo->window));
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+2")}));
    EXPECT_TRUE(waitUntil([&] { return x.outerFrame(logo->window) == QRect(0, 0, 640, 1080); }, 5s))
        << "zone 1 of three columns; " << log(home).toStdString();
}

// icewm as it comes binds Ctrl+Alt with a digit to its workspaces, so the default chords of "Move
// to Zone 1" to 9 cannot be registered: their rows say so, and recording such a chord warns that
// another program holds it.
TEST_F(ShortcutRecorder, ChordsTheWindowManagerHoldsAreShownAndWarnedOf)
{
    ASSERT_NO_FATAL_FAILURE(startSession({.manager = XSession::WindowManager::IceWM, .managerDefaults = true}));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(openShortcuts());

    const auto label = named(QStringLiteral("Move to Zone 1"), QStringLiteral("label"));
    ASSERT_TRUE(label);
    const auto note = AccessibleTree::find(program->pid(), [&](const AccessibleTree::Element &e) {
        return e.name == heldElsewhere && std::abs(e.extents.left() - label->extents.left()) < 4
            && e.extents.top() >= label->extents.bottom() - 2 && e.extents.top() <= label->extents.bottom() + 20;
    });
    EXPECT_TRUE(note) << "the row of Move to Zone 1 says another program holds its chord\n"
                      << AccessibleTree::dump(program->pid()).toStdString() << log(home).toStdString();

    ASSERT_NO_FATAL_FAILURE(record(QStringLiteral("Move to Zone 1"), QStringLiteral("ctrl+alt+1")));
    EXPECT_TRUE(named(QStringLiteral("Use Anyway"), QStringLiteral("push button")))
        << AccessibleTree::dump(program->pid()).toStdString() << log(home).toStdString();
    EXPECT_TRUE(AccessibleTree::find(program->pid(), [](const AccessibleTree::Element &e) {
        return e.name.startsWith(heldElsewhere);
    })) << "the alert says why";
}
