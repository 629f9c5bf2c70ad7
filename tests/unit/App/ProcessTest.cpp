/*
 * Starts the built executable as a child process and judges it by exit status, output and error
 * log. Each test gives its children a temporary runtime folder, and starts meant to find each
 * other share that folder. Launching is over when the updater's log line appears, so tests wait
 * for that line before they start a second copy or send a signal. Error output is drained while
 * waiting and gathered in one buffer, because a line already read cannot be read again.
 */
#include "App/EntryCheck.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

// The built program itself: how it refuses to run outside its bundle, turns a second start away
// and ends on SIGTERM.
namespace {

QString bundledExecutable()
{
    // The build folder is joined to the rest when compiling, and cleanPath then resolves the "..":
    // /b/tests/../Paneloom.app/Paneloom becomes /b/Paneloom.app/Paneloom.
    return QDir::cleanPath(QStringLiteral(QT_TESTCASE_BUILDDIR "/../Paneloom.app/Paneloom"));
}

// Takes the tester's environment but cuts the ties to the running desktop: no display, no session
// bus address, and a private runtime folder, so that a copy already in use is neither found nor
// woken.
QProcessEnvironment programEnvironment(const QString &runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

} // namespace

TEST(Process, OutsideItsBundleTheProgramExplainsAndExitsWithStatusOne)
{
    ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";
    struct Case
    {
        const char *folder;
        bool desktopEntry;
        const char *identifier;
    };
    // Each case breaks one condition of the bundle check: the first has the desktop entry but the
    // wrong folder name, the second the right name but no entry, hence no identifier.
    const Case cases[] = {
        {"bare", true, "com.orvaneapp.paneloom"},
        {"Paneloom.app", false, "(nil)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        QTemporaryDir root;
        const QString folder = root.path() + QLatin1Char('/') + QLatin1String(c.folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        // QFile::copy carries the permissions over, so the copy can be executed.
        ASSERT_TRUE(QFile::copy(bundledExecutable(), folder + QStringLiteral("/Paneloom")));
        if (c.desktopEntry) {
            ASSERT_TRUE(QFile::copy(
                QFileInfo(bundledExecutable()).absolutePath() + QStringLiteral("/com.orvaneapp.paneloom.desktop"),
                folder + QStringLiteral("/com.orvaneapp.paneloom.desktop")));
        }
        QProcess program;
        program.setProcessEnvironment(programEnvironment(root.path()));
        program.start(folder + QStringLiteral("/Paneloom"), {});
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        const QByteArray err = program.readAllStandardError();
        const qsizetype text = err.indexOf(EntryCheck::errorText());
        const qsizetype fault = err.indexOf("exiting: unbundled binary, bundleIdentifier=" + QByteArray(c.identifier)
            + ", bundlePath=" + folder.toUtf8());
        EXPECT_GE(text, 0) << err.constData();
        // A search that finds nothing gives -1. With the text at 0 or later, this line requires
        // both that the fault is present and that it comes second.
        EXPECT_GT(fault, text) << "the text comes before the fault entry";
        EXPECT_FALSE(err.contains("launching"));
    }
}

TEST(Process, ASecondStartWakesTheFirstAndExitsWhileSigtermEndsTheFirstCleanly)
{
    ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";
    QTemporaryDir runtime;
    QProcess first;
    first.setProcessEnvironment(programEnvironment(runtime.path()));
    first.start(bundledExecutable(), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    QByteArray firstErr;
    // The second start has to meet a first one that is fully up, so the test waits for the last
    // launch message it knows.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Appended and not replaced: the line may arrive in pieces, and a later check reads
            // the same buffer.
            firstErr += first.readAllStandardError();
            return firstErr.contains("initializing package-manager updater");
        },
        30000))
        << firstErr.constData();

    QProcess second;
    // The same runtime folder as the first, which lets the second start find it.
    second.setProcessEnvironment(programEnvironment(runtime.path()));
    second.start(bundledExecutable(), {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.readAllStandardError().contains("launching")) << "the second start never launches";
    EXPECT_EQ(second.readAllStandardOutput(), QByteArray("Paneloom is already running; showing its window.\n"));
    // The second process ending is not enough; the first must also report that it received the
    // request.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            firstErr += first.readAllStandardError();
            return firstErr.contains("Another start asked to show the main window");
        },
        10000))
        << firstErr.constData();

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    firstErr += first.readAllStandardError();
    // A process that SIGTERM kills outright would count as crashed. A normal exit with status zero
    // shows that the signal, number 15, led to an ordinary quit.
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0) << firstErr.constData();
    EXPECT_TRUE(firstErr.contains("Received signal 15; quitting"));
}

namespace {

// A started copy of the program that has finished launching; stopped by its pid at the end.
struct RunningCopy
{
    explicit RunningCopy(const QProcessEnvironment &env)
    {
        process.setProcessEnvironment(env);
        process.start(bundledExecutable(), {});
    }
    ~RunningCopy()
    {
        // The state is checked first because the pid of a process that has ended reads as 0, and
        // kill() with 0 would signal the test's own process group.
        if (process.state() != QProcess::NotRunning) {
            ::kill(pid_t(process.processId()), SIGTERM);
            process.waitForFinished(30000);
        }
    }
    bool waitUntilLaunched()
    {
        // The wait also ends when the process does, so a failed start does not use up the thirty
        // seconds. The state is asked once more afterwards, because an early end satisfies the
        // wait but is no launch.
        return QTest::qWaitFor(
                   [&] {
                       err += process.readAllStandardError();
                       return err.contains("initializing package-manager updater")
                           || process.state() == QProcess::NotRunning;
                   },
                   30000)
            && process.state() == QProcess::Running;
    }
    QProcess process;
    QByteArray err;
};

} // namespace

TEST(Process, HelpAndVersionPrintAndExitWithoutStarting)
{
    ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";
    QTemporaryDir runtime;
    struct Case
    {
        const char *argument;
        const char *printed;
    };
    // The first case looks for "--version" in the help, which has to list that option. The last
    // one matches only the start of the version, so any release below 1 passes.
    for (const Case &c : {Case{"--help", "--version"}, Case{"-h", "Usage:"}, Case{"--version", "Paneloom 0."}}) {
        SCOPED_TRACE(c.argument);
        QProcess program;
        program.setProcessEnvironment(programEnvironment(runtime.path()));
        program.start(bundledExecutable(), {QString::fromLatin1(c.argument)});
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(program.readAllStandardOutput().contains(c.printed));
        EXPECT_FALSE(program.readAllStandardError().contains("launching"));
    }
}

TEST(Process, OneCopyRunsPerDisplayAlsoWithoutARuntimeFolder)
{
    ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";
    struct Case
    {
        const char *name;
        bool runtimeFolder;
    };
    for (const Case &c : {Case{"XDG_RUNTIME_DIR", true}, Case{"no XDG_RUNTIME_DIR", false}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir runtime;
        QTemporaryDir temp;
        QProcessEnvironment env = programEnvironment(runtime.path());
        // The variable is removed, not emptied, and the temporary folder is redirected so that the
        // fallback folder lands where the test can inspect it and is deleted afterwards.
        if (!c.runtimeFolder) {
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            env.insert(QStringLiteral("TMPDIR"), temp.path());
        }
        // Offscreen, the display names only the copy; two names are two displays.
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":71"));
        // Declared after the two temporary folders and so destroyed before them: the copies are
        // stopped while their folders still exist.
        RunningCopy first(env);
        ASSERT_TRUE(first.waitUntilLaunched()) << first.err.constData();
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":72"));
        RunningCopy other(env);
        // Both copies run at once with the same runtime folder, so the display alone has to keep
        // them apart.
        EXPECT_TRUE(other.waitUntilLaunched()) << other.err.constData();

        // The same display, written with its screen: handed over.
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":71.0"));
        QProcess again;
        again.setProcessEnvironment(env);
        again.start(bundledExecutable(), {});
        ASSERT_TRUE(again.waitForFinished(30000));
        EXPECT_EQ(again.exitCode(), 0);
        EXPECT_TRUE(again.readAllStandardOutput().contains("already running"));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Adds to the copy's own buffer, which already holds what was read while waiting
                // for the launch.
                first.err += first.process.readAllStandardError();
                return first.err.contains("Another start asked to show the main window");
            },
            10000));
        if (!c.runtimeFolder) {
            // The fallback folder is this user's alone.
            const QFileInfo folder(temp.path() + QStringLiteral("/paneloom-runtime-%1").arg(::getuid()));
            EXPECT_TRUE(folder.isDir());
            // The mask keeps the bits of group and others, and none may remain: mode 0700 leaves
            // nothing, while 0750 would leave read and execute for the group.
            EXPECT_EQ(folder.permissions()
                    & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther | QFile::WriteGroup
                        | QFile::WriteOther),
                QFile::Permissions());
        }
    }
}
