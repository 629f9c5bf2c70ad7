#include "Editor/LayoutBundle.h"
#include "Models/LayoutTemplates.h"
#include "support/AccessibleTree.h"
#include "support/DesktopInput.h"
#include "support/MainWindowSession.h"
#include "support/RunningProgram.h"
#include "support/WindowPing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

// The layout editor's export and import panels, typed into as a user types, with what they
// wrote read back from the disk and what the program shows from its accessibility tree.
namespace {

using namespace std::chrono_literals;
using namespace RunningProgram;
using namespace DesktopInput;
using Element = AccessibleTree::Element;

class LayoutFiles : public AccessibleMainWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_TRUE(AccessibleTree::findNamed(pid, QStringLiteral("New layout"), {}, 120s)) << context();
    }

    QString libraryPath() const { return home.filePath(QStringLiteral(".local/share/Paneloom/library.json")); }
    qsizetype storedLayouts() const
    {
        QFile file(libraryPath());
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("layouts")).toArray().size();
    }

    // Opens the panel `title` with `chord`, types `path` into its name field and presses its
    // `button`; returns once the panel is gone.
    void choose(const QString &chord, const QString &title, const QString &path, const QString &button)
    {
        key(x, chord);
        ASSERT_TRUE(waitUntil([&] { return !visibleWindows(x, title).isEmpty(); }, 30s)) << context();
        const auto field = AccessibleTree::find(pid, [](const Element &e) {
            return e.role == QStringLiteral("text") && e.name.startsWith(QStringLiteral("File name"));
        });
        ASSERT_TRUE(field) << context();
        click(x, field->extents.center());
        key(x, QStringLiteral("ctrl+a"));
        run(x, {QStringLiteral("xdotool"), QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                   path});
        ASSERT_TRUE(AccessibleTree::doAction(
            pid, [&](const Element &e) { return e.name == button && e.role == QStringLiteral("push button"); }))
            << context();
        ASSERT_TRUE(waitUntil([&] { return visibleWindows(x, title).isEmpty(); }, 30s)) << context();
    }
};

bool isCharacterDevice(const char *path)
{
    struct stat info
    { };
    return ::lstat(path, &info) == 0 && S_ISCHR(info.st_mode);
}

} // namespace

// A device or a new name among the devices, typed into the export panel, is refused with the
// export's alert: no ".json" is added to make a file beside the device, nothing is written in
// /dev (the tests run as root, who could), and the device stays a device.
TEST_F(LayoutFiles, ExportingToADeviceOrASystemFolderIsRefusedWithTheAlert)
{
    const QStringList devBefore = QDir(QStringLiteral("/dev")).entryList(QDir::AllEntries | QDir::System);
    for (const QString &typed : {QStringLiteral("/dev/null"), QStringLiteral("/dev/paneloom-export")}) {
        SCOPED_TRACE(typed.toStdString());
        ASSERT_NO_FATAL_FAILURE(
            choose(QStringLiteral("ctrl+shift+e"), QStringLiteral("Export Layouts"), typed, QStringLiteral("Save")));
        const auto alert = AccessibleTree::find(
            pid, [](const Element &e) { return e.name.startsWith(QStringLiteral("Export failed: ")); }, 30s);
        ASSERT_TRUE(alert) << context();
        EXPECT_TRUE(alert->name.contains(QStringLiteral("/dev"))) << alert->name.toStdString();
        ASSERT_TRUE(AccessibleTree::doAction(pid, [](const Element &e) {
            return e.name == QStringLiteral("OK") && e.role == QStringLiteral("push button");
        })) << context();
        EXPECT_TRUE(waitUntil(
            [&] { return !AccessibleTree::findNamed(pid, alert->name, {}, 200ms); }, 30s))
            << context();
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/dev/null.json")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/dev/paneloom-export")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/dev/paneloom-export.json")));
    EXPECT_TRUE(isCharacterDevice("/dev/null"));
    QStringList added = QDir(QStringLiteral("/dev")).entryList(QDir::AllEntries | QDir::System);
    added.removeIf([&](const QString &name) { return devBefore.contains(name); });
    EXPECT_TRUE(added.filter(QStringLiteral(".json")).isEmpty()) << added.join(u' ').toStdString();
}

// A large file imported through the panel is read and checked while the window goes on
// answering: a ping sent once the panel closed is answered before the layouts arrive, and
// then they do arrive, all of them. The library, large now, is saved the same way: Undo takes the
// import back at once (a small library), and after Redo a ping is answered before the file holds
// the layouts again.
TEST_F(LayoutFiles, AnImportOfALargeFileAndItsRedoLeaveTheWindowAnswering)
{
    constexpr int count = 3000;
    LayoutBundle bundle;
    for (int i = 0; i < count; ++i) {
        QList<Zone> zones = LayoutTemplates::columns(4);
        zones += LayoutTemplates::rows(4);
        zones += LayoutTemplates::columns(4);
        bundle.layouts.append(Layout{QUuid::createUuid(), QStringLiteral("Imported %1").arg(i % 50), zones, false});
    }
    const QString file = home.filePath(QStringLiteral("many-layouts.json"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_GT(out.write(bundle.encoded().value()), 0);
    }
    const qsizetype before = storedLayouts();
    ASSERT_GT(before, 0);

    ASSERT_NO_FATAL_FAILURE(
        choose(QStringLiteral("ctrl+shift+i"), QStringLiteral("Import Layouts"), file, QStringLiteral("Open")));
    WindowPing ping(x.display());
    ASSERT_TRUE(ping.isConnected());
    const auto answered = ping.once(window, 300s);
    const qsizetype whenAnswered = storedLayouts();
    ASSERT_TRUE(answered) << "the window stopped answering\n" << log(home).right(3000).toStdString();
    EXPECT_EQ(whenAnswered, before) << "the window answered only once the import was done";
    ASSERT_TRUE(waitUntil([&] { return storedLayouts() == before + count; }, 300s))
        << storedLayouts() << "\n" << log(home).right(3000).toStdString();

    const auto press = [&](const QString &name) {
        const auto button = AccessibleTree::find(
            pid, [&](const Element &e) { return e.role == QStringLiteral("push button") && e.name == name; }, 30s);
        if (button)
            click(x, button->extents.center());
        return button.has_value();
    };
    ASSERT_TRUE(press(QStringLiteral("Undo"))) << context();
    ASSERT_TRUE(waitUntil([&] { return storedLayouts() == before; }, 60s)) << storedLayouts();
    ASSERT_TRUE(press(QStringLiteral("Redo"))) << context();
    // The first ping may be answered before the click reaches the button (the window system
    // answers pings as it reads them, and hands the click on after); the second is sent after.
    ASSERT_TRUE(ping.once(window, 300s)) << "the window stopped answering";
    const auto redoAnswered = ping.once(window, 300s);
    const qsizetype whenRedoAnswered = storedLayouts();
    ASSERT_TRUE(redoAnswered) << "the window stopped answering\n" << log(home).right(3000).toStdString();
    EXPECT_EQ(whenRedoAnswered, before) << "the window answered only once the library was saved";
    EXPECT_TRUE(waitUntil([&] { return storedLayouts() == before + count; }, 300s))
        << storedLayouts() << "\n" << log(home).right(3000).toStdString();
}
