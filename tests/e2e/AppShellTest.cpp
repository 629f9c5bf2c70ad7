#include "Platform/GlobalHotkeyBackend.h"
#include "Persistence/FileLock.h"
#include "Persistence/LayoutStore.h"
#include "Platform/X11/X11HotkeyBackend.h"
#include "support/ChildProcess.h"
#include "support/RunningProgram.h"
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

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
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

    ChildProcess::Options po;
    po.environment = RunningProgram::environment(x, home);
    po.logFile = log;
    QString error;
    auto program = ChildProcess::start({RunningProgram::bundledExecutable()}, po, &error);
    ASSERT_TRUE(program) << error.toStdString();

    // An empty home gets the seeded library.
    const QString library = home.filePath(QStringLiteral(".local/share/Paneloom/library.json"));
    ASSERT_TRUE(RunningProgram::waitUntil([&] { return QFile::exists(library); }, 20s)) << readFile(log).toStdString();
    EXPECT_TRUE(readFile(library).contains(QStringLiteral("\"layouts\"")));
    ASSERT_TRUE(RunningProgram::waitUntil(
        [&] { return readFile(log).contains(QStringLiteral("initializing package-manager updater")); }, 20s))
        << readFile(log).toStdString();

    // No window manager: nothing is trusted, no chord is taken.
    EXPECT_TRUE(chordIsFree(probe));

    // Once the window manager runs, the trust poll starts the hot keys. The probe holds the chord
    // for a moment each time it looks, so it looks only once the program has grabbed: the main
    // window takes the welcome window's place after the grabs, in the same turn of its event loop.
    ASSERT_TRUE(x.startWindowManager()) << x.errorString().toStdString();
    ASSERT_TRUE(RunningProgram::waitUntil(
        [&] { return readFile(log).contains(QStringLiteral("Accessibility trust changed: trusted=true")); }, 15s))
        << readFile(log).toStdString();
    ASSERT_TRUE(RunningProgram::waitUntil(
        [&] { return !RunningProgram::visibleWindows(x, QStringLiteral("Paneloom")).isEmpty(); }, 15s))
        << readFile(log).toStdString();
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return !chordIsFree(probe); }, 15s)) << readFile(log).toStdString();

    // A second start asks the first to show its window and ends; the first runs on.
    {
        auto second = ChildProcess::start({RunningProgram::bundledExecutable()}, po, &error);
        ASSERT_TRUE(second) << error.toStdString();
        int status = -1;
        ASSERT_TRUE(second->waitForExit(20s, &status));
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(program->isRunning());
        EXPECT_TRUE(RunningProgram::waitUntil(
            [&] { return readFile(log).contains(QStringLiteral("Another start asked to show the main window")); },
            10s));
    }

    // A tray that appears after the program: its item is embedded into it.
    ChildProcess::Options trayOptions;
    trayOptions.environment = x.environment();
    trayOptions.logFile = home.filePath(QStringLiteral("trayer.log"));
    auto trayer = ChildProcess::start(
        {QStringLiteral("trayer"), QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
            QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
            QStringLiteral("120"), QStringLiteral("--height"), QStringLiteral("24")},
        trayOptions, &error);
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
    EXPECT_TRUE(readFile(log).contains(QStringLiteral("Received signal 15; quitting"))) << readFile(log).toStdString();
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
    ChildProcess::Options po;
    po.environment = RunningProgram::environment(x, home);
    po.logFile = log;
    QString error;
    auto program = ChildProcess::start({RunningProgram::bundledExecutable()}, po, &error);
    ASSERT_TRUE(program) << error.toStdString();
    ASSERT_TRUE(RunningProgram::waitUntil([&] { return !chordIsFree(probe); }, 20s)) << readFile(log).toStdString();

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
                       << readFile(log).toStdString();
    program->stop(10s);
}

// Someone holding the library's lock (another copy that hangs, a backup tool with flock) never
// stops the program: layouts cycled with Ctrl+Alt+L meanwhile reach the file once the lock frees,
// and a change made while it is held again reaches it as the program quits.
TEST(AppShell, AHeldLibraryLockLosesNoCycledLayout)
{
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

    ASSERT_NO_FATAL_FAILURE(holdLock());
    ASSERT_NO_FATAL_FAILURE(cycleTo(3));
    holder->stop();
    // Three steps on from the first of the four default layouts.
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return boundIndex() == 3; }, 15s))
        << "bound: " << boundIndex() << "\n" << RunningProgram::log(home).toStdString();

    ASSERT_NO_FATAL_FAILURE(holdLock());
    ASSERT_NO_FATAL_FAILURE(cycleTo(4));
    program->stop(30s);
    EXPECT_EQ(boundIndex(), 0) << RunningProgram::log(home).toStdString();
    holder->stop();
}
