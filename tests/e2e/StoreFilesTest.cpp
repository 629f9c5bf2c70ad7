#include "support/AccessibleSession.h"
#include "support/AccessibleTree.h"
#include "support/DesktopInput.h"
#include "support/MainWindowSession.h"
#include "support/RunningProgram.h"
#include "support/TestMessages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

// The store files of the real program as the user has them: what it keeps of a file it cannot
// use whole, a scenes file far larger than usual, and a save that cannot reach the disk. Files
// are read back from the disk, what the program shows from its accessibility tree.
namespace {

using namespace std::chrono_literals;
using namespace RunningProgram;
using namespace DesktopInput;
using Element = AccessibleTree::Element;

QString dataFile(const QTemporaryDir &home, const QString &name)
{
    return home.filePath(QStringLiteral(".local/share/Paneloom/") + name);
}

QString settingsFile(const QTemporaryDir &home)
{
    return home.filePath(QStringLiteral(".config/Paneloom/com.orvaneapp.paneloom.json"));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The copies kept beside `path`.
QStringList keptCopies(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().entryList({info.fileName() + QStringLiteral(".unreadable-*")}, QDir::Files);
}

QJsonArray storedScenes(const QTemporaryDir &home)
{
    return QJsonDocument::fromJson(fileBytes(dataFile(home, QStringLiteral("sessions.json"))))
        .object()
        .value(QStringLiteral("sessions"))
        .toArray();
}

bool holdsScene(const QJsonArray &scenes, const QString &name)
{
    return std::any_of(scenes.begin(), scenes.end(),
        [&](const QJsonValue &scene) { return scene[QStringLiteral("name")].toString() == name; });
}

// The program with its main window open on the Scenes page of the settings.
class StoredScenes : public AccessibleMainWindowTest
{
protected:
    // `wait`: how long the program may be busy with what the home holds.
    void openScenesPage(
        const std::function<void(const QTemporaryDir &)> &seed, std::chrono::milliseconds wait = 30s)
    {
        ASSERT_NO_FATAL_FAILURE(open(seed));
        ASSERT_TRUE(AccessibleTree::doAction(pid, radio(QStringLiteral("Settings")), {}, wait)) << context();
        ASSERT_TRUE(AccessibleTree::doAction(pid, radio(QStringLiteral("Scenes")), {}, wait)) << context();
        ASSERT_TRUE(
            AccessibleTree::findNamed(pid, QString::fromUtf8("Save Scene…"), QStringLiteral("push button"), wait))
            << context();
    }

    // Save Scene… and the sheet's Save, with the name typed into its field.
    void saveScene(const QString &name, std::chrono::milliseconds wait = 30s)
    {
        ASSERT_TRUE(AccessibleTree::doAction(
            pid,
            [](const Element &e) {
                return e.name == QString::fromUtf8("Save Scene…") && e.role == QStringLiteral("push button");
            },
            {}, wait))
            << context();
        const auto field = AccessibleTree::find(
            pid,
            [](const Element &e) { return e.name == QStringLiteral("Scene name") && e.role == QStringLiteral("text"); },
            wait);
        ASSERT_TRUE(field) << context();
        click(x, field->extents.center());
        key(x, QStringLiteral("ctrl+a"));
        run(x, {QStringLiteral("xdotool"), QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                   name});
        // Clicked, not pressed through the tree: the save of a large file may take longer than
        // the tree waits for an action's answer.
        const auto save = AccessibleTree::find(pid, [](const Element &e) {
            return e.name == QStringLiteral("Save") && e.role == QStringLiteral("push button");
        });
        ASSERT_TRUE(save) << context();
        click(x, save->extents.center());
    }

    static std::function<bool(const Element &)> radio(const QString &name)
    {
        return [name](const Element &e) { return e.name == name && e.role == QStringLiteral("radio button"); };
    }
};

// A scenes file of `count` scenes of one window each, compact, as the program writes it (about
// 300 bytes a scene; indented, the same scenes take 2.7 times as much). Written as text: making
// the records and encoding them takes minutes under the sanitizers.
void writeManyScenes(const QString &path, int count)
{
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    QByteArray bytes = R"({"sessions":[)";
    bytes.reserve(qsizetype(count) * 320);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            bytes += ',';
        const QByteArray n = QByteArray::number(i);
        bytes += R"({"capturedAt":")" + start.addSecs(i).toString(Qt::ISODate).toLatin1() + R"(","id":")"
            + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper()
            + R"(","launchMissingApps":false,"name":"Scene )" + n
            + R"(","windows":[{"appName":"Editor","axRect":[[10,20],[800,600]],"bundleID":"org.example.Editor",)"
              R"("displayUUID":"D1","isFullscreen":false,"isMinimized":false,"normalizedRect":[[0.005,0.02],)"
              R"([0.4166,0.5555]],"ordinal":0,"title":"notes )"
            + n + R"(.txt"}]})";
    }
    bytes += "]}";
    ASSERT_TRUE(writeFile(path, bytes));
}

} // namespace

// What the program cannot use of a store file is kept aside exactly as it was read, before the
// program writes anything over it: also where the load itself saves (the library that has no
// profiles yet is migrated, and one without layouts gets the default ones).
TEST(StoreFiles, AFileUsedOnlyInPartIsKeptAsItWasReadBeforeAnythingReplacesIt)
{
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("Library file"));
    TestMessages::expect(QStringLiteral("session"), QStringLiteral("Scenes file"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("User defaults file"));
    XSession x;
    ASSERT_TRUE(x.start()) << x.errorString().toStdString();
    const QByteArray tourSeen = R"({"hasSeenFirstRunTour": true})";
    struct Case
    {
        const char *what;
        const char *file; // under the data folder, or the settings when empty
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a library without layouts and with a member of another program", "library.json",
            R"({"layouts": [], "x": [1, 2, 3]})"},
        {"a library of an empty layout list", "library.json", R"({"layouts": []})"},
        {"a library that names its layouts twice", "library.json",
            R"({"layouts": [{"id": "11111111-1111-4111-8111-111111111111", "name": "Mine", "zones": []}],
                "layouts": []})"},
        {"a library that is not JSON", "library.json", R"({"layouts": [)"},
        {"a scenes file of the wrong form", "sessions.json", R"({"sessions": 5})"},
        {"settings that are not JSON", "", R"({"hasSeenFirstRunTour": tru)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        ASSERT_TRUE(makeHome(home));
        const bool settings = QByteArray(c.file).isEmpty();
        const QString path = settings ? settingsFile(home) : dataFile(home, QString::fromLatin1(c.file));
        ASSERT_TRUE(writeFile(settingsFile(home), settings ? c.bytes : tourSeen));
        if (!settings) {
            ASSERT_TRUE(writeFile(path, c.bytes));
        }
        QString error;
        std::unique_ptr<ChildProcess> program = start(x, home, &error);
        ASSERT_TRUE(program) << error.toStdString();
        // The kept copy, and the program's own file in its place.
        EXPECT_TRUE(waitUntil([&] { return keptCopies(path).size() == 1 && fileBytes(path) != c.bytes; }, 60s))
            << keptCopies(path).join(u' ').toStdString() << log(home).toStdString();
        const QStringList kept = keptCopies(path);
        ASSERT_EQ(kept.size(), 1) << log(home).toStdString();
        EXPECT_EQ(fileBytes(QFileInfo(path).dir().filePath(kept.first())), c.bytes);
        EXPECT_TRUE(log(home).contains(kept.first())) << log(home).toStdString();
        program->stop(10s);
    }
}

// A scenes file of a hundred thousand scenes (28 MB) takes one more: the file then holds it,
// and every scene it held before.
TEST_F(StoredScenes, ASceneSavedAmongAHundredThousandIsStoredWithThemAll)
{
    constexpr int many = 100000;
    // The program reads and lists them all, and far more slowly under the sanitizers.
    ASSERT_NO_FATAL_FAILURE(openScenesPage(
        [&](const QTemporaryDir &home) {
            ASSERT_NO_FATAL_FAILURE(writeManyScenes(dataFile(home, QStringLiteral("sessions.json")), many));
        },
        240s));
    const qint64 before = QFileInfo(dataFile(home, QStringLiteral("sessions.json"))).size();
    ASSERT_NO_FATAL_FAILURE(saveScene(QStringLiteral("One more"), 240s));
    const auto stored = [&] {
        const QJsonArray scenes = storedScenes(home);
        return scenes.size() == many + 1 && holdsScene(scenes, QStringLiteral("One more"));
    };
    // Read back only once the file changed: each read of it takes a while.
    EXPECT_TRUE(waitUntil(
        [&] { return QFileInfo(dataFile(home, QStringLiteral("sessions.json"))).size() != before && stored(); }, 600s))
        << log(home).right(3000).toStdString();
    EXPECT_FALSE(log(home).contains(QStringLiteral("save failed"))) << log(home).right(3000).toStdString();
    EXPECT_FALSE(AccessibleTree::findNamed(pid, QStringLiteral("Your scenes could not be saved"), {}, 1s));
}

// A scene whose save cannot reach the disk is said to be unsaved at once, in an alert and in the
// log; the program keeps it, and the next save that can write stores it with the next change.
TEST_F(StoredScenes, ASceneThatCannotBeSavedIsToldAtOnceAndKeptForTheNextSave)
{
    TestMessages::expect(QStringLiteral("session"), QStringLiteral("SessionStore save failed"));
    TestMessages::expect(QStringLiteral("session"), QStringLiteral("Scenes file: the lock"));
    ASSERT_NO_FATAL_FAILURE(openScenesPage({}));
    ASSERT_NO_FATAL_FAILURE(saveScene(QStringLiteral("First")));
    ASSERT_TRUE(waitUntil([&] { return holdsScene(storedScenes(home), QStringLiteral("First")); }, 60s))
        << log(home).right(3000).toStdString();

    // The data folder is taken away and a file put in its place: no save can make it again.
    const QString folder = home.filePath(QStringLiteral(".local/share/Paneloom"));
    const QString away = home.filePath(QStringLiteral(".local/share/Paneloom.away"));
    ASSERT_TRUE(QDir().rename(folder, away));
    ASSERT_TRUE(writeFile(folder, "in the way"));
    ASSERT_NO_FATAL_FAILURE(saveScene(QStringLiteral("Unsaved")));
    const auto alert = AccessibleTree::findNamed(pid, QStringLiteral("Your scenes could not be saved"), {}, 60s);
    ASSERT_TRUE(alert) << context();
    EXPECT_TRUE(log(home).contains(QStringLiteral("Captured session 'Unsaved' with 0 windows; it is not saved yet")))
        << log(home).right(3000).toStdString();

    // Room again: the alert is answered, and the next change writes both scenes.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(away, folder));
    ASSERT_TRUE(AccessibleTree::doAction(pid, [](const Element &e) {
        return e.name == QStringLiteral("OK") && e.role == QStringLiteral("push button");
    })) << context();
    ASSERT_NO_FATAL_FAILURE(saveScene(QStringLiteral("Later")));
    EXPECT_TRUE(waitUntil(
        [&] {
            const QJsonArray scenes = storedScenes(home);
            return holdsScene(scenes, QStringLiteral("First")) && holdsScene(scenes, QStringLiteral("Unsaved"))
                && holdsScene(scenes, QStringLiteral("Later"));
        },
        60s))
        << fileBytes(dataFile(home, QStringLiteral("sessions.json"))).left(2000).toStdString();
}
