/*
 * Checks how layout files are taken into a library: which layouts are accepted, under which names,
 * which files are refused with which message, and that a refusal leaves the store, its file and
 * the history callback untouched. Tests that need a real library write a file into a temporary
 * folder and import it through the fixture's run(), while two counters record saves and snapshots.
 * The naming tests call prepare() with a library made up on the spot, and one test splits the
 * import into check() and apply() so that the store can change in between. Imports that might
 * block run under a guard whose second thread ends the process when time runs out.
 */
#include "Editor/LayoutBundle.h"
#include "Editor/LayoutImport.h"
#include "Persistence/LayoutStore.h"
#include "support/TestText.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

namespace {

// Ends the test run if the guarded call has not returned within `limit`: a call that reads
// /dev/zero or opens a pipe nobody writes to never returns, and the run must say so rather
// than stall. Whether it returns at all is what is checked, not how soon.
class HangGuard
{
public:
    // Starts the watching thread at once; the guarded call then runs on the constructing thread
    // for as long as the guard is in scope. The thread takes its own copies of the label and the
    // limit, so the caller's arguments need not outlive the constructor.
    HangGuard(std::string what, std::chrono::seconds limit)
        : m_thread([this, what = std::move(what), limit] {
            std::unique_lock lock(m_mutex);
            // The predicate covers two cases: a spurious wake-up, and a guarded call so quick that
            // m_done was set before this wait began, when the notification would otherwise be
            // missed. The wait yields false only if the limit has passed with m_done still unset.
            if (!m_finished.wait_for(lock, limit, [this] { return m_done; })) {
                std::cerr << "FAILED: " << what << " did not return within " << limit.count() << " s" << std::endl;
                // Throwing or returning here could not free the other thread, which is stuck
                // inside the guarded call. _Exit ends the process without running destructors or
                // exit handlers, which might themselves wait for that thread; std::endl has
                // already flushed the message.
                std::_Exit(EXIT_FAILURE);
            }
        })
    { }
    // Reached when the guarded call has returned or thrown. It sets the flag under the mutex,
    // wakes the thread and waits for it to end; destroying a std::thread that is still joinable
    // would terminate the program.
    ~HangGuard()
    {
        {
            // The inner scope releases the mutex before the notification, so the woken thread can
            // take it straight away, and before join(), which would otherwise deadlock: the thread
            // needs the mutex to leave its wait.
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_finished.notify_all();
        m_thread.join();
    }
    // The thread holds this object's address, so a guard has to stay where it was built. Declaring
    // the copy operations deleted also keeps the compiler from providing moves.
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    // Has to stay the last member: members are built in declaration order, and the thread uses the
    // mutex, the condition variable and the flag as soon as it starts.
    std::thread m_thread;
};

// Makes a zone with a fresh id on each call. Leaving out the name gives a zone without one, which
// is a different value from a zone whose name is an empty string.
Zone zone(double x, double y, double w, double h, std::optional<QString> name = std::nullopt)
{
    return Zone{QUuid::createUuid(), QRectF(x, y, w, h), std::move(name)};
}

// The default is a single zone that fills the display. A default argument is evaluated anew at
// each call, so two layouts made this way don't share a zone id.
Layout layout(const QString &name, QList<Zone> zones = {zone(0, 0, 1, 1)}, bool autoFill = false)
{
    return Layout{QUuid::createUuid(), name, std::move(zones), autoFill};
}

QByteArray bundleBytes(const QList<Layout> &layouts)
{
    return LayoutBundle{1, layouts}.encoded().value_or(QByteArray());
}

// A library in a private folder, and the files an import reads.
class LayoutImportTest : public ::testing::Test
{
protected:
    LayoutImportTest()
        : store(dir.filePath(QStringLiteral("Paneloom/library.json")))
    {
        // Connected after the store is built, so the counter covers what happens from here on and
        // not anything the store's constructor might do. Saves made by a test's own preparations
        // do count, so such a test must compare with an earlier reading.
        QObject::connect(&store, &LayoutStore::saved, &store, [this] { ++saves; });
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        return TestFiles::writeIn(QDir(dir.path()), name, bytes);
    }

    QByteArray libraryBytes() const { return TestFiles::read(store.fileURL()); }

    QStringList names() const
    {
        QStringList result;
        for (const Layout &l : store.layouts())
            result.append(l.name);
        return result;
    }

    // Runs the whole import as one call. The callback stands in for the editor's history: the
    // tests expect it once for an import that succeeds and not at all for one that is refused.
    LayoutImport::Result run(const QString &path)
    {
        return LayoutImport::importFile(path, store, [this] { ++snapshots; });
    }

    // Must be declared before store, whose initializer builds its path from it. The reverse order
    // of destruction also means that the folder outlives the store.
    QTemporaryDir dir;
    LayoutStore store;
    int saves = 0;
    int snapshots = 0;
};

} // namespace

TEST_F(LayoutImportTest, AppendsCopiesWithNewIdentitiesInOneStepAndOneSave)
{
    // The store's starting layouts are not assumed to be none: the checks below compare with this
    // list and look at what comes after it.
    const QList<Layout> before = store.layouts();
    // The input covers what a copy could lose: zones that are not in left-to-right order, a named
    // zone, one with an empty name, one with no name, and a layout with autoFill set.
    const QList<Layout> file{
        layout(QStringLiteral("Work"), {zone(0.5, 0, 0.5, 1, QStringLiteral("Right")), zone(0, 0, 0.5, 1, QString())},
            true),
        layout(QStringLiteral("Focus"), {zone(0.1, 0.1, 0.8, 0.8)}),
    };
    const LayoutImport::Result result = run(writeFile(QStringLiteral("two.json"), bundleBytes(file)));

    ASSERT_TRUE(result.error.isEmpty()) << text(result.error);
    EXPECT_EQ(snapshots, 1);
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(store.layouts().size(), before.size() + 2);
    EXPECT_EQ(store.layouts().mid(0, before.size()), before);
    const QList<Layout> added = store.layouts().mid(before.size());
    ASSERT_EQ(result.addedIDs.size(), 2);

    // Duplicates collapse in the set, so its size equals the plain count below only if no id
    // occurs twice, be it between layouts, between zones or between the two. The imported pair
    // adds five: Work brings 1 + 2 and Focus 1 + 1.
    QSet<QUuid> ids;
    for (const Layout &l : store.layouts()) {
        ids.insert(l.id);
        for (const Zone &z : l.zones)
            ids.insert(z.id);
    }
    int idCount = 0;
    for (const Layout &l : store.layouts())
        idCount += 1 + static_cast<int>(l.zones.size());
    EXPECT_EQ(ids.size(), idCount) << "identifiers are fresh and distinct";

    for (qsizetype i = 0; i < 2; ++i) {
        EXPECT_EQ(added.at(i).id, result.addedIDs.at(i));
        EXPECT_NE(added.at(i).id, file.at(i).id);
        EXPECT_EQ(added.at(i).name, file.at(i).name);
        // Work has autoFill set in the file, so this shows that the import clears the flag instead
        // of copying it.
        EXPECT_FALSE(added.at(i).autoFill);
        ASSERT_EQ(added.at(i).zones.size(), file.at(i).zones.size());
        for (qsizetype z = 0; z < file.at(i).zones.size(); ++z) {
            EXPECT_NE(added.at(i).zones.at(z).id, file.at(i).zones.at(z).id);
            EXPECT_EQ(added.at(i).zones.at(z).rect, file.at(i).zones.at(z).rect);
            EXPECT_EQ(added.at(i).zones.at(z).name, file.at(i).zones.at(z).name);
        }
    }

    // Saved as well as held.
    LayoutStore reloaded(store.fileURL());
    EXPECT_EQ(reloaded.layouts(), store.layouts());
}

// The file is checked against a snapshot of the library (on a worker, in the editor) and taken
// in later: a library that changed meanwhile keeps its change, the names come out unique
// against it, and the file written is the library as it is then, whichever way it was made.
TEST_F(LayoutImportTest, ALibraryChangedWhileTheFileWasCheckedKeepsItsChange)
{
    const QString path = writeFile(QStringLiteral("two.json"),
        bundleBytes({layout(QStringLiteral("Work")), layout(QStringLiteral("Work (2)"))}));
    struct Case
    {
        const char *what;
        std::function<void()> meanwhile;
        QStringList added;
        bool writtenAsChecked;
    };
    // In the second case the library gains a "Work" after the check, so the file's "Work" becomes
    // "Work (2)". That now collides with the file's own "Work (2)", which gets a suffix on its
    // whole name: "Work (2) (2)". The third case changes no layout, so the names stay, but the
    // bytes encoded during the check lack the new rule and can't be what is written.
    const Case cases[] = {
        {"nothing changed", [] {}, {"Work", "Work (2)"}, true},
        {"a layout of the same name added", [this] { store.upsert(layout(QStringLiteral("Work"))); },
            {"Work (2)", "Work (2) (2)"}, false},
        {"a rule added",
            [this] {
                store.upsert(AppRule{
                    QUuid::createUuid(), QStringLiteral("org.example.A"), QStringLiteral("A"), true, std::nullopt});
            },
            {"Work", "Work (2)"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case adds to the same store, so the layouts past the first four and the rules are
        // dropped first. Without this, the "Work" left by one case would change the names expected
        // in the next.
        store.setLayouts(store.layouts().mid(0, 4));
        store.setAppRules({});
        store.save();
        LayoutImport::Checked checked = LayoutImport::check(path, store.library());
        ASSERT_TRUE(checked.error.isEmpty()) << text(checked.error);
        c.meanwhile();
        // Copied now because the next statement moves checked away, and its library is still
        // needed for the comparison at the end.
        const LayoutStore::Encoded checkedLibrary = checked.library;
        const LayoutImport::Result result = LayoutImport::apply(std::move(checked), store);
        ASSERT_TRUE(result.error.isEmpty()) << text(result.error);
        EXPECT_EQ(names().mid(names().size() - 2), c.added);

        LayoutStore reloaded(store.fileURL());
        EXPECT_EQ(reloaded.layouts(), store.layouts());
        EXPECT_EQ(reloaded.appRules(), store.appRules());
        // The library written out by the check is the file itself where nothing changed.
        EXPECT_EQ(libraryBytes() == checkedLibrary.bytes, c.writtenAsChecked);
    }
}

// Names come out unique against the library and against the layouts before them in the file.
TEST_F(LayoutImportTest, NamesAreMadeUniqueInFileOrder)
{
    struct Case
    {
        QStringList library;
        QStringList file;
        QStringList added;
    };
    // With "N" in the library, the file's two "N" become "N (2)" and "N (3)", since the first new
    // name counts as taken for the second. A name that already ends in a number gets another
    // suffix rather than a higher number. Names are compared exactly: "n" and "N " don't collide
    // with "N".
    const Case cases[] = {
        {{}, {"N", "N"}, {"N", "N (2)"}},
        {{"N"}, {"N", "N"}, {"N (2)", "N (3)"}},
        {{"N", "N (2)"}, {"N"}, {"N (3)"}},
        {{"N (2)"}, {"N (2)", "n"}, {"N (2) (2)", "n"}},
        {{"N "}, {"N"}, {"N"}},
    };
    for (const Case &c : cases) {
        QList<Layout> library;
        for (const QString &name : c.library)
            library.append(layout(name));
        QList<Layout> file;
        for (const QString &name : c.file)
            file.append(layout(name));
        const LayoutImport::Prepared prepared
            = LayoutImport::prepare(bundleBytes(file), QStringLiteral("f.json"), library);
        QStringList added;
        for (const Layout &l : prepared.layouts)
            added.append(l.name);
        EXPECT_EQ(added, c.added) << text(c.library.join(u'|')) << " + " << text(c.file.join(u'|'));
    }
}

TEST(LayoutImportRule, ZonesMustLieOnTheDisplay)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        QRectF rect;
        bool accepted;
    };
    // The edges have a tolerance of 0.001: 0.5 + 0.501 reaches 1.001 and passes, while 0.5 +
    // 0.5011 does not. The rectangle from -1e300 with width 1e300 has its right edge at 0, so its
    // left edge is what gives it away. Comparisons with NaN are false, so a rule phrased as a
    // search for values out of range would let NaN through.
    const Case cases[] = {
        {QRectF(0, 0, 1, 1), true},
        {QRectF(-0.001, -0.001, 1.001, 1.001), true},
        {QRectF(0, 0, 1.0009, 1.0009), true},
        {QRectF(0.5, 0.5, 0.501, 0.501), true},
        {QRectF(0.999, 0, 0.001, 1), true},
        {QRectF(-0.0011, 0, 0.5, 1), false},
        {QRectF(0, -0.0011, 0.5, 1), false},
        {QRectF(0, 0, 0, 1), false},
        {QRectF(0, 0, 1, 0), false},
        {QRectF(0.5, 0, -0.5, 1), false},
        {QRectF(0, 0, 1.0011, 1), false},
        {QRectF(0, 0.5, 1, 0.5011), false},
        {QRectF(0, 0, 1e300, 1), false},
        {QRectF(-1e300, 0, 1e300, 1), false},
        {QRectF(nan, 0, 1, 1), false},
        {QRectF(0, 0, nan, 1), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LayoutImport::isDisplayFraction(c.rect), c.accepted)
            << c.rect.x() << " " << c.rect.y() << " " << c.rect.width() << " " << c.rect.height();
}

// Whatever is wrong with a file, the library, its file and the history stay as they were.
TEST_F(LayoutImportTest, EveryFailureChangesNothing)
{
    const QByteArray good
        = R"({"id": "11111111-1111-4111-8111-111111111111", "name": "A", "zones": [{"id": "22222222-2222-4222-8222-222222222222", "rect": [[0, 0], [1, 1]]}]})";
    // Puts the rectangle under test into the second zone, after a valid one, so the expected
    // message must name zones[1] and not merely the first zone.
    const auto withRect = [](const char *rect) {
        return QByteArray(
                   R"({"version": 1, "layouts": [{"id": "11111111-1111-4111-8111-111111111111", "name": "A", "zones": [{"id": "22222222-2222-4222-8222-222222222222", "rect": [[0, 0], [1, 1]]}, {"id": "33333333-3333-4333-8333-333333333333", "rect": )")
            + rect + "}]}]}";
    };
    const QString stray = QStringLiteral(
        "not a part of the display (x and y at least 0, width and height above 0, right and bottom edges at most 1)");
    struct Case
    {
        QString name;
        QByteArray bytes;
        QString error;
    };
    // Both accepted shapes appear: an object with a version, and a bare array, whose error path
    // starts at [1] instead of layouts[1]. In bare.json the first layout is good, yet nothing of
    // the file is taken. 1e300 still fits a double and reaches the rectangle rule, whereas 1e400
    // overflows and is refused by the parser with an offset.
    const QList<Case> cases{
        {QStringLiteral("notes.json"), "plain text",
            QStringLiteral("Couldn't parse notes.json: illegal value at offset 1")},
        {QStringLiteral("noversion.json"), "{\"layouts\": [" + good + "]}",
            QStringLiteral("Couldn't parse noversion.json: version: missing")},
        {QStringLiteral("huge.json"), withRect("[[0, 0], [1e300, 1]]"),
            QStringLiteral("Couldn't parse huge.json: layouts[0].zones[1].rect: ") + stray},
        {QStringLiteral("negative.json"), withRect("[[0.5, 0], [-0.5, 1]]"),
            QStringLiteral("Couldn't parse negative.json: layouts[0].zones[1].rect: ") + stray},
        {QStringLiteral("outside.json"), withRect("[[0.6, 0], [0.5, 1]]"),
            QStringLiteral("Couldn't parse outside.json: layouts[0].zones[1].rect: ") + stray},
        {QStringLiteral("above.json"), withRect("[[0, -0.25], [1, 0.5]]"),
            QStringLiteral("Couldn't parse above.json: layouts[0].zones[1].rect: ") + stray},
        {QStringLiteral("flat.json"), withRect("[[0, 0], [1, 0]]"),
            QStringLiteral("Couldn't parse flat.json: layouts[0].zones[1].rect: ") + stray},
        {QStringLiteral("bare.json"),
            "[" + good
                + R"(, {"id": "44444444-4444-4444-8444-444444444444", "name": "B", "zones": [{"id": "55555555-5555-4555-8555-555555555555", "rect": [[0, 0], [2, 1]]}]}])",
            QStringLiteral("Couldn't parse bare.json: [1].zones[0].rect: ") + stray},
        {QStringLiteral("infinite.json"), withRect("[[0, 0], [1e400, 1]]"),
            QStringLiteral("Couldn't parse infinite.json: illegal number at offset 241")},
        {QStringLiteral("empty.json"), "[]", QStringLiteral("The file didn't contain any layouts.")},
        {QStringLiteral("emptybundle.json"), R"({"layouts": [], "version": 1})",
            QStringLiteral("The file didn't contain any layouts.")},
    };
    const QByteArray library = libraryBytes();
    const QList<Layout> layouts = store.layouts();
    // If the library file read as empty here, the byte comparison after the loop could hold
    // without showing anything.
    ASSERT_FALSE(library.isEmpty());
    for (const Case &c : cases) {
        const LayoutImport::Result result = run(writeFile(c.name, c.bytes));
        EXPECT_EQ(text(result.error), text(c.error)) << text(c.name);
        EXPECT_TRUE(result.addedIDs.isEmpty()) << text(c.name);
        EXPECT_EQ(store.layouts(), layouts) << text(c.name);
    }
    EXPECT_EQ(snapshots, 0);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(libraryBytes(), library);
}

// Things that are not regular files, or too large ones, are refused before they are read, so
// none of them can hold the window up.
TEST_F(LayoutImportTest, RefusesWhatIsNotASmallRegularFileWithoutReadingIt)
{
    const QString fifo = dir.filePath(QStringLiteral("pipe.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = dir.filePath(QStringLiteral("large.json"));
    {
        // The block closes the file before it is imported. Its size is one byte over the limit,
        // the smallest that must be refused.
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(LayoutImport::maxFileSize + 1)); // sparse: costs no disk
    }
    const QString folder = dir.filePath(QStringLiteral("folder.json"));
    ASSERT_TRUE(QDir().mkpath(folder));

    struct Case
    {
        QString path;
        QString error;
    };
    const QList<Case> cases{
        {QStringLiteral("/dev/zero"), QStringLiteral("Couldn't parse zero: not a regular file")},
        {fifo, QStringLiteral("Couldn't parse pipe.json: not a regular file")},
        {folder, QStringLiteral("Couldn't parse folder.json: not a regular file")},
        {large, QStringLiteral("Couldn't parse large.json: larger than 64 MiB")},
        {dir.filePath(QStringLiteral("missing.json")),
            QStringLiteral("Couldn't parse missing.json: No such file or directory")},
    };
    const QByteArray library = libraryBytes();
    for (const Case &c : cases) {
        // Turned away before reading: one that read /dev/zero or waited on the pipe would never
        // come back; the sizes are refused before reading, as the reason given shows.
        const LayoutImport::Result result = [&] {
            // The guard lives inside the lambda so that it is stood down as soon as run() returns,
            // and each path gets its full 120 seconds. The result is already formed when the
            // guard's destructor runs.
            const HangGuard guard("importing " + text(c.path), std::chrono::seconds(120));
            return run(c.path);
        }();
        EXPECT_EQ(text(result.error), text(c.error));
    }
    EXPECT_EQ(snapshots, 0);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(libraryBytes(), library);

    // Exactly the limit is read.
    const QString limit = dir.filePath(QStringLiteral("limit.json"));
    QByteArray padded = bundleBytes({layout(QStringLiteral("Padded"))});
    // Whitespace after a JSON value is allowed, so padding with spaces brings the file to exactly
    // the maximum size without changing what it holds.
    padded.append(QByteArray(LayoutImport::maxFileSize - padded.size(), ' '));
    const LayoutImport::Result result = run(writeFile(QStringLiteral("limit.json"), padded));
    EXPECT_TRUE(result.error.isEmpty()) << text(result.error);
    EXPECT_EQ(result.addedIDs.size(), 1);
}

// Layouts past the bounds no real layout comes near are refused whole, with the place in the
// file; at the bounds they are taken.
TEST_F(LayoutImportTest, RefusesLayoutsPastTheirBounds)
{
    const QString longest(LayoutImport::maxNameLength, u'n');
    const QString tooLong = longest + u'n';
    QList<Zone> most;
    // Lays the zones side by side as equal strips, the last one ending at 1 but for rounding. Each
    // passes the rectangle rule, so the number of zones is all that is being tested.
    for (qsizetype i = 0; i < LayoutImport::maxZonesPerLayout; ++i)
        most.append(zone(
            double(i) / double(LayoutImport::maxZonesPerLayout), 0, 1.0 / double(LayoutImport::maxZonesPerLayout), 1));
    QList<Zone> tooMany = most;
    tooMany.append(zone(0, 0, 1, 1));
    const QString nameTooLong = QStringLiteral("longer than %1 characters").arg(LayoutImport::maxNameLength);
    struct Case
    {
        const char *what;
        QList<Layout> file;
        QString error; // empty: taken
    };
    // The name of 8 MiB keeps the file well below the 64 MiB file limit, so the name rule has to
    // catch it. The faulty layout or zone is second in two of the cases, which checks the index in
    // the message.
    const QList<Case> cases{
        {"the longest layout name", {layout(longest)}, {}},
        {"a layout name too long", {layout(QStringLiteral("ok")), layout(tooLong)},
            QStringLiteral("layouts[1].name: ") + nameTooLong},
        {"a name of megabytes", {layout(QString(8 * 1024 * 1024, u'n'))},
            QStringLiteral("layouts[0].name: ") + nameTooLong},
        {"the longest zone name", {layout(QStringLiteral("Z"), {zone(0, 0, 1, 1, longest)})}, {}},
        {"a zone name too long", {layout(QStringLiteral("Z"), {zone(0, 0, 0.5, 1), zone(0.5, 0, 0.5, 1, tooLong)})},
            QStringLiteral("layouts[0].zones[1].name: ") + nameTooLong},
        {"the most zones", {layout(QStringLiteral("Most"), most)}, {}},
        {"too many zones", {layout(QStringLiteral("Many"), tooMany)},
            QStringLiteral("layouts[0].zones: more than %1 zones in one layout").arg(LayoutImport::maxZonesPerLayout)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Read again for each case, because the accepted ones leave their layouts in the store.
        const QList<Layout> before = store.layouts();
        const LayoutImport::Result result = run(writeFile(QStringLiteral("bounds.json"), bundleBytes(c.file)));
        if (c.error.isEmpty()) {
            EXPECT_TRUE(result.error.isEmpty()) << text(result.error);
            EXPECT_EQ(store.layouts().size(), before.size() + c.file.size());
        } else {
            EXPECT_EQ(text(result.error), text(QStringLiteral("Couldn't parse bounds.json: ") + c.error));
            EXPECT_EQ(store.layouts(), before);
        }
    }
}

// Twenty thousand layouts of one name, into a library that already has the name and some of
// its numbered forms: every one is taken, in file order, each under a name of its own.
TEST(LayoutImportNames, ThousandsOfEqualNamesComeOutDistinct)
{
    // The gaps are the point: the equal names must take (2), skip (3), take (4), skip (5) and go
    // on from (6). From the third on, the layout at index i is numbered i + 4, so the one at index
    // 19999 gets 20003, which is count + 3.
    const QList<Layout> library{
        layout(QStringLiteral("N")), layout(QStringLiteral("N (3)")), layout(QStringLiteral("N (5)"))};
    constexpr int count = 20000;
    QList<Layout> file;
    for (int i = 0; i < count; ++i)
        file.append(layout(QStringLiteral("N")));
    // By the time this one is reached, its name has been given to the first "N" of the file, so it
    // comes out as "N (2) (2)".
    file.append(layout(QStringLiteral("N (2)")));
    const LayoutImport::Prepared prepared
        = LayoutImport::prepare(bundleBytes(file), QStringLiteral("same.json"), library);
    ASSERT_TRUE(prepared.error.isEmpty()) << text(prepared.error);
    ASSERT_EQ(prepared.layouts.size(), count + 1);

    QSet<QString> all{QStringLiteral("N"), QStringLiteral("N (3)"), QStringLiteral("N (5)")};
    QStringList added;
    for (const Layout &l : prepared.layouts) {
        EXPECT_FALSE(all.contains(l.name)) << text(l.name);
        all.insert(l.name);
        added.append(l.name);
    }
    EXPECT_EQ(added.at(0), QStringLiteral("N (2)"));
    EXPECT_EQ(added.at(1), QStringLiteral("N (4)"));
    EXPECT_EQ(added.at(2), QStringLiteral("N (6)"));
    EXPECT_EQ(added.at(count - 1), QStringLiteral("N (%1)").arg(count + 3));
    EXPECT_EQ(added.at(count), QStringLiteral("N (2) (2)"));
}

// The library file may hold no more than the store reads back at the next start: an import that
// would take it past that is refused with the import's message; a little less still fits.
TEST_F(LayoutImportTest, RefusesWhatTheLibraryFileCouldNotHold)
{
    // A library a few kilobytes short of the bound: one layout with a very long name (three
    // bytes per character in UTF-8).
    Layout padding = layout(QString());
    // Stored first with an empty name to measure what everything but the name takes up in the
    // file; the name's length is worked out from that.
    store.upsert(padding);
    const qint64 base = QFileInfo(store.fileURL()).size();
    constexpr qint64 room = 3000;
    // The character takes three bytes, and the division rounds down, so up to two bytes more than
    // room stay free. If 3k + 2 bytes are to be filled, k characters fill 3k and 3002 remain. The
    // two assertions below confirm that the free space lies between 3000 and 3002 bytes.
    padding.name = QString((StoreFile::maxBytes - base - room) / 3, QChar(0x20AC));
    store.upsert(padding);
    ASSERT_GE(StoreFile::maxBytes - QFileInfo(store.fileURL()).size(), room);
    ASSERT_LT(StoreFile::maxBytes - QFileInfo(store.fileURL()).size(), room + 3);
    const QByteArray library = libraryBytes();
    const QList<Layout> before = store.layouts();
    // The two upserts above may have been counted already, so the refusal is checked against this
    // reading and not against zero.
    const int savesBefore = saves;

    // Each name is at the permitted maximum and differs from the others, so neither the name rule
    // nor renaming comes into play; together they need more space than the library file has left.
    const LayoutImport::Result refused = run(writeFile(QStringLiteral("big.json"),
        bundleBytes({layout(QString(LayoutImport::maxNameLength, u'n')),
            layout(QString(LayoutImport::maxNameLength, u'm')), layout(QString(LayoutImport::maxNameLength, u'o'))})));
    EXPECT_EQ(text(refused.error),
        "Couldn't parse big.json: with these layouts the library would take more than 64 MiB, more than it can keep");
    EXPECT_EQ(store.layouts(), before);
    // Shows that the size is checked before the history is touched: a refusal found after the
    // snapshot would leave an undo step with nothing to undo.
    EXPECT_EQ(snapshots, 0);
    EXPECT_EQ(saves, savesBefore);
    EXPECT_EQ(libraryBytes(), library);

    // A layout of a few hundred bytes still fits.
    EXPECT_TRUE(store.fitsWithAppended({layout(QStringLiteral("Small"))}));
}
