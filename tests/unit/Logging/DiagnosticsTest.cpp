/*
 * Checks the diagnostics export from end to end, along with the default export folder, the issue
 * links and the byte counts shown to the user. Most export tests inject a fixed clock, a list of
 * log entries and optional preferences through ExportSources, run the export into a temporary
 * directory, and compare the files on disk with the returned outcome. The background test instead
 * uses real settings and an event loop to check the thread, the snapshot and the owner's lifetime.
 * Because the clock is fixed, two exports into one destination would want the same folder name, so
 * tests that export repeatedly give each run its own destination.
 */
#include "Logging/Diagnostics.h"
#include "Logging/LogStore.h"
#include "Settings/UserDefaults.h"
#include "support/TestFiles.h"
#include "support/TestMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Hidden and System make stray dot files and dangling links show up too, so an unexpected entry
// fails the comparison. The extra sort is case-sensitive, unlike the default order of QDir, which
// puts Info.txt before library.json.
QStringList filesIn(const QString &path)
{
    QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Adds up the files directly in the folder, without descending into subfolders. The expected
// summaries use this measured size, so they hold whatever the length of the machine-dependent
// lines in Info.txt.
qint64 totalSize(const QString &path)
{
    qint64 total = 0;
    for (const QFileInfo &info : QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        total += info.size();
    return total;
}

// Stamps the entry with the program's own subsystem, which the export keeps. An entry from
// elsewhere has to be built by hand, as the full export test does.
LogEntry entry(const QDateTime &date, const QString &category, const QString &message)
{
    return LogEntry{date.toUTC(), QString::fromLatin1(Log::subsystem), category, Log::Level::Info, message, 1};
}

// A fixed clock and a log with the given entries.
Diagnostics::ExportSources sourcesWith(
    const QDateTime &now, QList<LogEntry> entries, std::optional<QJsonObject> preferences = std::nullopt)
{
    Diagnostics::ExportSources sources;
    sources.now = now;
    sources.preferences = std::move(preferences);
    // The reader ignores the date it is given and returns every entry, so dropping old ones is
    // left to the export itself. An empty list means a readable log with nothing in it;
    // std::nullopt means the log could not be read. The list is captured by value because the
    // function outlives this call.
    sources.readLog = [entries](const QDateTime &) { return std::optional<QList<LogEntry>>(entries); };
    return sources;
}

// The 123 milliseconds are there to be seen: log lines keep them, while Info.txt and the folder
// name stop at the second.
const QDateTime fixedNow = QDateTime(QDate(2026, 3, 7), QTime(13, 25, 9, 123), Qt::UTC);

// The folder name uses local time, while Info.txt and the log lines use UTC. One hour ahead of
// UTC, the fixed clock gives a name ending in 142509 but a log time of 13:25:09.
QString folderName(const QDateTime &now)
{
    return QStringLiteral("Paneloom-Diagnostics-") + now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
}

// None of these paths exists at the start: a test creates the store files it wants, and a missing
// one is simply left out of the export. The directory and all that was exported go away with the
// fixture.
class DiagnosticsExport : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString destination() const { return dir.filePath(QStringLiteral("out")); }
    QString library() const { return dir.filePath(QStringLiteral("data/library.json")); }
    QString sessions() const { return dir.filePath(QStringLiteral("data/sessions.json")); }
};

} // namespace

TEST_F(DiagnosticsExport, AFullExportWritesEveryFileAndSummarisesThem)
{
    TestFiles::write(library(), R"({"layouts": []})");
    TestFiles::write(sessions(), "[]");
    const QJsonObject preferences{
        {QStringLiteral("zoneGap"), 4},
        {QStringLiteral("overlayOpacity"), 0.85},
        {QStringLiteral("snapModifier"), QStringLiteral("option & <shift>")},
        {QStringLiteral("animateSnaps"), false},
        {QStringLiteral("hotkeyBindings.v1"), QJsonObject{{QStringLiteral("a"), QJsonArray{1, QStringLiteral("x")}}}},
    };
    // The export covers the last 86400 seconds, with the limit itself included: the entry at
    // -86400 stays and the one at -86401 goes. The entry from another subsystem is dropped as
    // well, so five entries become three lines.
    const QList<LogEntry> log{
        entry(fixedNow.addSecs(-86401), QStringLiteral("app"), QStringLiteral("too old")),
        entry(fixedNow.addSecs(-86400), QStringLiteral("app"), QStringLiteral("first")),
        entry(fixedNow.addSecs(-60), QStringLiteral("hotkeys"), QStringLiteral("Registered 3 hot keys")),
        LogEntry{fixedNow.toUTC(), QStringLiteral("com.other"), QStringLiteral("app"), Log::Level::Info,
            QStringLiteral("not ours"), 1},
        entry(fixedNow, QStringLiteral("store"), QStringLiteral("Saved path /x/y.json")),
    };

    const Diagnostics::ExportOutcome outcome = Diagnostics::exportDiagnostics(
        destination(), library(), sessions(), true, sourcesWith(fixedNow, log, preferences));
    ASSERT_TRUE(outcome.result) << outcome.error.toStdString();
    const QString folder = outcome.result->url.toLocalFile();
    EXPECT_EQ(folder, QDir(destination()).filePath(folderName(fixedNow)));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // st_mode also holds the file type, hence the mask. Only the owner may enter the folder,
    // whatever the umask would have allowed.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    EXPECT_EQ(filesIn(folder),
        (QStringList{QStringLiteral("Info.txt"), QStringLiteral("library.json"), QStringLiteral("log.txt"),
            QStringLiteral("preferences.json"), QStringLiteral("sessions.json")}));
    EXPECT_EQ(TestFiles::read(folder + QStringLiteral("/library.json")), TestFiles::read(library()));
    EXPECT_EQ(TestFiles::read(folder + QStringLiteral("/sessions.json")), TestFiles::read(sessions()));

    const QStringList info
        = QString::fromUtf8(TestFiles::read(folder + QStringLiteral("/Info.txt"))).split(QLatin1Char('\n'));
    ASSERT_EQ(info.size(), 8); // seven lines, each ended by a line feed
    EXPECT_EQ(info[0], QStringLiteral("Paneloom %1 (%2)").arg(Diagnostics::shortVersion(), Diagnostics::build()));
    EXPECT_EQ(info[1], QStringLiteral("Generated: 2026-03-07 13:25:09 +0000"));
    EXPECT_EQ(info[2], QStringLiteral("OS: ") + Diagnostics::operatingSystemVersion());
    // The hardware text differs between machines, so the test asks only that something other than
    // a space follows the label.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Hardware: \\S")).match(info[3]).hasMatch())
        << info[3].toStdString();
    EXPECT_EQ(info[4], QStringLiteral("Locale: ") + QLocale::system().name());
    EXPECT_EQ(info[5], QStringLiteral("Window manager: found"));
    EXPECT_EQ(info[6], QStringLiteral("Process arguments: ") + QCoreApplication::arguments().join(QLatin1Char(' ')));
    EXPECT_EQ(info[7], QString());

    // The preferences as the program stores them: JSON that reads back as the same object, types
    // and all.
    const QByteArray stored = TestFiles::read(folder + QStringLiteral("/preferences.json"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(stored, &parseError);
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << stored.toStdString();
    EXPECT_EQ(document.object(), preferences);
    // A number must not come back as the string "4", nor a flag as 0. JSON has a single number
    // type, so an integer also answers to isDouble.
    EXPECT_TRUE(document.object().value(QStringLiteral("zoneGap")).isDouble());
    EXPECT_TRUE(document.object().value(QStringLiteral("animateSnaps")).isBool());
    EXPECT_TRUE(stored.contains("\"snapModifier\": \"option & <shift>\"")) << "text as it was, not escaped";

    // Lines run from oldest to newest, carry the category but not the level, and each ends with a
    // line feed. The entry 60 seconds before the fixed time shows as 13:24:09.
    EXPECT_EQ(TestFiles::read(folder + QStringLiteral("/log.txt")),
        "2026-03-06T13:25:09.123Z [app] first\n"
        "2026-03-07T13:24:09.123Z [hotkeys] Registered 3 hot keys\n"
        "2026-03-07T13:25:09.123Z [store] Saved path /x/y.json\n");

    EXPECT_EQ(outcome.result->summary,
        QStringLiteral("5 files, %1 — 3 log lines").arg(Diagnostics::formatByteCount(totalSize(folder))));
}

// Leaves out one source after another. Info.txt is written in every row; the other files appear,
// and are counted, only when their source was there.
TEST_F(DiagnosticsExport, CountsOnlyWhatWasWritten)
{
    struct Case
    {
        const char *name;
        bool library;
        bool sessions;
        bool preferences;
        bool logReadable;
        QStringList files;
        // The summary is built from two parts around the size, which is measured after the export.
        // The first also covers the singular, "1 file, ".
        const char *countPart;
        const char *logPart;
    };
    const Case cases[] = {
        {"only the information text", false, false, false, false, {QStringLiteral("Info.txt")}, "1 file, ",
            "log query unavailable"},
        {"preferences and an empty log", false, false, true, true,
            {QStringLiteral("Info.txt"), QStringLiteral("log.txt"), QStringLiteral("preferences.json")}, "3 files, ",
            "0 log lines"},
        {"scenes only", false, true, false, true,
            {QStringLiteral("Info.txt"), QStringLiteral("log.txt"), QStringLiteral("sessions.json")}, "3 files, ",
            "0 log lines"},
        {"library, unreadable log", true, false, false, false,
            {QStringLiteral("Info.txt"), QStringLiteral("library.json")}, "2 files, ", "log query unavailable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share the fixture's directory, so a store file left by one row would otherwise
        // be exported and counted in the next.
        QFile::remove(library());
        QFile::remove(sessions());
        if (c.library)
            TestFiles::write(library(), "{}");
        if (c.sessions)
            TestFiles::write(sessions(), "[]");
        Diagnostics::ExportSources sources = sourcesWith(fixedNow, {},
            c.preferences ? std::optional<QJsonObject>(QJsonObject{{QStringLiteral("k"), 1}}) : std::nullopt);
        // An unreadable log leaves no log.txt at all, whereas an empty one still produces the file
        // and is reported as 0 lines.
        if (!c.logReadable)
            sources.readLog = [](const QDateTime &) { return std::optional<QList<LogEntry>>(); };
        const QString out = dir.filePath(QString::fromLatin1(c.name));

        const Diagnostics::ExportOutcome outcome
            = Diagnostics::exportDiagnostics(out, library(), sessions(), false, sources);
        ASSERT_TRUE(outcome.result) << outcome.error.toStdString();
        const QString folder = outcome.result->url.toLocalFile();
        EXPECT_EQ(filesIn(folder), c.files);
        EXPECT_EQ(outcome.result->summary,
            QLatin1String(c.countPart) + Diagnostics::formatByteCount(totalSize(folder)) + QStringLiteral(" — ")
                + QLatin1String(c.logPart));
        if (c.logReadable) {
            // An empty log still gives a file with a single line feed, and that one byte is part
            // of the size in the summary.
            EXPECT_EQ(TestFiles::read(folder + QStringLiteral("/log.txt")), "\n");
        }
        EXPECT_TRUE(TestFiles::read(folder + QStringLiteral("/Info.txt")).contains("\nWindow manager: not found\n"));
    }
}

// Covers both sides of the cap. Reaching it is enough for the note: 10000 entries are all written
// and still reported as capped, while 9999 are not.
TEST_F(DiagnosticsExport, TheLogStopsAtTenThousandOldestLines)
{
    struct Case
    {
        int entries;
        int lines;
        const char *logPart;
    };
    const Case cases[] = {
        {1, 1, "1 log line"},
        {9999, 9999, "9999 log lines"},
        {10000, 10000, "10000 log lines (capped)"},
        {10001, 10000, "10000 log lines (capped)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entries);
        QList<LogEntry> log;
        // Entries lie one millisecond apart, starting an hour before the fixed time. Even 10001 of
        // them span just 10 seconds, well inside the day that is exported, so the cap alone can
        // drop a line.
        for (int i = 0; i < c.entries; ++i)
            log.append(
                entry(fixedNow.addSecs(-3600).addMSecs(i), QStringLiteral("drag"), QStringLiteral("line %1").arg(i)));
        const Diagnostics::ExportOutcome outcome = Diagnostics::exportDiagnostics(
            dir.filePath(QString::number(c.entries)), library(), sessions(), false, sourcesWith(fixedNow, log));
        ASSERT_TRUE(outcome.result) << outcome.error.toStdString();
        const QStringList lines
            = QString::fromUtf8(TestFiles::read(outcome.result->url.toLocalFile() + QStringLiteral("/log.txt")))
                  .split(QLatin1Char('\n'));
        // The line feed at the end of the last line makes split return one more, empty, string.
        ASSERT_EQ(lines.size(), c.lines + 1);
        EXPECT_TRUE(lines.first().endsWith(QStringLiteral(" [drag] line 0")));
        // Tells which end was cut: with 10001 entries the last line is number 9999, so the newest
        // entry, number 10000, is the one left out.
        EXPECT_TRUE(lines[c.lines - 1].endsWith(QStringLiteral(" [drag] line %1").arg(c.lines - 1)));
        EXPECT_TRUE(outcome.result->summary.endsWith(QStringLiteral(" — ") + QLatin1String(c.logPart)))
            << outcome.result->summary.toStdString();
    }
}

// Whatever already has the folder's name, the export makes a new folder of its own and writes
// nothing through a link.
TEST_F(DiagnosticsExport, ANameClashNeverWritesIntoSomethingThatWasThere)
{
    struct Case
    {
        const char *name;
        // Receives the path the export would choose first and an empty folder outside the
        // destination for links to point to. It runs before the export and occupies one or more
        // names.
        std::function<void(const QString &base, const QString &elsewhere)> prepare;
        const char *expectedSuffix;
    };
    const Case cases[] = {
        {"a folder", [](const QString &base, const QString &) { QDir().mkpath(base); }, "-2"},
        {"a link to a folder", [](const QString &base, const QString &elsewhere) { QFile::link(elsewhere, base); },
            "-2"},
        {"a dangling link",
            [](const QString &base, const QString &elsewhere) {
                // QFile::exists follows links and reports false for this one, so a plain existence
                // check would take the name as free.
                QFile::link(elsewhere + QStringLiteral("/gone"), base);
            },
            "-2"},
        {"a folder and a link after it",
            [](const QString &base, const QString &elsewhere) {
                // Takes both the plain name and the first alternative. Numbering starts at 2, so
                // the export has to go on to "-3".
                QDir().mkpath(base);
                QFile::link(elsewhere, base + QStringLiteral("-2"));
            },
            "-3"},
        {"a file", [](const QString &base, const QString &) { TestFiles::write(base, "x"); }, "-2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath(QString::fromLatin1(c.name));
        const QString elsewhere = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(" elsewhere"));
        QDir().mkpath(out);
        QDir().mkpath(elsewhere);
        const QString base = QDir(out).filePath(folderName(fixedNow));
        c.prepare(base, elsewhere);
        // Taken after the clash has been set up, so that the size check at the end proves that
        // exactly one entry was added.
        const QStringList before = filesIn(out);

        const Diagnostics::ExportOutcome outcome
            = Diagnostics::exportDiagnostics(out, library(), sessions(), false, sourcesWith(fixedNow, {}));
        ASSERT_TRUE(outcome.result) << outcome.error.toStdString();
        EXPECT_EQ(outcome.result->url.toLocalFile(), base + QLatin1String(c.expectedSuffix));
        EXPECT_FALSE(QFileInfo(outcome.result->url.toLocalFile()).isSymLink());
        // Had the export followed a link, its files would have turned up here.
        EXPECT_TRUE(filesIn(elsewhere).isEmpty());
        EXPECT_EQ(filesIn(out).size(), before.size() + 1);
    }
}

TEST_F(DiagnosticsExport, FailuresStopTheExportOrAreLogged)
{
    // Announced before the export that logs it. This is the whole text, with the reason given for
    // the failed open; the search of the log further down compares only the part up to the colon.
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Diagnostics copy failed for library.json: file to open is a directory"));
    // The destination cannot be created: nothing is written.
    TestFiles::write(dir.filePath(QStringLiteral("plain file")), "x");
    // A path below a regular file cannot be created by any user, so this fails even where the
    // tests run with full rights, which a read-only folder would not ensure.
    const Diagnostics::ExportOutcome failed = Diagnostics::exportDiagnostics(
        dir.filePath(QStringLiteral("plain file/out")), library(), sessions(), false, sourcesWith(fixedNow, {}));
    EXPECT_FALSE(failed.result);
    EXPECT_FALSE(failed.error.isEmpty());

    // A store file that cannot be read is logged, skipped and not counted.
    QDir().mkpath(library());
    // The log store stamps entries with the real time, not fixedNow, so the search starts from the
    // system clock, with a second to spare.
    const QDateTime since = QDateTime::currentDateTimeUtc().addSecs(-1);
    const Diagnostics::ExportOutcome outcome
        = Diagnostics::exportDiagnostics(destination(), library(), sessions(), false, sourcesWith(fixedNow, {}));
    ASSERT_TRUE(outcome.result) << outcome.error.toStdString();
    // The two are Info.txt and log.txt: the library path is a directory and fails to copy, and
    // there is no sessions file.
    EXPECT_TRUE(outcome.result->summary.startsWith(QStringLiteral("2 files, ")));
    bool copyLogged = false;
    bool exportLogged = false;
    // The store is shared by the whole process and may hold entries from other tests, so the loop
    // looks for the two messages among all the entries instead of expecting an exact list.
    for (const LogEntry &e : LogStore::shared().entries(since, 1000)) {
        copyLogged = copyLogged
            || (e.level == Log::Level::Error && e.category == QLatin1String("app")
                && e.message.startsWith(QStringLiteral("Diagnostics copy failed for library.json: ")));
        exportLogged = exportLogged
            || (e.level == Log::Level::Info
                && e.message == QStringLiteral("Exported diagnostics to ") + outcome.result->url.toLocalFile());
    }
    EXPECT_TRUE(copyLogged);
    EXPECT_TRUE(exportLogged);
}

// Checks two promises of the background export: the outcome arrives on the main thread, with the
// preferences as they were at the call, and nothing arrives once the owner is gone.
TEST(Diagnostics, BackgroundExportReportsOnTheMainThreadWhileItsOwnerLives)
{
    QTemporaryDir dir;
    UserDefaults defaults{QString()};
    defaults.set(QStringLiteral("zoneGap"), 3);

    QObject owner;
    std::optional<Diagnostics::ExportOutcome> received;
    QThread *deliveredOn = nullptr;
    QEventLoop loop;
    // The callback refers to local variables, which is sound because the loop below keeps this
    // function running until the outcome arrives.
    Diagnostics::exportDiagnosticsInBackground(&owner, dir.filePath(QStringLiteral("a")), QString(), QString(), true,
        defaults.all(), [&](const Diagnostics::ExportOutcome &outcome) {
            received = outcome;
            deliveredOn = QThread::currentThread();
            loop.quit();
        });
    // The snapshot was taken when the export started.
    defaults.set(QStringLiteral("zoneGap"), 5);
    // Ends the wait after 10 seconds if no outcome comes, so the test fails with "no outcome"
    // instead of hanging.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(received && received->result) << (received ? received->error.toStdString() : "no outcome");
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
    EXPECT_TRUE(TestFiles::read(received->result->url.toLocalFile() + QStringLiteral("/preferences.json"))
                    .contains("\"zoneGap\": 3"));

    auto gone = std::make_unique<QObject>();
    bool called = false;
    Diagnostics::exportDiagnosticsInBackground(gone.get(), dir.filePath(QStringLiteral("b")), QString(), QString(),
        true, defaults.all(), [&](const Diagnostics::ExportOutcome &) { called = true; });
    // No event loop runs between the call and this line, so a result queued for the main thread
    // cannot be delivered before its owner is destroyed.
    gone.reset();
    // Both steps are needed for the check to mean something. First the pool finishes its work,
    // then the main thread handles what was queued; without them `called` could be false just
    // because it was too early.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST(Diagnostics, DefaultExportFolderIsTheDesktopElseHome)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QDir(desktop).removeRecursively();
    // writableLocation names the desktop folder whether or not it exists. The export therefore has
    // to test for the folder itself and fall back to the home directory.
    EXPECT_EQ(Diagnostics::defaultExportFolder(), QDir::homePath());
    QDir().mkpath(desktop);
    EXPECT_EQ(Diagnostics::defaultExportFolder(), desktop);
    QDir(desktop).removeRecursively();
}

// The last row packs the characters that have a meaning in a query into the title and puts a plus
// into the template name. Each must come back unchanged after decoding.
TEST(Diagnostics, NewIssueLinksCarryTheirQueryItemsExactly)
{
    struct Case
    {
        const char *templateName;
        const char *titlePrefix;
    };
    const Case cases[] = {
        {"bug.yml", "[Bug] "},
        {"feature.yml", "[Feature] "},
        {"a+b.yml", "C++ & friends = 100% #1?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.titlePrefix);
        const QUrl url = Diagnostics::newIssueURL(QString::fromUtf8(c.templateName), QString::fromUtf8(c.titlePrefix));
        ASSERT_TRUE(url.isValid());
        EXPECT_EQ(url.scheme(), Diagnostics::issuesURL().scheme());
        EXPECT_EQ(url.host(), Diagnostics::issuesURL().host());
        EXPECT_EQ(url.path(), Diagnostics::issuesURL().path() + QStringLiteral("/new"));
        // Together with the line above, this shows that the base address does not itself end in
        // /new, so the suffix is added once.
        EXPECT_FALSE(url.path().endsWith(QStringLiteral("/new/new")));

        const QString encoded = url.toString(QUrl::FullyEncoded);
        // Cuts at the first question mark, which starts the query. The one in the last title comes
        // later and does no harm.
        const QString query = encoded.mid(encoded.indexOf(QLatin1Char('?')) + 1);
        // Many servers read a plus in a query as a space, so "C++" has to travel as C%2B%2B and a
        // space as %20.
        EXPECT_FALSE(query.contains(QLatin1Char('+'))) << query.toStdString();
        EXPECT_FALSE(query.contains(QLatin1Char(' ')));
        const QList<std::pair<QString, QString>> items = QUrlQuery(query).queryItems(QUrl::FullyDecoded);
        // A bare ampersand in the title would split it and give more than three items.
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items[0], std::make_pair(QStringLiteral("template"), QString::fromUtf8(c.templateName)));
        EXPECT_EQ(items[1], std::make_pair(QStringLiteral("title"), QString::fromUtf8(c.titlePrefix)));
        EXPECT_EQ(items[2].first, QStringLiteral("body"));
        EXPECT_EQ(items[2].second,
            QStringLiteral("<!-- Auto-filled by Paneloom. Edit freely; the fields below help us reproduce. -->\n\n"
                           "**Version:** %1 (%2)\n**OS:** %3\n\n")
                .arg(Diagnostics::shortVersion(), Diagnostics::build(), Diagnostics::operatingSystemVersion()));
    }
}

TEST(Diagnostics, ByteCountsReadLikeFileSizes)
{
    struct Case
    {
        qint64 bytes;
        const char *text;
    };
    // Units are powers of 1000. Kilobytes are rounded to whole numbers, megabytes to one decimal
    // and gigabytes to two, with trailing zeros dropped: 1499 gives 1 KB, 1500 gives 2 KB and
    // 2000000 gives 2 MB. The unit follows the rounded value, so 999500 bytes, which would round
    // to 1000 KB, read as 1 MB. The last row is beyond 32 bits.
    const Case cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {48000, "48 KB"},
        {999499, "999 KB"},
        {999500, "1 MB"},
        {1500000, "1.5 MB"},
        {2000000, "2 MB"},
        {1234567, "1.2 MB"},
        {1234567890, "1.23 GB"},
        {5000000000, "5 GB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Diagnostics::formatByteCount(c.bytes), QLatin1String(c.text)) << c.bytes;
}
