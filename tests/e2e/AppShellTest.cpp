#include "Platform/GlobalHotkeyBackend.h"
#include "Persistence/FileLock.h"
#include "Persistence/LayoutStore.h"
#include "Platform/X11/X11HotkeyBackend.h"
#include "support/ChildProcess.h"
#include "support/RunningProgram.h"
#include "support/TestMessages.h"
#include "support/XSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The built program in a real X session: it seeds its library, waits for a window manager
// before it grabs its hot keys, turns a second start away, puts its item into a tray that
// appears after it, and releases its grabs when SIGTERM ends it.
namespace {

// Move to zone 1: Control+Option+1 (key code 18), one of the default chords.
constexpr std::uint32_t zoneOneKey = 18;
constexpr std::uint32_t controlOption = 0x1000 | 0x0800;

// Whether another client can grab the chord now (it is released again at once).
bool chordIsFree(X11HotkeyBackend &probe)
{
    const int status = probe.registerHotkey(1, zoneOneKey, controlOption);
    if (status == GlobalHotkeyBackend::noError)
        probe.unregisterHotkey(1);
    return status == GlobalHotkeyBackend::noError;
}

} // namespace

TEST(AppShell, TheProgramWaitsForTheWindowManagerJoinsALateTrayAndCleansUpOnSigterm)
{
    ASSERT_TRUE(QFile::exists(RunningProgram::bundledExecutable())) << "build the Paneloom target first";
    XSession x;
    ASSERT_TRUE(x.start({.windowManager = false})) << x.errorString().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(RunningProgram::makeHome(home));
    const QString log = home.filePath(QStringLiteral("paneloom.log"));

    X11HotkeyBackend probe(x.display().toUtf8());
    ASSERT_TRUE(probe.isConnected());
    ASSERT_TRUE(chordIsFree(probe));

    QString error;
    auto program = RunningProgram::start(x, home, &error);
    ASSERT_TRUE(program) << error.toStdString();

    // An empty home gets the seeded library.
    const QString library = home.filePath(QStringLiteral(".local/share/Paneloom/library.json"));
    ASSERT_TRUE(RunningProgram::waitUntil([&] { return QFile::exists(library); }, 20s)) << RunningProgram::readFile(log).toStdString();
    EXPECT_TRUE(RunningProgram::readFile(library).contains(QStringLiteral("\"layouts\"")));
    ASSERT_TRUE(RunningProgram::waitUntil(
        [&] { return RunningProgram::readFile(log).contains(QStringLiteral("initializing package-manager updater")); }, 20s))
        << RunningProgram::readFile(log).toStdString();

    // No window manager: nothing is trusted, no chord is taken.
    EXPECT_TRUE(chordIsFree(probe));

    // Once the window manager runs, the trust poll starts the hot keys. The probe holds the chord
    // for a moment each time it looks, so it looks only once the program has grabbed: the main
    // window takes the welcome window's place after the grabs, in the same turn of its event loop.
    ASSERT_TRUE(x.startWindowManager()) << x.errorString().toStdString();
    ASSERT_TRUE(RunningProgram::waitUntil(
        [&] { return RunningProgram::readFile(log).contains(QStringLiteral("Accessibility trust changed: trusted=true")); }, 15s))
        << RunningProgram::readFile(log).toStdString();
    ASSERT_TRUE(RunningProgram::waitUntil(
        [&] { return !RunningProgram::visibleWindows(x, QStringLiteral("Paneloom")).isEmpty(); }, 15s))
        << RunningProgram::readFile(log).toStdString();
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return !chordIsFree(probe); }, 15s)) << RunningProgram::readFile(log).toStdString();

    // A second start asks the first to show its window and ends; the first runs on.
    {
        auto second = RunningProgram::start(x, home, &error);
        ASSERT_TRUE(second) << error.toStdString();
        int status = -1;
        ASSERT_TRUE(second->waitForExit(20s, &status));
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(program->isRunning());
        EXPECT_TRUE(RunningProgram::waitUntil(
            [&] { return RunningProgram::readFile(log).contains(QStringLiteral("Another start asked to show the main window")); },
            10s));
    }

    // A tray that appears after the program: its item is embedded into it.
    auto trayer = RunningProgram::startTray(x, home, &error);
    ASSERT_TRUE(trayer) << error.toStdString();
    std::optional<QString> panel;
    ASSERT_TRUE(RunningProgram::waitUntil([&] { return bool(panel = RunningProgram::trayPanel(x)); }, 10s))
        << "trayer shows no panel";
    EXPECT_TRUE(RunningProgram::waitUntil(
        [&] {
            const QString subtree
                = x.run({QStringLiteral("xwininfo"), QStringLiteral("-tree"), QStringLiteral("-id"), *panel}).out;
            return subtree.contains(QStringLiteral("\"Paneloom\""));
        },
        15s))
        << x.run({QStringLiteral("xwininfo"), QStringLiteral("-root"), QStringLiteral("-tree")}).out.toStdString();

    // SIGTERM runs the shut-down and the grabs are gone (that the shut-down itself releases them,
    // before the connection closes, the unit tests of the assembled program show).
    program->stop(10s);
    EXPECT_TRUE(RunningProgram::readFile(log).contains(QStringLiteral("Received signal 15; quitting"))) << RunningProgram::readFile(log).toStdString();
    EXPECT_TRUE(chordIsFree(probe));
    trayer->stop();
}

TEST(AppShell, TheDefaultChordMovesTheFocusedWindowIntoTheFirstZone)
{
    ASSERT_TRUE(QFile::exists(RunningProgram::bundledExecutable())) << "build the Paneloom target first";
    XSession x;
    ASSERT_TRUE(x.start()) << x.errorString().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(RunningProgram::makeHome(home));
    const QString log = home.filePath(QStringLiteral("paneloom.log"));

    X11HotkeyBackend probe(x.display().toUtf8());
    ASSERT_TRUE(probe.isConnected());
    QString error;
    auto program = RunningProgram::start(x, home, &error);
    ASSERT_TRUE(program) << error.toStdString();
    ASSERT_TRUE(RunningProgram::waitUntil([&] { return !chordIsFree(probe); }, 20s)) << RunningProgram::readFile(log).toStdString();

    // Without a tray the program shows its main window; the xlogo started after it takes the focus.
    auto logo = x.startXlogo();
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    // The program's own window may still be taking the focus as it opens: ask again until the
    // xlogo holds it.
    const QString logoId = QString::number(logo->window);
    ASSERT_TRUE(RunningProgram::waitUntil(
        [&] {
            x.run({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), logoId});
            return x.run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow")}).out.trimmed() == logoId;
        },
        10s))
        << "the xlogo never got the focus";
    // Zone 1 of "Three Columns" on the 1920×1080 screen, no gap and no margin. The first key that
    // XTest sends into a fresh server switches its keyboard device and can be lost on the way
    // to the grab, so a press that moved nothing is sent again.
    const QRect expected(0, 0, 640, 1080);
    bool moved = false;
    for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
        // The program's own windows may still take the focus as they open under load.
        RunningProgram::waitUntil(
            [&] {
                x.run({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), logoId});
                return x.run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow")}).out.trimmed() == logoId;
            },
            5s);
        ASSERT_EQ(x.run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("ctrl+alt+1")}).exitCode, 0);
        moved = RunningProgram::waitUntil([&] { return x.outerFrame(logo->window) == expected; }, 4s);
    }
    EXPECT_TRUE(moved) << "frame: " << (x.outerFrame(logo->window) ? x.outerFrame(logo->window)->x() : -1) << ","
                       << (x.outerFrame(logo->window) ? x.outerFrame(logo->window)->width() : -1) << "\n"
                       << RunningProgram::readFile(log).toStdString();
    program->stop(10s);
}

// Someone holding the library's lock (another copy that hangs, a backup tool with flock) never
// stops the program: it answers Ctrl+Alt+L meanwhile, the layouts cycled reach the file once the
// lock frees, and a change made while it is held again reaches it as the program quits.
TEST(AppShell, AHeldLibraryLockLosesNoCycledLayout)
{
    // The test holds the library's lock past the program's wait on purpose.
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("was not taken"));
    ASSERT_TRUE(QFile::exists(RunningProgram::bundledExecutable())) << "build the Paneloom target first";
    XSession x;
    ASSERT_TRUE(x.start()) << x.errorString().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(RunningProgram::makeHome(home) && RunningProgram::markTourSeen(home));
    X11HotkeyBackend probe(x.display().toUtf8());
    ASSERT_TRUE(probe.isConnected());
    QString error;
    auto program = RunningProgram::start(
        x, home, &error, {QStringLiteral("QT_LOGGING_RULES=com.orvaneapp.paneloom.hotkeys.actions.debug=true")});
    ASSERT_TRUE(program) << error.toStdString();
    const QString library = home.filePath(QStringLiteral(".local/share/Paneloom/library.json"));
    const QString lock = library + QStringLiteral(".lock");
    ASSERT_TRUE(RunningProgram::waitUntil([&] { return !chordIsFree(probe); }, 20s))
        << RunningProgram::log(home).toStdString();

    // The layout cycles on the display of the focused window.
    auto logo = x.startXlogo();
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    const QString logoId = QString::number(logo->window);
    const auto focusLogo = [&] {
        return RunningProgram::waitUntil(
            [&] {
                x.run({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), logoId});
                return x.run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow")}).out.trimmed() == logoId;
            },
            10s);
    };
    ASSERT_TRUE(focusLogo()) << "the xlogo never got the focus";

    std::unique_ptr<ChildProcess> holder;
    const auto holdLock = [&] {
        ChildProcess::Options options;
        options.environment = x.environment();
        holder = ChildProcess::start(
            {QStringLiteral("flock"), lock, QStringLiteral("sleep"), QStringLiteral("600")}, options, &error);
        ASSERT_TRUE(holder) << error.toStdString();
        ASSERT_TRUE(RunningProgram::waitUntil(
            [&] { return FileLock(lock, std::chrono::milliseconds(0)).isBusy(); }, 10s))
            << "flock never took the lock";
    };
    // Presses Ctrl+Alt+L until the program has cycled `times` times in all (the first key sent
    // into a fresh server can be lost on its way).
    const auto cycled = [&] {
        return int(RunningProgram::log(home).count(QStringLiteral("Hotkey cycleLayout firing")));
    };
    const auto cycleTo = [&](int times) {
        while (cycled() < times) {
            const int before = cycled();
            ASSERT_TRUE(focusLogo());
            x.run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("ctrl+alt+l")});
            if (!RunningProgram::waitUntil([&] { return cycled() > before; }, 5s)) {
                ASSERT_LT(before, 1) << "a key after the first went missing\n" << RunningProgram::log(home).toStdString();
            }
        }
    };
    // The layout the file binds to the one display, as the program's next start reads it.
    const auto boundIndex = [&]() -> int {
        const LayoutStore stored(library);
        const QList<DisplayBinding> bindings = stored.bindings();
        if (bindings.size() != 1)
            return -1;
        for (int i = 0; i < stored.layouts().size(); ++i) {
            if (stored.layouts().at(i).id == bindings.first().layoutID)
                return i;
        }
        return -1;
    };

    // The first key into a fresh server can be lost, so one cycle goes before the lock is held;
    // it also writes the file the held period is compared with.
    ASSERT_NO_FATAL_FAILURE(cycleTo(1));
    ASSERT_TRUE(RunningProgram::waitUntil([&] { return boundIndex() == 1; }, 15s))
        << "bound: " << boundIndex() << "\n" << RunningProgram::log(home).toStdString();

    // While the lock is held the program still answers: a second chord is taken while the first
    // one's change has not reached the file yet. A program that waited for the lock inside the
    // save would answer it only after writing. The change is written after a while without the
    // lock too, so a machine too slow to press twice before that gets another try.
    bool answeredWhileWaiting = false;
    for (int attempt = 0; attempt < 3 && !answeredWhileWaiting; ++attempt) {
        ASSERT_NO_FATAL_FAILURE(holdLock());
        const QString before = RunningProgram::readFile(library);
        const int start = cycled();
        ASSERT_NO_FATAL_FAILURE(cycleTo(start + 1));
        ASSERT_NO_FATAL_FAILURE(cycleTo(start + 2));
        answeredWhileWaiting = RunningProgram::readFile(library) == before;
        holder->stop();
        // Every cycle reaches the file once the lock frees; four default layouts cycle round.
        EXPECT_TRUE(RunningProgram::waitUntil([&] { return boundIndex() == cycled() % 4; }, 15s))
            << "bound: " << boundIndex() << ", cycled: " << cycled() << "\n"
            << RunningProgram::log(home).toStdString();
    }
    EXPECT_TRUE(answeredWhileWaiting) << "each chord pressed while the lock was held waited for the save before it\n"
                                      << RunningProgram::log(home).toStdString();

    // A change made while the lock is held reaches the file as the program quits.
    ASSERT_NO_FATAL_FAILURE(holdLock());
    ASSERT_NO_FATAL_FAILURE(cycleTo(cycled() + 1));
    const int expected = cycled() % 4;
    program->stop(30s);
    EXPECT_EQ(boundIndex(), expected) << RunningProgram::log(home).toStdString();
    holder->stop();
}
