/*
 * Checks the autostart entry behind the login item: how a program path becomes an Exec value, when
 * the entry is written, kept or removed, and what is logged when it cannot be written. Most tests
 * call setEnabled() and then look at the file on disk. That one file at entryPath() is shared by
 * the tests, so the fixture removes it before and after each of them.
 */
#include "Settings/LoginItem.h"
#include "support/LogCursor.h"
#include "support/TestFiles.h"
#include "support/TestMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class LoginItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed path lets the tests compare Exec lines with literal text, wherever the test
        // program itself lies.
        LoginItem::setExecutablePathForTesting(QStringLiteral("/opt/Paneloom.app/paneloom"));
        QFile::remove(LoginItem::entryPath());
    }
    void TearDown() override
    {
        QFile::remove(LoginItem::entryPath());
        LoginItem::setExecutablePathForTesting(QString());
    }
};

} // namespace

// A plain path stays bare, while a space, quote or other reserved character puts the whole path in
// quotes. A percent sign is doubled in both forms, because a single one starts a field code in
// Exec.
TEST_F(LoginItemTest, ExecRunsThePathAsOneArgument)
{
    struct Case
    {
        const char *path;
        const char *exec;
    };
    // In the raw strings a backslash counts as typed: $ becomes \$ by quoting and \\$ by the
    // string escape. The newline case has a real line break in the path and the two characters \n
    // in the value, which keeps the value on one line.
    const Case cases[] = {
        {"/opt/Paneloom.app/paneloom", "/opt/Paneloom.app/paneloom"},
        {"/home/a b/Paneloom.app/paneloom", R"("/home/a b/Paneloom.app/paneloom")"},
        {"/srv/100%/paneloom", "/srv/100%%/paneloom"},
        {"/srv/it's/paneloom", R"("/srv/it's/paneloom")"},
        // Inside quotes ", `, $ and \ take a backslash; the string escape then doubles every
        // backslash, so a literal backslash ends up as four.
        {R"(/srv/$HOME/`x`/"q"/paneloom)", R"("/srv/\\$HOME/\\`x\\`/\\"q\\"/paneloom")"},
        {R"(/srv/back\slash/paneloom)", R"("/srv/back\\\\slash/paneloom")"},
        {"/srv/a\nb;rm -rf ~/paneloom", R"("/srv/a\nb;rm -rf ~/paneloom")"},
        {"/srv/50% off/paneloom", R"("/srv/50%% off/paneloom")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(LoginItem::execValue(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec));
    }
}

TEST_F(LoginItemTest, EntryIsWrittenAndRemovedOnlyWhenTheStateDiffers)
{
    const QString path = LoginItem::entryPath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/autostart/com.orvaneapp.paneloom.desktop")));
    // XDG_CONFIG_HOME decides where these tests write and delete.
    EXPECT_TRUE(path.startsWith(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))));

    LoginItem::setEnabled(false); // nothing registered: nothing to do
    EXPECT_FALSE(QFile::exists(path));

    LoginItem::setEnabled(true);
    const QByteArray written = TestFiles::read(path);
    EXPECT_TRUE(written.startsWith("[Desktop Entry]\n"));
    // The newlines on both sides make this match a whole line, not a part of a longer one.
    EXPECT_TRUE(written.contains("\nType=Application\n"));
    EXPECT_TRUE(written.contains("\nExec=/opt/Paneloom.app/paneloom\n"));

    // Already registered: the entry is left exactly as it is.
    TestFiles::write(path, written + "# kept\n");
    LoginItem::setEnabled(true);
    // A rewrite would lose the added line, so finding it shows that the file was left alone.
    EXPECT_TRUE(TestFiles::read(path).endsWith("# kept\n"));

    LoginItem::setEnabled(false);
    EXPECT_FALSE(QFile::exists(path));
}

// Enabling must replace all four entries with one that runs the current path. Disabling leaves an
// entry that is already switched off, and removes one that names another path or has its Exec
// outside the main group.
TEST_F(LoginItemTest, EntriesTheUserSwitchedOffOrThatRunAnotherPath)
{
    struct Case
    {
        const char *name;
        QByteArray entry;
        bool existsAfterDisable;
    };
    const Case cases[] = {
        {"switched off with Hidden",
            "[Desktop Entry]\nType=Application\nExec=/opt/Paneloom.app/paneloom\nHidden=true\n", true},
        {"switched off in GNOME", "[Desktop Entry]\nExec=/opt/Paneloom.app/paneloom\nX-GNOME-Autostart-enabled=false\n",
            true},
        {"older location", "[Desktop Entry]\nType=Application\nExec=/old/place/paneloom\n", false},
        {"Exec in another group", "[Desktop Action x]\nExec=/opt/Paneloom.app/paneloom\n", false},
    };
    const QString path = LoginItem::entryPath();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestFiles::write(path, c.entry);
        LoginItem::setEnabled(true);
        const QByteArray enabled = TestFiles::read(path);
        EXPECT_TRUE(enabled.contains("\nExec=/opt/Paneloom.app/paneloom\n"));
        EXPECT_FALSE(enabled.contains("Hidden=true"));
        EXPECT_FALSE(enabled.contains("Autostart-enabled=false"));

        // Written again because enabling has replaced the case's entry.
        TestFiles::write(path, c.entry);
        LoginItem::setEnabled(false);
        EXPECT_EQ(QFile::exists(path), c.existsAfterDisable);
        if (c.existsAfterDisable) {
            // Byte for byte, so the user's own switch-off survives.
            EXPECT_EQ(TestFiles::read(path), c.entry);
        }
        QFile::remove(path);
    }
}

TEST_F(LoginItemTest, AFailedRegistrationIsLogged)
{
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Failed to set login item to true: cannot create the folder"));
    // The autostart folder is a file, so nothing can be written below it.
    const QString folder = QFileInfo(LoginItem::entryPath()).absolutePath();
    // The folder may exist from an earlier test, and a file cannot be created under a name that a
    // folder holds.
    QDir(folder).removeRecursively();
    TestFiles::write(folder, "not a folder");
    const LogCursor log;

    LoginItem::setEnabled(true);

    const QStringList errors = log.messages(QStringLiteral("app"), Log::Level::Error);
    EXPECT_TRUE(std::ranges::any_of(errors, [](const QString &message) {
        return message.startsWith(QStringLiteral("Failed to set login item to true: "));
    })) << errors.join(u'\n').toStdString();
    // Left in place, this file would make later registrations fail as well.
    QFile::remove(folder);
}
