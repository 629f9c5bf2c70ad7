/*
 * Exercises how a LayoutStore keeps its library in one JSON file: seeding defaults when none
 * exists, reading and migrating older content, writing it back, and sharing it between two stores.
 * The tests start from a temporary folder and construct a store on the library path, which already
 * loads the file and, where needed, rewrites it. They then compare two views of the result: the
 * store in memory, and the file's bytes or parsed JSON. Reloading into a further store shows that
 * what was saved can be read again. The table-driven tests give each case its own folder, so no
 * case sees another's file.
 */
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

using namespace LayoutLibraryFile;

// No file is written before the store is constructed, so whatever is on disk afterwards came from
// the constructor alone; the test makes no call to save().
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
    // The width is compared exactly as a double. 1.0 - 0.7 gives 0.30000000000000004, not the
    // literal 0.3, so writing 0.3 here would fail. The two zones together then span the full
    // width.
    EXPECT_EQ(sidebar.zones[1].rect.width(), 1.0 - 0.7);
    const Layout &grid = store.layouts()[3];
    // Stops the test on a wrong count, because the loop below indexes four zones and would
    // otherwise read out of range.
    ASSERT_EQ(grid.zones.size(), 4);
    // Names are row, then column, counted from 1. For i = 1 the name "1,2" pairs with x 0.5, y 0:
    // first row, second column.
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
    // QJsonObject sorts its keys itself, so comparing keys() proves which members exist but says
    // nothing about their order in the file. The byte search further down covers the order.
    const QJsonObject json = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(json.keys(), (QStringList{"activeProfileID", "appRules", "layouts", "profiles", "spaceBindings"}));
    // Compact, top-level members in sorted order.
    EXPECT_FALSE(bytes.contains('\n'));
    // Starting at -1 lets the first key match at offset 0. A missing key also yields -1 from
    // indexOf, which is never greater than last, so absence fails the same check as wrong order.
    qsizetype last = -1;
    for (const char *key :
        {"{\"activeProfileID\":", ",\"appRules\":", ",\"layouts\":", ",\"profiles\":", ",\"spaceBindings\":"}) {
        const qsizetype at = bytes.indexOf(QByteArray(key));
        EXPECT_GT(at, last) << key;
        last = at;
    }
    // An empty list is still written as an empty array rather than left out.
    EXPECT_TRUE(bytes.contains("\"appRules\":[]"));
    EXPECT_EQ(fileMode(folder.file(kLibrary)), 0600);
    // Starting without a file must not count as finding an unusable one, so no copy is left beside
    // the library.
    EXPECT_TRUE(folder.setAside(kLibrary).isEmpty());

    // A second start reads the same library, also from a file written indented, as earlier
    // versions wrote it.
    for (const bool indented : {false, true}) {
        // The first pass reads the file just as the store left it. The second replaces it with the
        // same content indented, so only the whitespace differs between the two.
        if (indented)
            folder.write(kLibrary, QJsonDocument::fromJson(bytes).toJson(QJsonDocument::Indented));
        LayoutStore again(folder.file(kLibrary));
        EXPECT_EQ(again.layouts(), store.layouts());
        EXPECT_EQ(again.profiles(), store.profiles());
        EXPECT_EQ(again.activeProfileID(), store.activeProfileID());
    }
}

// Files that decode: the migration of the legacy bindings, the fallbacks, and what is saved.
TEST(LayoutStoreFile, LoadingMigratesAndFallsBack)
{
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("Library file"));
    const QByteArray profileP = R"({"id":"22222222-2222-4222-8222-222222222222","name":"P","bindings":[]})";
    const QByteArray profileQ = R"({"id":"33333333-3333-4333-8333-333333333333","name":"Q","bindings":[]})";
    const QByteArray space = R"({"id":"44444444-4444-4444-8444-444444444444","displayUUID":"D1","spaceOrdinal":2,
        "layoutID":"11111111-1111-4111-8111-111111111111"})";
    const QByteArray rule
        = R"({"id":"55555555-5555-4555-8555-555555555555","bundleID":"org.example.editor","appName":"Editor",
        "ignore":true})";
    // One row of the table: the file as found at start, and what must hold once a store has been
    // constructed on it.
    struct Case
    {
        const char *what;
        QByteArray file;
        // Whether loading alone changes the bytes on disk. With false, even a rewrite that only
        // altered the formatting would fail.
        bool rewritten;
        // Gets the loaded store and the JSON on disk after loading; for rows that are not
        // rewritten, that JSON is still the input.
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
                // The two legacy bindings name different layouts, and both must move into the new
                // profile in their original order, D1 then D2.
                ASSERT_EQ(store.profiles()[0].bindings.size(), 2);
                EXPECT_EQ(store.profiles()[0].bindings[1].displayUUID, QStringLiteral("D2"));
                EXPECT_EQ(store.activeProfileID(), store.profiles()[0].id);
                // The old top-level member must go once its content lives in a profile, so the
                // saved file holds the bindings in one place only.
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
                // The id starting 6666 matches neither P nor Q, so the first profile in the file,
                // P, becomes active. As the row expects no rewrite, the unmatched id stays on
                // disk.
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
                // Q is the second profile, so this result can't come from the fallback to the
                // first one. The same file has null lists and an unknown member, and neither may
                // cause an error or a rewrite.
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
                // Only the layouts are replaced. Both profiles, the active choice, the rule and
                // the workspace binding must come through, although the layout that binding refers
                // to came from the user's file and not from the defaults.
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
        // Read while the store is still alive, so a rewrite has to be complete when the
        // constructor returns; one delayed to a timer or the destructor would be missed here.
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
    // The values sit at the edges on purpose: negative and oversized rectangle numbers, a zone
    // with no name beside one with an empty name, a zoneIndex of -1, two bindings for D1 in one
    // profile, and optional members present in one entry but absent in another. The ids ending in
    // A1 to A3 also require upper-case hex digits in the output.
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
    // Text that fails to parse gives an empty object. This must be checked before the insert
    // below, which would make even that object non-empty.
    ASSERT_FALSE(withExtra.isEmpty());
    // Added to the written file but not to the fixture, so the comparison after saving passes only
    // if this member has been dropped.
    withExtra.insert(QStringLiteral("futureMember"), QJsonArray{1, 2});
    folder.write(kLibrary, QJsonDocument(withExtra).toJson());

    LayoutStore store(folder.file(kLibrary));
    ASSERT_EQ(store.layouts().size(), 2);
    EXPECT_EQ(folder.read(kLibrary), QJsonDocument(withExtra).toJson()); // loading alone writes nothing
    store.save();
    // Compared as parsed JSON, so whitespace and member order don't matter, but array order and
    // the exact numbers do: 0.3333333333333333 must come back as the same double.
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

TEST(LayoutStoreFile, TwoStoresOnOneFileKeepEachOthersChanges)
{
    // One change made through one of the two stores. Steps run one after another, so a case's last
    // step is also its last writer.
    struct Step
    {
        int store; // 0 or 1
        std::function<void(LayoutStore &)> change;
    };
    // A list of steps and a check on the library they leave behind.
    struct Case
    {
        const char *name;
        QList<Step> steps;
        std::function<void(const LayoutStore &)> check;
    };
    // Gives an empty string when the display has no layout, so a lost binding shows up as a name
    // mismatch instead of a dereference of an empty optional.
    const auto layoutBoundTo = [](const LayoutStore &store, const QString &display) {
        const std::optional<Layout> bound = store.layoutForDisplayUUID(display);
        return bound ? bound->name : QString();
    };
    // Each call makes fresh ids, so calling it twice with one name gives two different layouts.
    const auto named = [](const char *name) {
        Layout layout;
        layout.id = QUuid::createUuid();
        layout.name = QString::fromUtf8(name);
        layout.zones = {Zone{QUuid::createUuid(), QRectF(0, 0, 1, 1), std::nullopt}};
        return layout;
    };
    // Built once here, because the steps and the check capture them by reference and must speak of
    // the same two layouts.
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
                // The third bind goes through the first store, which was loaded before the second
                // bound DISP-B. Its save must keep that binding, giving three and not two.
                EXPECT_EQ(s.bindings().size(), 3);
            }},
        {"each adds a layout, one removes another",
            {{0, [&](LayoutStore &s) { s.upsert(left); }}, {1, [&](LayoutStore &s) { s.upsert(right); }},
                {1, [&](LayoutStore &s) { s.deleteLayout(s.layouts()[0].id); }}},
            // The later writer's order, then what only the other has.
            [&](const LayoutStore &s) {
                // The second store writes the four defaults and its own layout, with the first
                // store's addition after them. Deleting index 0 then leaves defaults 1 to 3,
                // right, left; the deleted one must not return from the file.
                EXPECT_EQ(layoutNames(s),
                    (QStringList{kDefaultNames[1], kDefaultNames[2], kDefaultNames[3], right.name, left.name}));
            }},
        {"both bind the same display: the later save holds",
            {{0, [&](LayoutStore &s) { s.bind(QStringLiteral("DISP-A"), s.layouts()[1].id); }},
                {1, [&](LayoutStore &s) { s.bind(QStringLiteral("DISP-A"), s.layouts()[2].id); }}},
            [&](const LayoutStore &s) {
                EXPECT_EQ(layoutBoundTo(s, QStringLiteral("DISP-A")), s.layouts()[2].name);
                // The display is the key: the later choice replaces the earlier one rather than
                // adding a second entry for DISP-A.
                EXPECT_EQ(s.bindings().size(), 1);
            }},
        {"one renames a layout the other binds",
            {{0,
                 [&](LayoutStore &s) {
                     // The copy keeps its id, so the upsert changes the existing layout, and a
                     // binding by that id still finds it.
                     Layout renamed = s.layouts()[1];
                     renamed.name = QStringLiteral("Renamed");
                     s.upsert(renamed);
                 }},
                {1, [&](LayoutStore &s) { s.bind(QStringLiteral("DISP-B"), s.layouts()[1].id); }}},
            [&](const LayoutStore &s) {
                // The second store was loaded with the old name and changes just a binding, so its
                // save must not put the old name back.
                EXPECT_EQ(layoutBoundTo(s, QStringLiteral("DISP-B")), QStringLiteral("Renamed"));
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        // The order matters: the first store seeds and saves the defaults, and the second then
        // loads that file. Both thus know the layouts by the same ids, and both are loaded before
        // any step runs, which is what makes their later saves overlap.
        LayoutStore first(folder.file(kLibrary));
        LayoutStore second(folder.file(kLibrary));
        LayoutStore *stores[] = {&first, &second};
        for (const Step &step : c.steps)
            step.change(*stores[step.store]);
        // Finding the other store's changes in the file must not be mistaken for finding a damaged
        // library.
        EXPECT_TRUE(folder.setAside(kLibrary).isEmpty());
        // A third store judges the result from the file alone, since either of the two writers
        // could look right in memory while its save had lost something.
        const LayoutStore reread(folder.file(kLibrary));
        c.check(reread);
    }
}
