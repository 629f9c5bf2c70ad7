#include "LayoutLibraryFile.h"
#include "Models/JsonCodec.h"
#include "Persistence/LayoutStore.h"
#include "StoreTestSupport.h"
#include "support/TestMessages.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <functional>
#include <limits>

// A library file that cannot be read, moved or written, and one near the size the store may write.
using namespace LayoutLibraryFile;

TEST(LayoutStoreFile, UnreadableFileIsSetAsideAndTheDefaultsAreSeeded)
{
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("Library file"));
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
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("Library file"));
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
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("Library file"));
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("LayoutStore save failed: the file could not be read at start-up nor ke"));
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
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("LayoutStore save failed: layouts["));
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("Library file: the lock"));
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("Library file"));
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("LayoutStore save failed: the file could not be read at start-up nor ke"));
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
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("Library file"));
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

// A file the store can use only in part is copied aside, byte for byte, before any save of the
// store replaces it: a duplicate key hides everything but its last value, and an empty layout
// list is replaced by the default layouts.
TEST(LayoutStoreFile, AFileUsedOnlyInPartIsKeptBeforeItIsReplaced)
{
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("Library file"));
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
        // The migration to profiles saves while the file loads; the file is kept as it was read,
        // not as the migration rewrote it.
        {"no layouts and no profiles, with a member of another program", R"({"layouts": [], "x": [1, 2, 3]})",
            kDefaultNames, "no layouts"},
        {"nothing but an empty layout list", R"({"layouts": []})", kDefaultNames, "no layouts"},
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
    ASSERT_NO_FATAL_FAILURE(TestFiles::age(folder.file(kLibrary + QStringLiteral(".tmp-Q7x2Lp")), 3600));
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
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("LayoutStore save failed: cannot move into place"));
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
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("LayoutStore save failed"));
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("save failed"));
    StoreFolder folder;
    LayoutStore store(folder.file(kLibrary));
    const QByteArray before = folder.read(kLibrary);
    const LogCursor log;
    QStringList reported;
    QObject::connect(&store, &LayoutStore::saveFailed, &store, [&](const QString &why) { reported << why; });
    // Three bytes per character in UTF-8: past the bound with a third of its size in memory.
    const QString huge(StoreFile::maxBytes / 3 + 1, QChar(0x20AC));
    store.upsert(Layout{
        QUuid::createUuid(), QStringLiteral("Huge"), {Zone{QUuid::createUuid(), QRectF(0, 0, 1, 1), huge}}, false});
    EXPECT_EQ(store.layouts().size(), kDefaultNames.size() + 1) << "the library in memory stays whole";
    ASSERT_EQ(reported.size(), 1) << "the user is told at once";
    EXPECT_TRUE(reported.first().contains(QStringLiteral("the %1 the file may hold").arg(StoreFile::maxBytes)));
    EXPECT_FALSE(store.save());
    EXPECT_EQ(reported.size(), 2) << "and again at every save that fails, while the log says it once";
    EXPECT_TRUE(log.contains(QStringLiteral("store"), Log::Level::Error,
        QStringLiteral("the %1 the file may hold").arg(StoreFile::maxBytes)));
    EXPECT_EQ(folder.read(kLibrary), before);
    EXPECT_EQ(layoutNames(LayoutStore(folder.file(kLibrary))), kDefaultNames);

    // The bound itself is written and read.
    const auto padded = [](qsizetype characters) {
        return QJsonDocument(QJsonObject{{QStringLiteral("layouts"), QJsonArray()},
            {QStringLiteral("pad"), QString(characters, u'p')}});
    };
    const qsizetype overhead = StoreFile::encoded(padded(0)).size();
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
// than the file then takes, whatever the names and numbers; for the shortest records, and for
// records whose numbers are fractions below one or whole, it is the file's size to the byte.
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
        // Fractions below one are written "0." and their shortest digits, whole numbers as digits.
        {"fractions below one and whole numbers, to the byte", {layout({}, thirds, true)}, true},
        {"numbers of every other form",
            {layout({},
                {zone(QRectF(-0.5, 1e-7, 1.5, 1e20)), zone(QRectF(-0.0, 0.1 + 0.2, -3, 123456789)),
                    zone(QRectF(-1e-300, 2.5e-5, 1e300, 100))})},
            false},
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
