#include "Platform/GlobalHotkeyBackend.h"
#include "Platform/X11/X11HotkeyBackend.h"
#include "support/ChildProcess.h"
#include "support/FirstStartProgram.h"
#include "support/RunningProgram.h"
#include "support/XSession.h"

#include <QDir>
#include <QFile>
#include <QMargins>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>

using namespace std::chrono_literals;

// The README's private session (scripts/run): the window manager it starts and what that passes
// on, and the starts on a display that cannot be used.
namespace {

constexpr std::uint32_t controlOption = 0x1000 | 0x0800;

using RunningProgram::bundledExecutable;
using RunningProgram::readFile;
using RunningProgram::waitUntil;

QString sourceFile(const char *relative)
{
    return QStringLiteral(PANELOOM_SOURCE_DIR "/") + QLatin1String(relative);
}

// The number of a display no server on this machine listens on.
int displayWithoutServer()
{
    int unused = 305;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
        ++unused;
    return unused;
}

// The README's private session: an X server of its own, and openbox with the configuration file
// that scripts/run gives it, logging into the home folder.
struct ReadmeSession
{
    XSession x;
    QTemporaryDir home;
    QString wmLog = home.filePath(QStringLiteral("openbox.log"));
    std::unique_ptr<ChildProcess> openbox;

    // Returns once openbox manages the screen; fails the running test where it does not.
    void start()
    {
        ASSERT_TRUE(x.start({.windowManager = false})) << x.errorString().toStdString();
        ChildProcess::Options wm;
        wm.environment = x.environment();
        wm.logFile = wmLog;
        QString error;
        openbox = ChildProcess::start({QStringLiteral("openbox"), QStringLiteral("--sm-disable"),
                                          QStringLiteral("--config-file"), sourceFile("scripts/openbox-rc.xml")},
            wm, &error);
        ASSERT_TRUE(openbox) << error.toStdString();
        // openbox names its check window first thing and handles the windows that clients map
        // only once its start is over, when it publishes its work area: a client mapped before
        // that waits unseen, for long on a busy machine.
        ASSERT_TRUE(waitUntil(
            [&] {
                return x.isWindowManagerRunning()
                    && x.run({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")})
                           .out.contains(QLatin1Char('='));
            },
            30s))
            << readFile(wmLog).toStdString();
    }
};

} // namespace

TEST(FirstStart, TheReadmesPrivateSessionLeavesTheDefaultChordsFreeAndAnUnreachableDisplayIsAnError)
{
    ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";

    // A display that is set but has no server is reported before anything is built.
    const int unused = displayWithoutServer();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(unused));
    run.setProcessEnvironment(env);
    run.start(QStringLiteral("bash"), {sourceFile("scripts/run")});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_TRUE(
        run.readAllStandardError().contains(QStringLiteral("cannot reach the X display :%1").arg(unused).toUtf8()));

    // The window manager of that session, with the repository's configuration for it.
    ReadmeSession session;
    ASSERT_NO_FATAL_FAILURE(session.start());
    const XSession &x = session.x;

    FirstStartProgram program(x, session.home);
    ASSERT_TRUE(program.process) << program.error.toStdString();
    ASSERT_TRUE(program.waitUntilLaunched()) << readFile(program.log).toStdString();
    X11HotkeyBackend probe(x.display().toUtf8());
    ASSERT_TRUE(probe.isConnected());
    // Control+Option with the arrows: what the distribution's configuration takes for desktops.
    for (std::uint32_t arrow : {123u, 124u, 125u, 126u}) {
        EXPECT_TRUE(waitUntil(
            [&] {
                const int status = probe.registerHotkey(1, arrow, controlOption);
                if (status == GlobalHotkeyBackend::noError)
                    probe.unregisterHotkey(1);
                return status != GlobalHotkeyBackend::noError;
            },
            15s))
            << "key " << arrow << " is not the program's\n"
            << readFile(program.log).toStdString();
    }
    EXPECT_FALSE(readFile(program.log).contains(QStringLiteral("Failed to register")))
        << readFile(program.log).toStdString();
    program.process->stop(10s);
    session.openbox->stop();
}

TEST(FirstStart, TheReadmesPrivateSessionPassesClicksOnAndMovesWindowsByTheirTitleBars)
{
    // The configuration file below is the one the script starts openbox with.
    EXPECT_TRUE(readFile(sourceFile("scripts/run"))
                    .contains(QStringLiteral("openbox --config-file \"$PWD/scripts/openbox-rc.xml\"")));

    ReadmeSession session;
    ASSERT_NO_FATAL_FAILURE(session.start());
    const XSession &x = session.x;
    const QString &wmLog = session.wmLog;

    // xev writes down every event its window receives.
    ChildProcess::Options clientOptions;
    clientOptions.environment = x.environment();
    clientOptions.logFile = session.home.filePath(QStringLiteral("xev.log"));
    QString error;
    std::unique_ptr<ChildProcess> xev;
    std::optional<std::uint32_t> window;
    // On a starved machine openbox can still lose a map request made just as its start ends: the
    // client runs, its window stays unmapped and out of the client list for good, and the client
    // never asks again. Such a client, like one that could not start or ended, is replaced by a
    // new one; a wait that gives up prints the windows there and xev's state and output.
    for (int attempt = 0; attempt < 3 && !window; ++attempt) {
        if (xev) {
            std::cerr << "xev's window did not show (xev " << xev->state().toStdString()
                      << "); starting another xev\n";
            xev->stop();
        }
        xev = ChildProcess::start({QStringLiteral("xev"), QStringLiteral("-name"), QStringLiteral("pl-session-xev"),
                                      QStringLiteral("-geometry"), QStringLiteral("300x200+400+300")},
            clientOptions, &error);
        ASSERT_TRUE(xev) << error.toStdString();
        window = x.findWindowTitled(QStringLiteral("pl-session-xev"), 20s);
    }
    ASSERT_TRUE(window) << "xev " << xev->state().toStdString() << "\n"
                        << readFile(clientOptions.logFile).toStdString() << readFile(wmLog).toStdString();
    std::optional<QMargins> extents;
    ASSERT_TRUE(waitUntil([&] { return bool(extents = x.frameExtents(*window)) && extents->top() > 0; }, 10s))
        << "openbox does not frame the window\n"
        << readFile(wmLog).toStdString();

    const auto xdotool = [&](const QStringList &arguments) {
        ASSERT_EQ(x.run(QStringList{QStringLiteral("xdotool")} + arguments).exitCode, 0);
        QThread::msleep(30);
    };
    const std::optional<QRect> client = x.clientGeometry(*window);
    ASSERT_TRUE(client);
    xdotool(
        {QStringLiteral("mousemove"), QString::number(client->center().x()), QString::number(client->center().y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(
        waitUntil([&] { return readFile(clientOptions.logFile).contains(QStringLiteral("ButtonPress event")); }, 10s))
        << "the click did not reach the window\n"
        << readFile(wmLog).toStdString();

    // A plain drag, and drags begun with the snap key, the span key and both held.
    const struct
    {
        const char *keys;
        QPoint by;
    } drags[] = {{nullptr, {120, 80}}, {"shift", {-90, 60}}, {"ctrl", {70, -50}}, {"shift+ctrl", {-60, -40}}};
    for (const auto &drag : drags) {
        SCOPED_TRACE(drag.keys ? drag.keys : "no key");
        const std::optional<QRect> before = x.outerFrame(*window);
        ASSERT_TRUE(before);
        const QPoint grip(before->x() + std::min(120, before->width() / 2), before->y() + extents->top() / 2);
        xdotool({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y())});
        if (drag.keys)
            xdotool({QStringLiteral("keydown"), QLatin1String(drag.keys)});
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        // In steps, as a hand moves.
        for (int step = 1; step <= 6; ++step) {
            const QPoint at = grip + drag.by * step / 6;
            xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        }
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        if (drag.keys)
            xdotool({QStringLiteral("keyup"), QLatin1String(drag.keys)});
        EXPECT_TRUE(waitUntil([&] { return x.outerFrame(*window) == before->translated(drag.by); }, 10s))
            << "the title-bar drag did not move the window\n"
            << readFile(wmLog).toStdString();
    }
    xev->stop();
    session.openbox->stop();
}

// The program started directly (as the login item starts it) on a display it cannot use: one
// line says why, it ends with status 1 and leaves no lock behind for the next start.
TEST(FirstStart, ADisplayThatCannotBeUsedEndsTheStartWithOneLineAndNoLockLeftBehind)
{
    ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";
    const int unused = displayWithoutServer();
    struct Case
    {
        const char *name;
        std::optional<QString> display; // nothing: unset
        QString said;
    };
    const QList<Case> cases{
        {"unset", std::nullopt, QStringLiteral("no X display is set")},
        {"empty", QString(), QStringLiteral("no X display is set")},
        {"malformed", QStringLiteral("not a display"), QStringLiteral("\"not a display\" is not valid")},
        {"unreachable", QStringLiteral(":%1").arg(unused),
            QStringLiteral("cannot connect to the X display \":%1\"").arg(unused)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString run = home.filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(run));
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("DISPLAY"));
        if (c.display)
            env.insert(QStringLiteral("DISPLAY"), *c.display);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(bundledExecutable(), {});
        ASSERT_TRUE(program.waitForFinished(30000));
        const QString said = QString::fromLocal8Bit(program.readAllStandardError()).trimmed();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        // One line says why (beside the program's own log lines), and the toolkit never got to say more.
        EXPECT_EQ(said.count(QStringLiteral("Paneloom cannot start")), 1) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("xcb"))) << said.toStdString();
        EXPECT_EQ(
            QDir(run).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList())
            << "left in the runtime folder";
    }
}
