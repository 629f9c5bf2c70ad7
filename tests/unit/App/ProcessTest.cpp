#include "App/EntryCheck.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

// The built program itself: how it refuses to run outside its bundle, turns a second start away
// and ends on SIGTERM.
namespace {

QString bundledExecutable()
{
    return QDir::cleanPath(QStringLiteral(QT_TESTCASE_BUILDDIR "/../Paneloom.app/Paneloom"));
}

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
    const Case cases[] = {
        {"bare", true, "com.orvaneapp.paneloom"},
        {"Paneloom.app", false, "(nil)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        QTemporaryDir root;
        const QString folder = root.path() + QLatin1Char('/') + QLatin1String(c.folder);
        ASSERT_TRUE(QDir().mkpath(folder));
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
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            firstErr += first.readAllStandardError();
            return firstErr.contains("initializing package-manager updater");
        },
        30000))
        << firstErr.constData();

    QProcess second;
    second.setProcessEnvironment(programEnvironment(runtime.path()));
    second.start(bundledExecutable(), {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.readAllStandardError().contains("launching")) << "the second start never launches";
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
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0) << firstErr.constData();
    EXPECT_TRUE(firstErr.contains("Received signal 15; quitting"));
}
