#include "Models/Layout.h"
#include "Persistence/LayoutStore.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "support/KeptChords.h"
#include "support/AccessibilityBus.h"
#include "support/AccessibleSession.h"
#include "support/AccessibleTree.h"
#include "support/DesktopInput.h"
#include "support/OtherClient.h"
#include "support/RunningProgram.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <functional>

using namespace std::chrono_literals;
using namespace RunningProgram;

// The Shortcuts page's recorder in the built program on a real X session, read and driven through
// the accessibility tree: a chord held as a global hot key (by the program itself, or by the
// window manager) reaches the recorder instead of running, the keyboard is the recorder's only
// while its window is active, and the page says which chords another program holds, until it
// lets them go.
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
        // The recorder's debug entries say when it takes the keyboard and lets it go.
        program = RunningProgram::start(x, home, &error,
            buses.environment() + QStringList{QStringLiteral("QT_LOGGING_RULES=com.orvaneapp.paneloom.hotkeys*.debug=true")});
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
    void click(const QPoint &at) { DesktopInput::click(x, at); }
    void activate(std::uint32_t window)
    {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
        ASSERT_TRUE(waitUntil(
            [&] {
                return x.run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow")}).out.trimmed().toUInt()
                    == window;
            },
            20s));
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

    // Clicks the action's field, and waits until it records with the keyboard in hand.
    void startRecording(const QString &title)
    {
        const auto field = fieldOf(title);
        ASSERT_TRUE(field) << AccessibleTree::dump(program->pid()).toStdString();
        const qsizetype held = keyboardTakings();
        ASSERT_NO_FATAL_FAILURE(click(field->extents.center()));
        ASSERT_TRUE(named(QStringLiteral("Type a shortcut…"))) << log(home).toStdString();
        ASSERT_TRUE(waitUntil([&] { return keyboardTakings() > held; }, 20s)) << log(home).toStdString();
    }

    // Clicks the action's field and types the chord while it records.
    void record(const QString &title, const QString &keys)
    {
        ASSERT_NO_FATAL_FAILURE(startRecording(title));
        ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), keys}));
    }

    // How often the recorder has taken the keyboard so far, as its log says.
    qsizetype keyboardTakings() const
    {
        return log(home).count(QStringLiteral("The shortcut recorder holds the keyboard"));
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
        waitUntil([&] { return !AccessibleTree::findNamed(program->pid(), QStringLiteral("Reassign"), {}, 0ms); }, 20s));

    ASSERT_NO_FATAL_FAILURE(activate(logo->window));
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+2")}));
    EXPECT_TRUE(waitUntil([&] { return x.outerFrame(logo->window) == QRect(0, 0, 640, 1080); }, 20s))
        << "zone 1 of three columns; " << log(home).toStdString();
}

// icewm as it comes binds Ctrl+Alt with a digit to its workspaces, so the default chords of "Move
// to Zone 1" to 9 cannot be registered: their rows say so, and recording such a chord warns that
// another program holds it.
TEST_F(ShortcutRecorder, ChordsTheWindowManagerHoldsAreShownAndWarnedOf)
{
    // The window manager holds chords the program would take; it says which (declared as the
    // program starts: KeptChords).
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

// Recording must never keep the user's keys from the window they work in. Whichever way the main
// window stops being the active one, the keyboard goes back at once (typed text reaches an xterm,
// read back from what it wrote), and it is taken again when the window is active again while the
// recorder still records (a chord of the program's own then reaches the recorder, not the hot key).
TEST_F(ShortcutRecorder, TheKeyboardIsTheRecordersOnlyWhileItsWindowIsActive)
{
    ASSERT_NO_FATAL_FAILURE(startSession({}));
    QTemporaryDir typed;
    ASSERT_TRUE(typed.isValid());
    const QString file = typed.filePath(QStringLiteral("typed.txt"));
    auto term = x.startClient({QStringLiteral("xterm"), QStringLiteral("-name"), QStringLiteral("pl-typing"),
                                  QStringLiteral("-geometry"), QStringLiteral("60x10-0-0"), QStringLiteral("-e"),
                                  QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("cat > ") + file},
        QStringLiteral("pl-typing"));
    ASSERT_TRUE(term) << x.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(openShortcuts());
    OtherClient probe(x.display());
    const std::optional<QRect> mainBefore = x.outerFrame(mainWindow);
    // A point of the window that the main window does not cover.
    const auto uncovered = [&](std::uint32_t window) {
        const QRect frame = x.outerFrame(window).value_or(QRect());
        const QRect main = mainBefore.value_or(QRect());
        for (const QPoint &p : {frame.center(), frame.bottomRight() - QPoint(20, 20), frame.topRight() + QPoint(-20, 40),
                 frame.bottomLeft() + QPoint(20, -20)}) {
            if (!main.contains(p))
                return p;
        }
        ADD_FAILURE() << "the main window covers the xterm";
        return frame.center();
    };
    const auto showDesktop = [&](int desktop) {
        xdotool({QStringLiteral("set_desktop"), QString::number(desktop)});
    };

    const struct
    {
        const char *name;
        std::function<void()> leave;
        std::function<void()> after; // once the keyboard is free: undo what leave() did
    } ways[] = {
        {"another window activated", [&] { click(uncovered(term->window)); },
            [&] {
                // Typed into the xterm, it reaches the xterm.
                xdotool({QStringLiteral("type"), QStringLiteral("ls")});
                xdotool({QStringLiteral("key"), QStringLiteral("Return")});
                EXPECT_TRUE(waitUntil(
                    [&] {
                        QFile f(file);
                        return f.open(QIODevice::ReadOnly) && f.readAll() == "ls\n";
                    },
                    20s))
                    << "the xterm did not get the keys typed into it";
            }},
        {"the window minimised", [&] { xdotool({QStringLiteral("windowminimize"), QString::number(mainWindow)}); },
            [] {}},
        {"another workspace shown", [&] { showDesktop(1); }, [&] { showDesktop(0); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_NO_FATAL_FAILURE(startRecording(QStringLiteral("Move to Zone 1")));
        EXPECT_TRUE(probe.keyboardIsGrabbed()) << "recording holds the keyboard";
        const qsizetype taken = keyboardTakings();

        way.leave();
        EXPECT_TRUE(waitUntil([&] { return !probe.keyboardIsGrabbed(); }, 20s))
            << "the keyboard stays taken while the window is not active\n" << log(home).toStdString();
        way.after();

        ASSERT_NO_FATAL_FAILURE(activate(mainWindow));
        ASSERT_TRUE(waitUntil([&] { return keyboardTakings() > taken; }, 20s))
            << "the keyboard is not taken again\n" << log(home).toStdString();
        EXPECT_TRUE(named(QStringLiteral("Type a shortcut…"))) << "still recording";
        // Ctrl+Alt+2 is the program's own hot key: held by the recorder, it asks to reassign.
        ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+2")}));
        const auto cancel = named(QStringLiteral("Cancel"), QStringLiteral("push button"));
        ASSERT_TRUE(cancel && named(QStringLiteral("Reassign"), QStringLiteral("push button")))
            << AccessibleTree::dump(program->pid()).toStdString() << log(home).toStdString();
        EXPECT_EQ(x.outerFrame(mainWindow), mainBefore) << "the hot key did not run";
        ASSERT_NO_FATAL_FAILURE(click(cancel->extents.center()));
        ASSERT_TRUE(waitUntil(
            [&] { return !AccessibleTree::findNamed(program->pid(), QStringLiteral("Reassign"), {}, 0ms); }, 10s));
        EXPECT_TRUE(waitUntil([&] { return !probe.keyboardIsGrabbed(); }, 20s)) << "recording ended";
    }
}

// Another program holds Ctrl+Alt+Shift+K; recorded with "Use Anyway", the chord does nothing yet
// and its row says so. Once that program ends, the chord starts working within the retry period
// and the note goes.
TEST_F(ShortcutRecorder, AChordAnotherProgramLetsGoStartsWorking)
{
    // Another program holds the chord the test records; the program says so.
    KeptChords::expectHeld(QStringLiteral("Ctrl+Alt+Shift+K"));
    ASSERT_NO_FATAL_FAILURE(startSession({}));
    auto holder = std::make_unique<OtherClient>(x.display());
    const std::uint32_t k = holder->keycodeOf(XKB_KEY_k);
    ASSERT_NE(k, 0u);
    ASSERT_EQ(holder->grab(k, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT), 0);
    auto logo = x.startXlogo(QStringLiteral("300x200+700+300"));
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(openShortcuts());

    ASSERT_NO_FATAL_FAILURE(record(QStringLiteral("Move to Zone 1"), QStringLiteral("ctrl+alt+shift+k")));
    const auto useAnyway = named(QStringLiteral("Use Anyway"), QStringLiteral("push button"));
    ASSERT_TRUE(useAnyway) << AccessibleTree::dump(program->pid()).toStdString() << log(home).toStdString();
    ASSERT_NO_FATAL_FAILURE(click(useAnyway->extents.center()));
    const auto label = named(QStringLiteral("Move to Zone 1"), QStringLiteral("label"));
    ASSERT_TRUE(label);
    const auto noteOfTheRow = [&](std::chrono::milliseconds timeout) {
        return AccessibleTree::find(
            program->pid(),
            [&](const AccessibleTree::Element &e) {
                return e.name == heldElsewhere && std::abs(e.extents.left() - label->extents.left()) < 4
                    && e.extents.top() >= label->extents.bottom() - 2
                    && e.extents.top() <= label->extents.bottom() + 20;
            },
            timeout);
    };
    ASSERT_TRUE(noteOfTheRow(20s)) << "the row says another program holds its chord\n"
                                   << AccessibleTree::dump(program->pid()).toStdString() << log(home).toStdString();

    holder.reset();
    EXPECT_TRUE(waitUntil([&] { return !noteOfTheRow(0ms); }, 60s))
        << "the note stays after the holder ended\n" << log(home).toStdString();
    ASSERT_NO_FATAL_FAILURE(activate(logo->window));
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+k")}));
    EXPECT_TRUE(waitUntil([&] { return x.outerFrame(logo->window) == QRect(0, 0, 640, 1080); }, 20s))
        << "zone 1 of three columns; " << log(home).toStdString();
}

// Chords of every length show whole in fields of one width: a longer chord is drawn wider, and
// every chord's letters stay clear of its field's ends. Read from the pixels the server holds.
TEST_F(ShortcutRecorder, EveryChordShowsWholeInFieldsOfOneWidth)
{
    ASSERT_NO_FATAL_FAILURE(startSession({}));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(openShortcuts());
    struct Row
    {
        QString title;
        QString keys; // empty: the default chord stays
        QString chord;
    };
    const QList<Row> rows = {
        {QStringLiteral("Move to Zone 1"), {}, QStringLiteral("Ctrl+Alt+1")},
        {QStringLiteral("Move to Zone 2"), QStringLiteral("ctrl+shift+super+BackSpace"),
            QStringLiteral("Ctrl+Shift+Super+Backspace")},
        {QStringLiteral("Move to Zone 3"), QStringLiteral("ctrl+alt+shift+super+BackSpace"),
            QStringLiteral("Ctrl+Alt+Shift+Super+Backspace")},
    };
    for (const Row &row : rows) {
        if (row.keys.isEmpty())
            continue;
        ASSERT_NO_FATAL_FAILURE(record(row.title, row.keys));
        ASSERT_TRUE(named(row.chord, QStringLiteral("push button")))
            << AccessibleTree::dump(program->pid()).toStdString() << log(home).toStdString();
    }
    // The pointer off the fields, on the first row's title.
    const auto title = named(rows[0].title, QStringLiteral("label"));
    ASSERT_TRUE(title);
    ASSERT_NO_FATAL_FAILURE(
        xdotool({QStringLiteral("mousemove"), QString::number(title->extents.left() + 2),
            QString::number(title->extents.center().y())}));
    const std::optional<QRect> client = x.clientGeometry(mainWindow);
    ASSERT_TRUE(client);

    // The columns of a field with letters in them, left to right, in the field's own coordinates:
    // pixels far from the field's ground, on its middle rows, clear of its rounded outline.
    struct Ink
    {
        int width = 0;
        int left = -1;
        int right = -1;
    };
    const auto inkOf = [&](const QImage &image, const QRect &field) {
        Ink ink{field.width()};
        const QColor ground = image.pixelColor(field.left() + 4, field.center().y());
        for (int col = 3; col < field.width() - 3; ++col) {
            for (int y = field.top() + 6; y <= field.bottom() - 6; ++y) {
                const QColor c = image.pixelColor(field.left() + col, y);
                if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green())
                        + std::abs(c.blue() - ground.blue())
                    > 90) {
                    if (ink.left < 0)
                        ink.left = col;
                    ink.right = col;
                    break;
                }
            }
        }
        return ink;
    };
    QList<Ink> inks;
    QStringList seen;
    const QImage image = grab(x, mainWindow);
    for (const Row &row : rows) {
        const auto field = fieldOf(row.title);
        ASSERT_TRUE(field) << AccessibleTree::dump(program->pid()).toStdString();
        ASSERT_EQ(field->name, row.chord);
        const Ink ink = inkOf(image, field->extents.translated(-client->topLeft()));
        inks.append(ink);
        seen << QStringLiteral("%1: field %2 px wide, letters from %3 to %4")
                    .arg(row.chord)
                    .arg(ink.width)
                    .arg(ink.left)
                    .arg(ink.right);
    }
    const std::string context = seen.join(u'\n').toStdString();
    for (qsizetype i = 0; i < inks.size(); ++i) {
        EXPECT_EQ(inks[i].width, inks[0].width) << context;
        // Clear of both ends: the field's margin stays empty.
        EXPECT_GE(inks[i].left, 6) << context;
        EXPECT_LE(inks[i].right, inks[i].width - 7) << context;
        if (i > 0) {
            EXPECT_GT(inks[i].right - inks[i].left, inks[i - 1].right - inks[i - 1].left)
                << "a longer chord is drawn no wider than a shorter one\n"
                << context;
        }
    }
}

// A chord with a key no chord can hold, typed on the keyboard, is answered in the field: it names
// the chord and says why, and the recorder goes on recording until Escape.
TEST_F(ShortcutRecorder, AChordItCannotTakeIsAnsweredInTheField)
{
    ASSERT_NO_FATAL_FAILURE(startSession({}));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(openShortcuts());
    const auto before = fieldOf(QStringLiteral("Move to Zone 1"));
    ASSERT_TRUE(before) << AccessibleTree::dump(program->pid()).toStdString();

    ASSERT_NO_FATAL_FAILURE(record(QStringLiteral("Move to Zone 1"), QStringLiteral("ctrl+alt+shift+super+Print")));
    const QString refused = QStringLiteral("Ctrl+Alt+Shift+Super+Print can't be used");
    const auto answered = AccessibleTree::find(
        program->pid(), [&](const AccessibleTree::Element &e) { return e.name.startsWith(refused); }, 10s);
    ASSERT_TRUE(answered) << AccessibleTree::dump(program->pid()).toStdString() << log(home).toStdString();
    EXPECT_EQ(answered->role, QStringLiteral("push button"));
    EXPECT_TRUE(answered->name.contains(QStringLiteral("Print is none of these"))) << answered->name.toStdString();
    // The answer shows on the screen in the field, on a line of its own below the chord.
    EXPECT_GT(answered->extents.height(), before->extents.height());

    // Still recording: Escape ends it and the field shows the chord it had.
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitUntil([&] { return AccessibleTree::findNamed(program->pid(), before->name, {}, 0ms).has_value(); }, 10s))
        << AccessibleTree::dump(program->pid()).toStdString();
    EXPECT_FALSE(AccessibleTree::find(
        program->pid(), [&](const AccessibleTree::Element &e) { return e.name.startsWith(refused); }, 0ms));
}
