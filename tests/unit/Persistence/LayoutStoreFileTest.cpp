#include "Models/JsonCodec.h"
#include "Persistence/LayoutStore.h"
#include "StoreTestSupport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <functional>
#include <limits>

namespace {

const QString kLibrary = QStringLiteral("library.json");

const char *const kLayoutA = R"({"id":"11111111-1111-4111-8111-111111111111","name":"Mine","zones":[
    {"id":"11111111-1111-4111-8111-1111111111A1","rect":[[0,0],[1,1]],"name":"All"}],"autoFill":true})";

QByteArray library(const QByteArray &members)
{
    return "{" + members + "}";
}

QStringList layoutNames(const LayoutStore &store)
{
    QStringList names;
    for (const Layout &layout : store.layouts())
        names.append(layout.name);
    return names;
}

const QStringList kDefaultNames{QStringLiteral("Three Columns"), QStringLiteral("Halves"),
    QStringLiteral("Main + Sidebar"), QString::fromUtf8("2×2 Grid")};

} // namespace

TEST(LayoutStoreFile, FirstLaunchSeedsAndSavesTheDefaultLibrary)
{
    StoreFolder folder;
    LayoutStore store(folder.file(kLibrary));

    EXPECT_EQ(layoutNames(store), kDefaultNames);
    for (const Layout &layout : store.layouts())
        EXPECT_FALSE(layout.autoFill) << layout.name.toStdString();
    const Layout &sidebar = store.layouts()[2];
    EXPECT_EQ(sidebar.zones[0].name, QStringLiteral("Main"));
    EXPECT_EQ(sidebar.zones[0].rect, QRectF(0, 0, 0.7, 1));
    EXPECT_EQ(sidebar.zones[1].rect.width(), 1.0 - 0.7);
    const Layout &grid = store.layouts()[3];
    ASSERT_EQ(grid.zones.size(), 4);
    const char *gridNames[] = {"1,1", "1,2", "2,1", "2,2"};
    const QRectF gridRects[]
        = {QRectF(0, 0, 0.5, 0.5), QRectF(0.5, 0, 0.5, 0.5), QRectF(0, 0.5, 0.5, 0.5), QRectF(0.5, 0.5, 0.5, 0.5)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(grid.zones[i].name, QLatin1String(gridNames[i]));
        EXPECT_TRUE(JsonCodec::sameRect(grid.zones[i].rect, gridRects[i]));
    }
    EXPECT_EQ(store.layouts()[1].zones[1].name, QStringLiteral("Right"));

    ASSERT_EQ(store.profiles().size(), 1);
    EXPECT_EQ(store.profiles()[0].name, QStringLiteral("Default"));
    EXPECT_TRUE(store.profiles()[0].bindings.isEmpty());
    EXPECT_EQ(store.activeProfileID(), store.profiles()[0].id);
    EXPECT_TRUE(store.appRules().isEmpty());
    EXPECT_TRUE(store.spaceBindings().isEmpty());

    // The file: the exact top-level members in sorted order, owner-only, folder created.
    const QByteArray bytes = folder.read(kLibrary);
    const QJsonObject json = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(json.keys(), (QStringList{"activeProfileID", "appRules", "layouts", "profiles", "spaceBindings"}));
    qsizetype last = -1;
    for (const char *key :
        {"\"activeProfileID\"", "\"appRules\"", "\"layouts\"", "\"profiles\"", "\"spaceBindings\""}) {
        const qsizetype at = bytes.indexOf(QByteArray("\n    ") + key);
        EXPECT_GT(at, last) << key;
        last = at;
    }
    EXPECT_TRUE(bytes.contains("\n    \"appRules\": [\n    ]") || bytes.contains("\"appRules\": []"));
    EXPECT_EQ(fileMode(folder.file(kLibrary)), 0600);
    EXPECT_TRUE(folder.setAside(kLibrary).isEmpty());

    // A second start reads the same library.
    LayoutStore again(folder.file(kLibrary));
    EXPECT_EQ(again.layouts(), store.layouts());
    EXPECT_EQ(again.profiles(), store.profiles());
    EXPECT_EQ(again.activeProfileID(), store.activeProfileID());
}

// Files that decode: the migration of the legacy bindings, the fallbacks, and what is saved.
TEST(LayoutStoreFile, LoadingMigratesAndFallsBack)
{
    const QByteArray profileP = R"({"id":"22222222-2222-4222-8222-222222222222","name":"P","bindings":[]})";
    const QByteArray profileQ = R"({"id":"33333333-3333-4333-8333-333333333333","name":"Q","bindings":[]})";
    const QByteArray space = R"({"id":"44444444-4444-4444-8444-444444444444","displayUUID":"D1","spaceOrdinal":2,
        "layoutID":"11111111-1111-4111-8111-111111111111"})";
    const QByteArray rule
        = R"({"id":"55555555-5555-4555-8555-555555555555","bundleID":"org.example.editor","appName":"Editor",
        "ignore":true})";
    struct Case
    {
        const char *what;
        QByteArray file;
        bool rewritten;
        std::function<void(const LayoutStore &, const QJsonObject &saved)> check;
    };
    const Case cases[] = {
        {"legacy bindings become the Default profile",
            library(QByteArray(R"("layouts":[)") + kLayoutA + R"(],"bindings":[
             {"displayUUID":"D1","layoutID":"11111111-1111-4111-8111-111111111111"},
             {"displayUUID":"D2","layoutID":"99999999-9999-4999-8999-999999999999"}])"),
            true,
            [](const LayoutStore &store, const QJsonObject &saved) {
                ASSERT_EQ(store.profiles().size(), 1);
                EXPECT_EQ(store.profiles()[0].name, QStringLiteral("Default"));
                ASSERT_EQ(store.profiles()[0].bindings.size(), 2);
                EXPECT_EQ(store.profiles()[0].bindings[1].displayUUID, QStringLiteral("D2"));
                EXPECT_EQ(store.activeProfileID(), store.profiles()[0].id);
                EXPECT_FALSE(saved.contains(QLatin1String("bindings")));
                EXPECT_EQ(saved.value(QLatin1String("profiles")).toArray().size(), 1);
                EXPECT_EQ(saved.value(QLatin1String("activeProfileID")).toString(),
                    JsonCodec::uuidString(store.profiles()[0].id));
            }},
        {"empty profiles without legacy bindings",
            library(QByteArray(R"("layouts":[)") + kLayoutA + R"(],"profiles":[],"activeProfileID":null)"), true,
            [](const LayoutStore &store, const QJsonObject &) {
                ASSERT_EQ(store.profiles().size(), 1);
                EXPECT_EQ(store.profiles()[0].name, QStringLiteral("Default"));
                EXPECT_TRUE(store.profiles()[0].bindings.isEmpty());
                EXPECT_EQ(store.activeProfileID(), store.profiles()[0].id);
            }},
        {"dangling active profile falls back in memory only",
            library(QByteArray(R"("layouts":[)") + kLayoutA + R"(],"profiles":[)" + profileP + "," + profileQ
                + R"(],"activeProfileID":"66666666-6666-4666-8666-666666666666")"),
            false,
            [](const LayoutStore &store, const QJsonObject &) {
                EXPECT_EQ(
                    store.activeProfileID(), QUuid::fromString(QStringLiteral("22222222-2222-4222-8222-222222222222")));
            }},
        {"null active profile is absent",
            library(QByteArray(R"("layouts":[)") + kLayoutA + R"(],"profiles":[)" + profileP + "," + profileQ
                + R"(],"activeProfileID":null)"),
            false,
            [](const LayoutStore &store, const QJsonObject &) {
                EXPECT_EQ(
                    store.activeProfileID(), QUuid::fromString(QStringLiteral("22222222-2222-4222-8222-222222222222")));
            }},
        {"known active profile in lower case",
            library(QByteArray(R"("layouts":[)") + kLayoutA + R"(],"profiles":[)" + profileP + "," + profileQ
                + R"(],"activeProfileID":"33333333-3333-4333-8333-333333333333","appRules":null,"spaceBindings":null,"extra":{"a":1})"),
            false,
            [](const LayoutStore &store, const QJsonObject &) {
                EXPECT_EQ(
                    store.activeProfileID(), QUuid::fromString(QStringLiteral("33333333-3333-4333-8333-333333333333")));
                EXPECT_EQ(store.activeProfile()->name, QStringLiteral("Q"));
                EXPECT_TRUE(store.appRules().isEmpty());
            }},
        {"no layouts: the defaults come back, the user's profiles, rules and workspace bindings stay",
            library(QByteArray(R"("layouts":[],"profiles":[)") + profileP + "," + profileQ
                + R"(],"activeProfileID":"33333333-3333-4333-8333-333333333333","appRules":[)" + rule
                + R"(],"spaceBindings":[)" + space + "]"),
            true,
            [](const LayoutStore &store, const QJsonObject &saved) {
                EXPECT_EQ(layoutNames(store), kDefaultNames);
                EXPECT_EQ(store.profiles().size(), 2);
                EXPECT_EQ(store.activeProfile()->name, QStringLiteral("Q"));
                EXPECT_EQ(store.appRules().size(), 1);
                EXPECT_EQ(store.spaceBindings().size(), 1);
                EXPECT_EQ(saved.value(QLatin1String("layouts")).toArray().size(), 4);
                EXPECT_EQ(saved.value(QLatin1String("spaceBindings")).toArray().size(), 1);
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StoreFolder folder;
        folder.write(kLibrary, c.file);
        LayoutStore store(folder.file(kLibrary));
        const QByteArray after = folder.read(kLibrary);
        EXPECT_EQ(after != c.file, c.rewritten);
        c.check(store, QJsonDocument::fromJson(after).object());
        // Only a file whose layouts the defaults replace is kept as a copy first.
        EXPECT_EQ(folder.setAside(kLibrary).size(), c.file.contains(R"("layouts":[])") ? 1 : 0);
    }
}

// Unknown members are dropped by the next save; everything else the file holds survives a
// load and a save unchanged.
TEST(LayoutStoreFile, RoundTripKeepsEveryField)
{
    const QByteArray fixture = R"({
    "activeProfileID": "33333333-3333-4333-8333-333333333333",
    "appRules": [
        {"appName": "Editor", "bundleID": "org.example.editor", "id": "55555555-5555-4555-8555-555555555555", "ignore": true},
        {"appName": "Mail", "autoPlace": {"zoneIndex": 2}, "bundleID": "org.example.mail", "id": "55555555-5555-4555-8555-555555555556", "ignore": false},
        {"appName": "Term", "autoPlace": {"displayUUID": "D2", "zoneIndex": -1}, "bundleID": "org.example.term", "id": "55555555-5555-4555-8555-555555555557", "ignore": false}
    ],
    "layouts": [
        {"autoFill": true, "id": "11111111-1111-4111-8111-111111111111", "name": "Mine", "zones": [
            {"id": "11111111-1111-4111-8111-1111111111A1", "name": "All", "rect": [[0, 0], [1, 1]]},
            {"id": "11111111-1111-4111-8111-1111111111A2", "rect": [[0.125, -0.5], [1.75, 0.3333333333333333]]},
            {"id": "11111111-1111-4111-8111-1111111111A3", "name": "", "rect": [[0.9, 0.9], [-0.25, 0]]}
        ]},
        {"autoFill": false, "id": "11111111-1111-4111-8111-111111111112", "name": "Empty", "zones": []}
    ],
    "profiles": [
        {"bindings": [{"displayUUID": "D1", "layoutID": "11111111-1111-4111-8111-111111111111"},
                      {"displayUUID": "D1", "layoutID": "11111111-1111-4111-8111-111111111112"}],
         "id": "22222222-2222-4222-8222-222222222222", "name": "Desk"},
        {"autoRestoreSessionID": "77777777-7777-4777-8777-777777777777", "bindings": [],
         "id": "33333333-3333-4333-8333-333333333333", "name": "Travel"}
    ],
    "spaceBindings": [
        {"displayUUID": "D1", "id": "44444444-4444-4444-8444-444444444444", "layoutID": "11111111-1111-4111-8111-111111111112", "spaceOrdinal": 3}
    ]
})";
    StoreFolder folder;
    QJsonObject withExtra = QJsonDocument::fromJson(fixture).object();
    ASSERT_FALSE(withExtra.isEmpty());
    withExtra.insert(QStringLiteral("futureMember"), QJsonArray{1, 2});
    folder.write(kLibrary, QJsonDocument(withExtra).toJson());

    LayoutStore store(folder.file(kLibrary));
    ASSERT_EQ(store.layouts().size(), 2);
    EXPECT_EQ(folder.read(kLibrary), QJsonDocument(withExtra).toJson()); // loading alone writes nothing
    store.save();
    EXPECT_EQ(folder.json(kLibrary), QJsonDocument::fromJson(fixture).object());

    LayoutStore reloaded(folder.file(kLibrary));
    EXPECT_EQ(reloaded.layouts(), store.layouts());
    EXPECT_EQ(reloaded.profiles(), store.profiles());
    EXPECT_EQ(reloaded.activeProfileID(), store.activeProfileID());
    EXPECT_EQ(reloaded.appRules(), store.appRules());
    EXPECT_EQ(reloaded.spaceBindings(), store.spaceBindings());
}

// A file that exists but cannot be used is kept byte for byte under another name, logged, and
// the store starts from the defaults; nothing the user made is overwritten.
TEST(LayoutStoreFile, UnreadableFileIsSetAsideAndTheDefaultsAreSeeded)
{
    struct Case
    {
        const char *what;
        QByteArray file;
        const char *logMentions;
    };
    const Case cases[] = {
        {"not JSON", "{\"layouts\": [", "not JSON"},
        {"empty file", "", "not JSON"},
        {"top level is an array", "[]", "object"},
        {"no layouts member", R"({"profiles":[]})", "layouts"},
        {"layouts null", R"({"layouts":null})", "layouts"},
        {"app rules as an object", library(QByteArray(R"("layouts":[)") + kLayoutA + R"(],"appRules":{})"), "appRules"},
        {"a bad UUID deep inside",
            library(R"("layouts":[{"id":"11111111-1111-4111-8111-111111111111","name":"L","zones":[
             {"id":"nope","rect":[[0,0],[1,1]]}]}])"),
            "layouts[0].zones[0].id"},
        {"a rule without ignore",
            library(QByteArray(R"("layouts":[)") + kLayoutA
                + R"(],"appRules":[{"id":"55555555-5555-4555-8555-555555555555","bundleID":"b","appName":"A"}])"),
            "appRules[0].ignore"},
        {"a workspace ordinal with a fraction", library(QByteArray(R"("layouts":[)") + kLayoutA + R"(],"spaceBindings":[
             {"id":"44444444-4444-4444-8444-444444444444","displayUUID":"D","spaceOrdinal":1.5,"layoutID":"11111111-1111-4111-8111-111111111111"}])"),
            "spaceBindings[0].spaceOrdinal"},
        {"active profile not a UUID", library(QByteArray(R"("layouts":[)") + kLayoutA + R"(],"activeProfileID":5)"),
            "activeProfileID"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StoreFolder folder;
        folder.write(kLibrary, c.file);
        const LogCursor log;
        LayoutStore store(folder.file(kLibrary));

        const QStringList aside = folder.setAside(kLibrary);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^library\\.json\\.unreadable-\\d{8}-\\d{6}$"))
                        .match(aside[0])
                        .hasMatch())
            << aside[0].toStdString();
        EXPECT_EQ(folder.read(aside[0]), c.file);
        EXPECT_TRUE(log.contains(QStringLiteral("store"), Log::Level::Error, QLatin1String(c.logMentions)));
        EXPECT_TRUE(log.contains(QStringLiteral("store"), Log::Level::Error, aside[0]));

        EXPECT_EQ(layoutNames(store), kDefaultNames);
        ASSERT_EQ(store.profiles().size(), 1);
        EXPECT_EQ(folder.json(kLibrary).value(QLatin1String("layouts")).toArray().size(), 4);
    }
}

TEST(LayoutStoreFile, AFileThatCannotBeOpenedIsSetAsideToo)
{
    StoreFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.file(kLibrary))); // a folder where the file should be
    const LogCursor log;
    LayoutStore store(folder.file(kLibrary));
    EXPECT_EQ(folder.setAside(kLibrary).size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("store"), Log::Level::Error, QStringLiteral("could not be read")));
    EXPECT_TRUE(QFileInfo(folder.file(kLibrary)).isFile());
    EXPECT_EQ(layoutNames(store), kDefaultNames);
}

// When the unreadable file cannot be moved out of the way, it must not be overwritten either.
TEST(LayoutStoreFile, AnUnreadableFileThatCannotBeMovedIsNeverOverwritten)
{
    StoreFolder folder;
    const QByteArray damaged = "{\"layouts\": 42}";
    folder.write(kLibrary, damaged);
    // Occupy every name the move could pick in the next seconds.
    const QDateTime now = QDateTime::currentDateTime();
    for (int s = -1; s < 10; ++s)
        folder.write(
            kLibrary + QStringLiteral(".unreadable-") + now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss")),
            "taken");

    const LogCursor log;
    LayoutStore store(folder.file(kLibrary));
    int saved = 0;
    QObject::connect(&store, &LayoutStore::saved, &store, [&] { ++saved; });
    EXPECT_EQ(layoutNames(store), kDefaultNames);
    EXPECT_TRUE(log.contains(QStringLiteral("store"), Log::Level::Error, QStringLiteral("nor moved aside")));
    EXPECT_TRUE(log.contains(QStringLiteral("store"), Log::Level::Error, QStringLiteral("LayoutStore save failed: ")));

    store.upsert(Layout::threeColumns());
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(folder.read(kLibrary), damaged);
}

TEST(LayoutStoreFile, SaveFailuresAreLoggedAndStillReportSaved)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *what;
        std::function<void(LayoutStore &)> change;
        const char *logMentions;
    };
    const Case cases[] = {
        {"a zone that is not finite",
            [&](LayoutStore &store) {
                store.upsert(Layout{QUuid::createUuid(), QStringLiteral("Bad"),
                    {Zone{QUuid::createUuid(), QRectF(0, nan, 1, 1), {}}}, false});
            },
            "LayoutStore save failed: layouts[4].zones[0].rect: holds a number that is not finite"},
        {"an infinite zone set directly, saved by the editor",
            [&](LayoutStore &store) {
                QList<Layout> layouts = store.layouts();
                layouts[1].zones[0].rect.setWidth(inf);
                store.setLayouts(layouts);
                store.save();
            },
            "LayoutStore save failed: layouts[1].zones[0].rect"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StoreFolder folder;
        LayoutStore store(folder.file(kLibrary));
        const QByteArray before = folder.read(kLibrary);
        int saved = 0;
        QObject::connect(&store, &LayoutStore::saved, &store, [&] { ++saved; });
        const LogCursor log;
        c.change(store);
        EXPECT_EQ(saved, 1);
        EXPECT_TRUE(log.contains(QStringLiteral("store"), Log::Level::Error, QLatin1String(c.logMentions)));
        EXPECT_EQ(folder.read(kLibrary), before);
        EXPECT_FALSE(folder.read(kLibrary).contains("null"));
    }

    // A folder that cannot be created: the defaults in memory, the failing saves logged.
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("Paneloom")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const LogCursor log;
    LayoutStore store(dir.filePath(QStringLiteral("Paneloom/library.json")));
    EXPECT_EQ(layoutNames(store), kDefaultNames);
    EXPECT_TRUE(log.contains(QStringLiteral("store"), Log::Level::Error, QStringLiteral("LayoutStore save failed: ")));
}

// A FIFO blocked start-up in open() and /dev/zero was read until memory ran out; these and links
// that lead nowhere are set aside (the name itself) like any other file that cannot be read, and
// the store writes a regular file.
TEST(LayoutStoreFile, AFileThatIsNotARegularFileIsSetAsideWithoutBlocking)
{
    struct Case
    {
        const char *what;
        std::function<void(const QString &path)> make;
        const char *logMentions;
    };
    const Case cases[] = {
        {"a named pipe", [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
            "named pipe"},
        {"a link to /dev/zero",
            [](const QString &path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); }, "device"},
        {"a link to nothing",
            [](const QString &path) { ASSERT_TRUE(QFile::link(path + QStringLiteral(".gone"), path)); },
            "No such file"},
        {"a link to itself", [](const QString &path) { ASSERT_TRUE(QFile::link(path, path)); }, "symbolic links"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StoreFolder folder;
        QDir().mkpath(folder.folder());
        c.make(folder.file(kLibrary));
        const LogCursor log;
        LayoutStore store(folder.file(kLibrary));
        EXPECT_EQ(layoutNames(store), kDefaultNames);
        EXPECT_EQ(folder.setAside(kLibrary).size(), 1);
        EXPECT_TRUE(log.contains(QStringLiteral("store"), Log::Level::Error, QLatin1String(c.logMentions)));
        const QFileInfo written(folder.file(kLibrary));
        EXPECT_TRUE(written.isFile() && !written.isSymLink());
        EXPECT_EQ(folder.json(kLibrary).value(QLatin1String("layouts")).toArray().size(), 4);
    }
}

// A file the store can use only in part is copied aside, byte for byte, before the store's own
// save replaces it: a duplicate key hides everything but its last value, and an empty layout
// list is replaced by the default layouts.
TEST(LayoutStoreFile, AFileUsedOnlyInPartIsKeptBeforeItIsReplaced)
{
    const QByteArray profile = R"({"id":"22222222-2222-4222-8222-222222222222","name":"Desk","bindings":[]})";
    struct Case
    {
        const char *what;
        QByteArray file;
        QStringList layouts;
        const char *logMentions;
    };
    const Case cases[] = {
        {"layouts twice, the last one empty",
            library(QByteArray(R"("layouts":[)") + kLayoutA + R"(],"profiles":[)" + profile + R"(],"layouts":[])"),
            kDefaultNames, "layouts more than once"},
        {"profiles twice, the last one used",
            library(QByteArray(R"("layouts":[)") + kLayoutA + R"(],"profiles":[)" + profile + R"(],"profiles":[)"
                + profile + "]"),
            {QStringLiteral("Mine")}, "profiles more than once"},
        {"no layouts at all", library(R"("layouts":[],"profiles":[)" + profile + "]"), kDefaultNames, "no layouts"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StoreFolder folder;
        folder.write(kLibrary, c.file);
        const LogCursor log;
        LayoutStore store(folder.file(kLibrary));
        EXPECT_EQ(layoutNames(store), c.layouts);
        store.save();

        const QStringList aside = folder.setAside(kLibrary);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(folder.read(aside[0]), c.file);
        EXPECT_TRUE(log.contains(QStringLiteral("store"), Log::Level::Error, QLatin1String(c.logMentions)));
        EXPECT_TRUE(log.contains(QStringLiteral("store"), Log::Level::Error, aside[0]));
        EXPECT_NE(folder.read(kLibrary), c.file);
    }
}

TEST(LayoutStoreFile, StartRemovesTheTemporaryOfAnInterruptedSave)
{
    StoreFolder folder;
    const QByteArray saved = library(QByteArray(R"("layouts":[)") + kLayoutA + "]");
    folder.write(kLibrary, saved);
    folder.write(kLibrary + QStringLiteral(".tmp-Q7x2Lp"), saved); // killed before the rename
    const LogCursor log;
    LayoutStore store(folder.file(kLibrary));
    EXPECT_EQ(layoutNames(store), QStringList{QStringLiteral("Mine")});
    EXPECT_FALSE(QFileInfo::exists(folder.file(kLibrary + QStringLiteral(".tmp-Q7x2Lp"))));
    EXPECT_TRUE(log.contains(QStringLiteral("store"), Log::Level::Notice, QStringLiteral("interrupted save")));
}

// While saving fails (a full disk fails every save) one line says so; the next success says
// that it is over.
TEST(LayoutStoreFile, AFailingSaveIsLoggedOnceUntilASaveSucceeds)
{
    StoreFolder folder;
    LayoutStore store(folder.file(kLibrary));
    const QByteArray before = folder.read(kLibrary);
    // A folder in the file's place makes the final rename fail.
    ASSERT_TRUE(QFile::remove(folder.file(kLibrary)));
    ASSERT_TRUE(QDir().mkpath(folder.file(kLibrary)));

    const LogCursor log;
    const auto count = [&](Log::Level level, const QString &text) {
        return log.messages(QStringLiteral("store"), level).filter(text).size();
    };
    for (int i = 0; i < 3; ++i)
        store.upsert(Layout::threeColumns());
    EXPECT_EQ(count(Log::Level::Error, QStringLiteral("LayoutStore save failed")), 1);

    ASSERT_TRUE(QDir().rmdir(folder.file(kLibrary)));
    store.upsert(Layout::threeColumns());
    EXPECT_EQ(count(Log::Level::Notice, QStringLiteral("saved again")), 1);
    EXPECT_NE(folder.read(kLibrary), before);
    store.upsert(Layout::threeColumns());
    ASSERT_TRUE(QFile::remove(folder.file(kLibrary)));
    ASSERT_TRUE(QDir().mkpath(folder.file(kLibrary)));
    store.upsert(Layout::threeColumns());
    EXPECT_EQ(count(Log::Level::Error, QStringLiteral("LayoutStore save failed")), 2);
}

// A file the store writes is always one it reads back: a library that outgrew what its file may
// hold is not written (the last file stays, and reads), while a file of exactly that size is
// written and read again.
TEST(LayoutStoreFile, WritesNothingItWouldNotReadBack)
{
    StoreFolder folder;
    LayoutStore store(folder.file(kLibrary));
    const QByteArray before = folder.read(kLibrary);
    const LogCursor log;
    // Three bytes per character in UTF-8: past the bound with a third of its size in memory.
    const QString huge(StoreFile::maxBytes / 3 + 1, QChar(0x20AC));
    store.upsert(Layout{
        QUuid::createUuid(), QStringLiteral("Huge"), {Zone{QUuid::createUuid(), QRectF(0, 0, 1, 1), huge}}, false});
    EXPECT_EQ(store.layouts().size(), kDefaultNames.size() + 1) << "the library in memory stays whole";
    EXPECT_TRUE(log.contains(QStringLiteral("store"), Log::Level::Error,
        QStringLiteral("the %1 the file may hold").arg(StoreFile::maxBytes)));
    EXPECT_EQ(folder.read(kLibrary), before);
    EXPECT_EQ(layoutNames(LayoutStore(folder.file(kLibrary))), kDefaultNames);

    // The bound itself is written and read.
    const auto padded = [](qsizetype characters) {
        return QJsonDocument(QJsonObject{{QStringLiteral("layouts"), QJsonArray()},
            {QStringLiteral("pad"), QString(characters, u'p')}});
    };
    const qsizetype overhead = padded(0).toJson(QJsonDocument::Indented).size();
    StoreFile file(folder.file(QStringLiteral("exact.json")), Log::store(),
        {QStringLiteral("Test file"), QString(), QString(), QStringLiteral("save failed")});
    ASSERT_TRUE(file.save(padded(StoreFile::maxBytes - overhead)));
    const std::optional<QJsonDocument> read = file.read();
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isObject());
    EXPECT_FALSE(file.save(padded(StoreFile::maxBytes - overhead + 1)));
    EXPECT_EQ(QFileInfo(file.path()).size(), StoreFile::maxBytes);
}

// What a library with appended layouts takes at least, found without writing it, is never more
// than the file then takes, whatever the names and numbers; for the shortest records it is the
// file's size to the byte.
TEST(LayoutStoreFile, TheLeastSizeWithAppendedLayoutsNeverExceedsTheFile)
{
    const auto layout = [](const QString &name, QList<Zone> zones, bool autoFill = false) {
        return Layout{QUuid::createUuid(), name, std::move(zones), autoFill};
    };
    const auto zone = [](const QRectF &rect, std::optional<QString> name = std::nullopt) {
        return Zone{QUuid::createUuid(), rect, std::move(name)};
    };
    const Zone shortest = zone(QRectF(0, 0, 1, 1));
    QList<Zone> thirds;
    for (int i = 0; i < 3; ++i)
        thirds.append(zone(QRectF(i / 3.0, 0, 1 / 3.0, 1)));
    struct Case
    {
        const char *name;
        QList<Layout> appended;
        bool exact;
    };
    const Case cases[] = {
        {"nothing", {}, false},
        {"the shortest records",
            {layout({}, {shortest}, true), layout({}, {}, true), layout({}, {shortest, shortest}, true)}, true},
        {"long numbers and the longer boolean", {layout({}, thirds)}, false},
        {"ASCII names", {layout(QStringLiteral("Columns"), {zone(QRectF(0, 0, 0.5, 1), QStringLiteral("Left"))})},
            false},
        {"characters of three and four bytes",
            {layout(QString::fromUtf8("€€ 2×2"), {zone(QRectF(0, 0, 1, 1), QString::fromUtf8("\U0001F600"))})}, false},
        {"characters written escaped",
            {layout(QStringLiteral("\"\\\n\t") + QChar(1), {zone(QRectF(0, 0, 1, 1), QStringLiteral("a\"b"))})}, false},
        {"an empty zone name", {layout({}, {zone(QRectF(0, 0, 1, 1), QString())}, true)}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        LayoutStore store(folder.file(kLibrary));
        // The library's own layouts count too.
        store.upsert(layout(QString::fromUtf8("Mine ✓"), thirds, true));
        const qint64 least = store.leastSizeWithAppended(c.appended);
        store.appendLayouts(c.appended);
        const qint64 written = QFileInfo(folder.file(kLibrary)).size();
        EXPECT_LE(least, written);
        if (c.exact) {
            const qint64 base = store.leastSizeWithAppended({});
            store.appendLayouts(c.appended);
            EXPECT_EQ(store.leastSizeWithAppended({}) - base, QFileInfo(folder.file(kLibrary)).size() - written)
                << "each shortest record counts all its bytes";
        }
    }
}

// Layouts may be appended only while the library still fits in its file: at the bound and a byte
// under it they may, a byte over it not. Records of the shortest kind take their least size to
// the byte, so a least size that counted one byte too many, or too few, shows here; records of
// any other kind take more (shown above). That a file of exactly the bound is written and read
// back is shown above too.
TEST(LayoutStoreFile, AppendedLayoutsFitUpToTheByteTheFileMayHold)
{
    const QList<Layout> shortest{
        Layout{QUuid::createUuid(), QString(), {Zone{QUuid::createUuid(), QRectF(0, 0, 1, 1), std::nullopt}}, true},
        Layout{QUuid::createUuid(), QString(), {}, true}};
    struct Case
    {
        const char *name;
        QList<Layout> appended;
        qint64 past; // bytes the file would take past the bound
    };
    const Case cases[] = {
        {"a byte under", shortest, -1},
        {"at the bound", shortest, 0},
        {"a byte over", shortest, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        LayoutStore store(folder.file(kLibrary));
        // A library of one layout of the shortest kind but for its name, whose characters take
        // a byte each: its least size is its size.
        Layout padding{QUuid::createUuid(), QString(), {}, true};
        store.setLayouts({padding});
        store.save();
        const qint64 bare = QFileInfo(folder.file(kLibrary)).size();
        store.appendLayouts(c.appended);
        const qint64 added = QFileInfo(folder.file(kLibrary)).size() - bare;

        // The padding name, held in memory only, brings the library to where the layouts end
        // exactly `past` bytes beyond the bound.
        padding.name = QString(StoreFile::maxBytes + c.past - bare - added, u'p');
        store.setLayouts({padding});
        EXPECT_EQ(store.fitsWithAppended(c.appended), c.past <= 0);
        EXPECT_EQ(store.leastSizeWithAppended(c.appended), StoreFile::maxBytes + c.past);
    }
}

// Two copies of the program on two displays share one home folder, each with its own store on
// the same file: neither save may drop what the other saved in between. What both changed ends
// as the later save left it.
TEST(LayoutStoreFile, TwoStoresOnOneFileKeepEachOthersChanges)
{
    struct Step
    {
        int store; // 0 or 1
        std::function<void(LayoutStore &)> change;
    };
    struct Case
    {
        const char *name;
        QList<Step> steps;
        std::function<void(const LayoutStore &)> check;
    };
    const auto layoutBoundTo = [](const LayoutStore &store, const QString &display) {
        const std::optional<Layout> bound = store.layoutForDisplayUUID(display);
        return bound ? bound->name : QString();
    };
    const auto named = [](const char *name) {
        Layout layout;
        layout.id = QUuid::createUuid();
        layout.name = QString::fromUtf8(name);
        layout.zones = {Zone{QUuid::createUuid(), QRectF(0, 0, 1, 1), std::nullopt}};
        return layout;
    };
    const Layout left = named("Left display's"), right = named("Right display's");
    const Case cases[] = {
        {"each binds its own display",
            {{0, [&](LayoutStore &s) { s.bind(QStringLiteral("DISP-A"), s.layouts()[1].id); }},
                {1, [&](LayoutStore &s) { s.bind(QStringLiteral("DISP-B"), s.layouts()[2].id); }},
                {0, [&](LayoutStore &s) { s.bind(QStringLiteral("DISP-C"), s.layouts()[3].id); }}},
            [&](const LayoutStore &s) {
                EXPECT_EQ(layoutBoundTo(s, QStringLiteral("DISP-A")), s.layouts()[1].name);
                EXPECT_EQ(layoutBoundTo(s, QStringLiteral("DISP-B")), s.layouts()[2].name);
                EXPECT_EQ(layoutBoundTo(s, QStringLiteral("DISP-C")), s.layouts()[3].name);
                EXPECT_EQ(s.bindings().size(), 3);
            }},
        {"each adds a layout, one removes another",
            {{0, [&](LayoutStore &s) { s.upsert(left); }}, {1, [&](LayoutStore &s) { s.upsert(right); }},
                {1, [&](LayoutStore &s) { s.deleteLayout(s.layouts()[0].id); }}},
            // The later writer's order, then what only the other has.
            [&](const LayoutStore &s) {
                EXPECT_EQ(layoutNames(s),
                    (QStringList{kDefaultNames[1], kDefaultNames[2], kDefaultNames[3], right.name, left.name}));
            }},
        {"both bind the same display: the later save holds",
            {{0, [&](LayoutStore &s) { s.bind(QStringLiteral("DISP-A"), s.layouts()[1].id); }},
                {1, [&](LayoutStore &s) { s.bind(QStringLiteral("DISP-A"), s.layouts()[2].id); }}},
            [&](const LayoutStore &s) {
                EXPECT_EQ(layoutBoundTo(s, QStringLiteral("DISP-A")), s.layouts()[2].name);
                EXPECT_EQ(s.bindings().size(), 1);
            }},
        {"one renames a layout the other binds",
            {{0,
                 [&](LayoutStore &s) {
                     Layout renamed = s.layouts()[1];
                     renamed.name = QStringLiteral("Renamed");
                     s.upsert(renamed);
                 }},
                {1, [&](LayoutStore &s) { s.bind(QStringLiteral("DISP-B"), s.layouts()[1].id); }}},
            [&](const LayoutStore &s) {
                EXPECT_EQ(layoutBoundTo(s, QStringLiteral("DISP-B")), QStringLiteral("Renamed"));
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        LayoutStore first(folder.file(kLibrary));
        LayoutStore second(folder.file(kLibrary));
        LayoutStore *stores[] = {&first, &second};
        for (const Step &step : c.steps)
            step.change(*stores[step.store]);
        EXPECT_TRUE(folder.setAside(kLibrary).isEmpty());
        const LayoutStore reread(folder.file(kLibrary));
        c.check(reread);
    }
}
