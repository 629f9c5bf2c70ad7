/*
 * Drives SessionStore against real files in a temporary folder and checks both what it holds in
 * memory and what it leaves on disk. Scenes come in either as objects built by the helpers,
 * through upsert or setSessions, or as raw JSON written before the store opens, which allows
 * malformed files. Disk results are read back as bytes or through a second store on the same path,
 * because a store that has read its file keeps answering from memory. The table-driven tests give
 * each case a new folder and store, so no case sees another's scenes.
 */
#include "Models/JsonCodec.h"
#include "Persistence/SessionStore.h"
#include "Platform/Sim/FakeScheduler.h"
#include "StoreTestSupport.h"
#include "support/TestMessages.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <limits>

namespace {

const QString kSessions = QStringLiteral("sessions.json");

// The date is fixed and in UTC, so at(12) is the same instant as the text "2025-03-14T12:00:00Z"
// on a machine in any time zone.
QDateTime at(int hour, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2025, 3, 14), QTime(hour, minute, second, ms), Qt::UTC);
}

// The default frame is finite and can therefore be saved; one test passes an infinite width to
// make a save fail.
CapturedWindow window(qint64 ordinal = 0, QRectF frame = QRectF(10, 20, 800, 600))
{
    return CapturedWindow{QStringLiteral("org.example.editor"), QStringLiteral("Editor"), QStringLiteral("notes.txt"),
        ordinal, QStringLiteral("D1"), frame, QRectF(0, 0, 0.5, 1), false, false};
}

// The default identifier is evaluated anew at each call, so two calls with the same name give two
// different scenes. Pass the identifier explicitly when an upsert must replace an earlier scene.
// The relaunch flag starts as true.
WindowSession scene(const char *name, QDateTime when, QUuid id = QUuid::createUuid())
{
    return WindowSession{id, QString::fromLatin1(name), when, {window()}, true};
}

// Keeps the store's own order, so comparing the result also checks sorting. Asking for sessions()
// makes the store read its file if it has not done so yet.
QStringList names(const SessionStore &store)
{
    QStringList result;
    for (const WindowSession &s : store.sessions())
        result << s.name;
    return result;
}

// Splices its arguments in as they are: a name must need no JSON escaping, windows must itself be
// JSON, and capturedAt may be deliberately malformed. The relaunch flag is left out, and scenes
// written this way still load.
QByteArray sceneJson(const char *name, const char *capturedAt, const char *windows = "[]", const char *id = nullptr)
{
    const QByteArray uuid = id ? QByteArray(id) : JsonCodec::uuidString(QUuid::createUuid()).toLatin1();
    return QByteArray(R"({"id":")") + uuid + R"(","name":")" + name + R"(","capturedAt":")" + capturedAt
        + R"(","windows":)" + windows + "}";
}

} // namespace

TEST(SessionStore, StartsEmptyAndTheFirstCaptureCreatesTheFile)
{
    StoreFolder folder;
    SessionStore store(folder.file(kSessions));
    EXPECT_TRUE(store.sessions().isEmpty());
    // The folder exists as soon as the store has been used, while the file waits for the first
    // save.
    EXPECT_TRUE(QFileInfo(folder.folder()).isDir());
    EXPECT_FALSE(QFile::exists(folder.file(kSessions)));

    // The 700 ms are there to be lost: the file must say 12:00:00, cut off and not rounded up to
    // 12:00:01.
    const WindowSession captured = scene("Morning", at(12, 0, 0, 700));
    store.upsert(captured);
    const QByteArray bytes = folder.read(kSessions);
    // Compact: indented, a large scenes file takes almost three times the room, and more than
    // the file may hold long before the scenes do.
    EXPECT_TRUE(bytes.startsWith("{\"sessions\":[{")) << bytes.constData();
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_TRUE(bytes.contains("\"capturedAt\":\"2025-03-14T12:00:00Z\""));
    // Keys sorted in every object.
    EXPECT_LT(bytes.indexOf("\"appName\""), bytes.indexOf("\"axRect\""));
    EXPECT_LT(bytes.indexOf("\"axRect\""), bytes.indexOf("\"bundleID\""));
    EXPECT_LT(bytes.indexOf("\"capturedAt\""), bytes.indexOf("\"id\""));
    // Readable and writable by the owner alone.
    EXPECT_EQ(fileMode(folder.file(kSessions)), 0600);

    SessionStore reloaded(folder.file(kSessions));
    ASSERT_EQ(reloaded.sessions().size(), 1);
    EXPECT_EQ(reloaded.sessions()[0].capturedAt, at(12));
    EXPECT_NE(reloaded.sessions()[0], captured); // the file keeps whole seconds
    WindowSession whole = captured;
    whole.capturedAt = at(12);
    EXPECT_EQ(reloaded.sessions()[0], whole);

    // A file written indented, as earlier versions wrote it, reads the same.
    folder.write(kSessions, QJsonDocument::fromJson(bytes).toJson(QJsonDocument::Indented));
    // A new store is needed here, because the ones above have already read the file and would not
    // look at it again.
    SessionStore indented(folder.file(kSessions));
    EXPECT_EQ(indented.sessions(), reloaded.sessions());
}

TEST(SessionStore, LoadingSortsNewestFirstAndKeepsTiesInFileOrder)
{
    StoreFolder folder;
    folder.write(kSessions,
        "{\"sessions\":[" + sceneJson("old", "2025-03-14T08:00:00Z") + "," + sceneJson("tie1", "2025-03-14T09:00:00Z")
            + "," + sceneJson("new", "2025-03-14T11:00:00+01:00") + "," + sceneJson("tie2", "2025-03-14T09:00:00Z")
            + "," + sceneJson("newest", "2025-03-14T11:00:00Z") + "]}");
    // Instants are compared, not text: 11:00 at +01:00 is 10:00 UTC, so "new" falls between
    // "newest" at 11:00 UTC and the two ties at 09:00 UTC.
    SessionStore store(folder.file(kSessions));
    EXPECT_EQ(names(store), (QStringList{"newest", "new", "tie1", "tie2", "old"}));
}

// The file is read when the scenes are first needed, so a large one costs nothing at start-up:
// whatever comes first, a reader, a change or load(), finds every scene of the file, and a
// change made before anything read them never writes the file's scenes away.
TEST(SessionStore, TheFileIsReadWhenFirstNeededAndNoChangeLosesItsScenes)
{
    struct Case
    {
        const char *first;
        std::function<void(SessionStore &)> act;
        QStringList expected; // newest first
        // How often sessionsChanged tells of it (-1: as the change itself says): only load()
        // tells of the scenes it brought, a reader had them when it asked.
        int told;
    };
    // The deletion names an identifier that is not in the file. It removes nothing but still
    // saves, so a store that had not read the file first would overwrite both scenes with an empty
    // list.
    const Case cases[] = {
        {"a reader", [](SessionStore &s) { EXPECT_EQ(s.sessions().size(), 2); }, {"evening", "morning"}, 0},
        {"load()",
            [](SessionStore &s) {
                // The spy must exist before load() is called, and wait() runs the event loop that
                // the worker's result needs to arrive.
                QSignalSpy arrived(&s, &SessionStore::sessionsChanged);
                s.load();
                EXPECT_TRUE(arrived.wait(10000)) << "the scenes never arrived";
            },
            {"evening", "morning"}, 1},
        {"a capture", [](SessionStore &s) { s.upsert(scene("noon", at(12))); }, {"evening", "noon", "morning"}, -1},
        {"a deletion", [](SessionStore &s) { s.deleteSession(QUuid::createUuid()); }, {"evening", "morning"}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        StoreFolder folder;
        folder.write(kSessions,
            "{\"sessions\":[" + sceneJson("morning", "2025-03-14T08:00:00Z") + ","
                + sceneJson("evening", "2025-03-14T20:00:00Z") + "]}");
        SessionStore store(folder.file(kSessions));
        QSignalSpy changed(&store, &SessionStore::sessionsChanged);
        c.act(store);
        if (c.told >= 0) {
            EXPECT_EQ(changed.count(), c.told);
        }
        EXPECT_EQ(names(store), c.expected);
        // A second store reads the disk, so this fails if the change reached only the first
        // store's memory.
        EXPECT_EQ(names(SessionStore(folder.file(kSessions))), c.expected) << "the file";
        // Loading again after the scenes are in must neither duplicate them nor bring back an
        // earlier state.
        store.load();
        EXPECT_EQ(names(store), c.expected) << "read once";
    }
}

// load() reads the file on a worker and returns: the scenes arrive on a later turn of the event
// loop. Whatever uses the store before then waits for them, so a change made meanwhile is made to
// the file's scenes, nothing is written before the file was read, and the worker's late report
// undoes nothing.
TEST(SessionStore, AFileReadOnAWorkerLosesNoChangeMadeMeanwhile)
{
    constexpr int inFile = 3000;
    QByteArray file = "{\"sessions\":[";
    for (int i = 0; i < inFile; ++i)
        file += (i ? "," : "") + sceneJson(QByteArray("s" + QByteArray::number(i)).constData(), "2025-03-14T08:00:00Z");
    // The identifier is kept so that the rename and the deletion can name a scene the store has
    // not yet delivered.
    const QUuid firstID = QUuid::createUuid();
    file += "," + sceneJson("first", "2025-03-14T09:00:00Z", "[]", JsonCodec::uuidString(firstID).toLatin1().constData())
        + "]}";
    struct Case
    {
        const char *use;
        std::function<void(SessionStore &)> act;
        // The newest scene afterwards and how many there are.
        const char *newest;
        qsizetype count;
        // When false, the file must stay identical byte for byte; when true, a second store must
        // find the expected scenes in it.
        bool writes;
    };
    // "first" at 09:00 is the newest of 3001 scenes. A capture at 12:00 goes ahead of it and makes
    // 3002; deleting it leaves 3000 scenes tied at 08:00, where file order puts s0 in front.
    const Case cases[] = {
        {"nothing: the scenes arrive", [](SessionStore &) {}, "first", inFile + 1, false},
        {"a reader", [](SessionStore &s) { EXPECT_EQ(s.sessions().size(), inFile + 1); }, "first", inFile + 1, false},
        {"a capture", [](SessionStore &s) { s.upsert(scene("noon", at(12))); }, "noon", inFile + 2, true},
        {"a rename", [firstID](SessionStore &s) { s.rename(firstID, QStringLiteral("renamed")); }, "renamed",
            inFile + 1, true},
        {"a deletion", [firstID](SessionStore &s) { s.deleteSession(firstID); }, "s0", inFile, true},
        {"a save", [](SessionStore &s) { s.save(); }, "first", inFile + 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.use);
        StoreFolder folder;
        folder.write(kSessions, file);
        // Nothing in this test advances the clock, so the writes checked below must not depend on
        // simulated time passing.
        FakeScheduler clock;
        SessionStore store(folder.file(kSessions), clock);
        QSignalSpy changed(&store, &SessionStore::sessionsChanged);
        store.load();
        EXPECT_EQ(changed.count(), 0) << "load() returns before the scenes are in";
        c.act(store);
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.isLoaded(); }, 10000));
        // If the action already forced the scenes in, the wait above returns at once and the
        // worker's report may still be queued. This turn delivers it, so that the checks below
        // would notice it overwriting the change.
        QCoreApplication::processEvents();
        ASSERT_EQ(store.sessions().size(), c.count);
        EXPECT_EQ(store.sessions().first().name, QString::fromLatin1(c.newest));
        if (c.writes) {
            const SessionStore reread(folder.file(kSessions));
            ASSERT_EQ(reread.sessions().size(), c.count) << "the file";
            EXPECT_EQ(reread.sessions().first().name, QString::fromLatin1(c.newest)) << "the file";
        } else {
            // Even saving the same scenes again would show here, since sceneJson puts "id" before
            // "capturedAt" while the store writes its keys sorted.
            EXPECT_EQ(folder.read(kSessions), file) << "written though nothing changed";
        }
    }
}

// Any scene or window that does not read fails the file: the list starts empty, and the file is
// kept byte for byte under another name and logged.
TEST(SessionStore, UnreadableFileIsSetAsideAndTheListStartsEmpty)
{
    TestMessages::expect(QStringLiteral("session"), QStringLiteral("Scenes file"));
    // Used by the two bad-date cases, where the log has to name capturedAt and not the window.
    const char *goodWindow
        = R"([{"bundleID":"b","appName":"A","ordinal":0,"axRect":[[0,0],[10,10]],"isFullscreen":false,"isMinimized":false}])";
    struct Case
    {
        const char *what;
        QByteArray file;
        // The path to the offending field, counted from zero: sessions[1] is the second scene. In
        // that case the valid scene before it is not salvaged either.
        const char *logMentions;
    };
    const Case cases[] = {
        {"not JSON", "{\"sessions\": [", "not JSON"},
        {"no sessions key", "{\"scenes\": []}", "sessions: missing"},
        {"a scene without capturedAt",
            "{\"sessions\":[" + sceneJson("ok", "2025-03-14T08:00:00Z")
                + R"(,{"id":"0F8E4A52-3C1B-4F7A-9D2E-6B5C4A3B2C1D","name":"S","windows":[]}]})",
            "sessions[1].capturedAt"},
        {"a window without isFullscreen",
            "{\"sessions\":["
                + sceneJson("s", "2025-03-14T08:00:00Z",
                    R"([{"bundleID":"b","appName":"A","ordinal":0,"axRect":[[0,0],[10,10]],"isMinimized":false}])")
                + "]}",
            "sessions[0].windows[0].isFullscreen"},
        {"a date with a fraction of a second",
            "{\"sessions\":[" + sceneJson("s", "2025-03-14T08:00:00.250Z", goodWindow) + "]}",
            "sessions[0].capturedAt"},
        {"a date without a zone", "{\"sessions\":[" + sceneJson("s", "2025-03-14T08:00:00", goodWindow) + "]}",
            "sessions[0].capturedAt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StoreFolder folder;
        folder.write(kSessions, c.file);
        // Must be created before the store is used, because the read that logs the error happens
        // in the lines that follow.
        const LogCursor log;
        SessionStore store(folder.file(kSessions));
        // This first use triggers the read, so the file has been renamed only once this call
        // returns.
        EXPECT_TRUE(store.sessions().isEmpty());
        const QStringList aside = folder.setAside(kSessions);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(aside[0].startsWith(QLatin1String("sessions.json.unreadable-")));
        EXPECT_EQ(folder.read(aside[0]), c.file);
        EXPECT_FALSE(QFile::exists(folder.file(kSessions)));
        EXPECT_TRUE(log.contains(QStringLiteral("session"), Log::Level::Error, QLatin1String(c.logMentions)));

        // The next save starts a new file; the old one stays where it was put.
        store.upsert(scene("fresh", at(9)));
        // Exactly one scene: nothing from the rejected file finds its way into the new one.
        EXPECT_EQ(SessionStore(folder.file(kSessions)).sessions().size(), 1);
        EXPECT_EQ(folder.read(aside[0]), c.file);
    }
}

TEST(SessionStore, Operations)
{
    TestMessages::expect(QStringLiteral("session"), QStringLiteral("SessionStore save failed: sessions["));
    struct Case
    {
        const char *what;
        std::function<void(SessionStore &, StoreFolder &)> run;
    };
    const Case cases[] = {
        {"a new scene with the time of an existing one comes after it",
            [](SessionStore &store, StoreFolder &) {
                // A scene goes behind those that are newer or equally old: "second" ties with
                // "first" at 09:00 and follows it, and "older" at 08:00 comes last.
                store.upsert(scene("first", at(9)));
                store.upsert(scene("second", at(9)));
                store.upsert(scene("older", at(8)));
                EXPECT_EQ(names(store), (QStringList{"first", "second", "older"}));
            }},
        {"replacing with a newer time moves the scene to the front",
            [](SessionStore &store, StoreFolder &) {
                const QUuid id = QUuid::createUuid();
                // The shared identifier makes the third call a replacement, so two scenes remain,
                // and the move from 08:00 to 10:00 carries it past "b" at 09:00.
                store.upsert(scene("a", at(8), id));
                store.upsert(scene("b", at(9)));
                store.upsert(scene("a2", at(10), id));
                EXPECT_EQ(names(store), (QStringList{"a2", "b"}));
            }},
        {"deleting an identifier two scenes share removes both",
            [](SessionStore &store, StoreFolder &) {
                const QUuid shared = QUuid::createUuid();
                // The list is assigned directly because upserting "z" would replace "x", which has
                // the same identifier.
                store.setSessions({scene("x", at(9), shared), scene("y", at(8)), scene("z", at(7), shared)});
                QList<QUuid> deleted;
                QObject::connect(&store, &SessionStore::sessionDeleted, &store, [&](const QUuid &id) { deleted << id; });
                store.deleteSession(shared);
                EXPECT_EQ(names(store), QStringList{"y"});
                // The signal tells of the call, not of each scene removed: two scenes go, one
                // signal comes.
                EXPECT_EQ(deleted, QList<QUuid>{shared});
            }},
        {"deleting an unknown identifier rewrites the file and still calls back, after the save",
            [](SessionStore &store, StoreFolder &folder) {
                store.upsert(scene("kept", at(9)));
                const QByteArray before = folder.read(kSessions);
                // With the file gone, only a new save can bring it back. The scenes are unchanged,
                // so the bytes must equal the earlier ones.
                QFile::remove(folder.file(kSessions));
                const QUuid unknown = QUuid::createUuid();
                QList<QUuid> deleted;
                QObject::connect(&store, &SessionStore::sessionDeleted, &store, [&](const QUuid &id) {
                    deleted << id;
                    EXPECT_EQ(folder.read(kSessions), before); // already written
                });
                store.deleteSession(unknown);
                EXPECT_EQ(deleted, QList<QUuid>{unknown});
            }},
        {"renaming an unknown scene leaves the file and the observers alone",
            [](SessionStore &store, StoreFolder &folder) {
                store.upsert(scene("kept", at(9)));
                // Removing the file makes an unwanted save visible, as it would create the file
                // again.
                QFile::remove(folder.file(kSessions));
                QSignalSpy spy(&store, &SessionStore::sessionsChanged);
                store.rename(QUuid::createUuid(), QStringLiteral("n"));
                store.setLaunchMissingApps(QUuid::createUuid(), false);
                EXPECT_EQ(spy.count(), 0);
                EXPECT_FALSE(QFile::exists(folder.file(kSessions)));
            }},
        {"rename and the relaunch flag change only their field, in place",
            [](SessionStore &store, StoreFolder &folder) {
                store.upsert(scene("b", at(8)));
                store.upsert(scene("a", at(9)));
                QSignalSpy spy(&store, &SessionStore::sessionsChanged);
                // Index 1 is "b", the older scene. An empty name is accepted and kept as it is.
                store.rename(store.sessions()[1].id, QString());
                store.setLaunchMissingApps(store.sessions()[1].id, true); // already set: still saved and notified
                store.setLaunchMissingApps(store.sessions()[0].id, false);
                EXPECT_EQ(spy.count(), 3);
                EXPECT_EQ(names(store), (QStringList{"a", ""}));
                SessionStore reloaded(folder.file(kSessions));
                // Whole scenes can be compared because at(8) and at(9) have no fraction of a
                // second for the file to drop.
                EXPECT_EQ(reloaded.sessions(), store.sessions());
                EXPECT_FALSE(reloaded.sessions()[0].launchMissingApps);
            }},
        {"assigning the list neither sorts nor saves, and an equal list notifies nobody",
            [](SessionStore &store, StoreFolder &folder) {
                QSignalSpy spy(&store, &SessionStore::sessionsChanged);
                const QList<WindowSession> oldestFirst{scene("old", at(8)), scene("new", at(9))};
                store.setSessions(oldestFirst);
                // The same list object is passed twice; building it again with scene() would give
                // new identifiers and so a different list.
                store.setSessions(oldestFirst);
                EXPECT_EQ(spy.count(), 1);
                EXPECT_EQ(names(store), (QStringList{"old", "new"}));
                EXPECT_FALSE(QFile::exists(folder.file(kSessions)));
            }},
        {"a scene that is not finite fails every save and keeps the previous file",
            [](SessionStore &store, StoreFolder &folder) {
                store.upsert(scene("good", at(8)));
                const QByteArray before = folder.read(kSessions);
                WindowSession bad = scene("bad", at(9));
                // scene() already supplies window 0, so this one is windows[1]; the scene at 09:00
                // sorts ahead of "good" at 08:00, which makes it sessions[0] in the logged path.
                // JSON has no number for infinity.
                bad.windows.append(window(1, QRectF(0, 0, std::numeric_limits<double>::infinity(), 10)));
                const LogCursor log;
                store.upsert(bad);
                // The failed save does not undo the change in memory, so the bad scene stays and
                // would block later saves until it is deleted below.
                EXPECT_EQ(store.sessions().size(), 2);
                EXPECT_EQ(folder.read(kSessions), before);
                EXPECT_TRUE(log.contains(QStringLiteral("session"), Log::Level::Error,
                    QStringLiteral("SessionStore save failed: sessions[0].windows[1].axRect")));
                store.deleteSession(bad.id);
                EXPECT_EQ(SessionStore(folder.file(kSessions)).sessions().size(), 1);
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StoreFolder folder;
        SessionStore store(folder.file(kSessions));
        c.run(store, folder);
    }
}

// The signal is emitted in the middle of a deletion, so a slot that deletes again re-enters the
// store. Both deletions must complete, in memory and in the file.
TEST(SessionStore, DeletionSlotMayCallTheStoreAgain)
{
    StoreFolder folder;
    SessionStore store(folder.file(kSessions));
    store.upsert(scene("a", at(8)));
    store.upsert(scene("b", at(9)));
    int calls = 0;
    // Declared before connecting so that the slot can capture it by reference and disconnect
    // itself.
    QMetaObject::Connection deleted;
    deleted = QObject::connect(&store, &SessionStore::sessionDeleted, &store, [&](const QUuid &) {
        ++calls;
        // Has to come before the nested deletion, whose own signal would otherwise run this slot
        // again with no scene left for first() to return.
        QObject::disconnect(deleted);
        store.deleteSession(store.sessions().first().id);
    });
    // Deletes "b", the newest; the slot then deletes "a", which leaves the list empty after one
    // slot call.
    store.deleteSession(store.sessions().first().id);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(store.sessions().isEmpty());
    EXPECT_TRUE(SessionStore(folder.file(kSessions)).sessions().isEmpty());
}
