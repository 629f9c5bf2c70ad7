#include "Settings/DSPickerAccessible.h"
#include "support/TestMessages.h"
#include "support/UiCheck.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

// Every test program runs with its own HOME and XDG folders, so no test reads or writes the
// files of the user who runs it.
int main(int argc, char **argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/paneloom-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toLocal8Bit();
    setenv("HOME", root.constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_STATE_HOME", (root + "/state").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        // Qt warns on every start without one, and the single-instance socket lives there.
        QDir(home.path()).mkdir(QStringLiteral("runtime"));
        QFile::setPermissions(
            home.path() + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // A warning or critical nobody declared fails the test it comes in.
    TestMessages::install();
    QApplication app(argc, argv);
    UiCheck::pinFont();
    // Pickers read in the accessibility tree as the program has them, from the first query on.
    DSPickerAccessible::installFactory();
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    return status != 0 || TestMessages::unexpectedOutsideTests() ? 1 : 0;
}
