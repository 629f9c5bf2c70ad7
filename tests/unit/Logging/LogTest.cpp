/*
 * Checks that messages sent through the category loggers reach the shared store with their
 * category, level and text intact, and that a store of its own keeps only the newest entries
 * within its limit. The remaining cases cover text lookup without string tables, the choice of
 * plural and the date format. LogStore::shared() outlives a single test, so the logger cases take
 * a start time first and look only at the end of the returned list. Logging filter rules and the
 * search root for string tables are global too; the tests that change them reset them.
 */
#include "Localization/DateText.h"
#include "Localization/L10n.h"
#include "Logging/Log.h"
#include "Logging/LogStore.h"
#include "support/TestMessages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Log, EntriesReachTheStoreInClearWithTheirCategoryAndLevel)
{
    // Both messages are declared before they are logged; a declared message that never came would
    // fail the test after its body.
    TestMessages::expect(QStringLiteral("hotkeys"), QStringLiteral("Failed to register hotkey for"));
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("still running after a fault"));
    // One second of slack keeps the new entries inside the window even if their times are stored
    // more coarsely than the clock reads.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    Log::hotkeys().error(
        QStringLiteral("Failed to register hotkey for %1: %2").arg(QStringLiteral("/tmp/a b"), Log::boolean(false)));
    // Getting past this line shows that a fault is logged and returns, rather than ending the
    // program.
    Log::store().fault(QStringLiteral("still running after a fault"));
    const QList<LogEntry> entries = LogStore::shared().entries(before, 10000);
    ASSERT_GE(entries.size(), 2);
    // Entries come oldest first, so the error sits just before the fault, whatever earlier tests
    // have left in the shared store.
    const LogEntry &first = entries[entries.size() - 2];
    EXPECT_EQ(first.subsystem, QStringLiteral("com.orvaneapp.paneloom"));
    EXPECT_EQ(first.category, QStringLiteral("hotkeys"));
    EXPECT_EQ(first.level, Log::Level::Error);
    EXPECT_EQ(first.message, QStringLiteral("Failed to register hotkey for /tmp/a b: false"));
    EXPECT_EQ(entries.last().level, Log::Level::Fault);
    EXPECT_TRUE(QFile::exists(LogStore::shared().filePath()));
}

TEST(Log, ADebugMessageIsPutTogetherOnlyWhenTheCategoryShowsDebugOutput)
{
    const Log::Logger &logger = Log::drag();
    const QString rules = QStringLiteral("%1.%2.debug=").arg(QLatin1String(Log::subsystem), logger.category());
    int made = 0;
    // The logger gets a callable instead of a finished text; the counter shows whether it was run.
    const auto message = [&] {
        ++made;
        return QStringLiteral("motion");
    };
    QLoggingCategory::setFilterRules(rules + QStringLiteral("false"));
    logger.debug(message);
    EXPECT_EQ(made, 0);
    QLoggingCategory::setFilterRules(rules + QStringLiteral("true"));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    logger.debug(message);
    // Filter rules hold for the whole process, so they are cleared before the checks that may
    // leave the test early.
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(made, 1);
    const QList<LogEntry> entries = LogStore::shared().entries(before, 10000);
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.last().message, QStringLiteral("motion"));
    EXPECT_EQ(entries.last().level, Log::Level::Debug);
}

TEST(LogStore, KeepsTheNewestEntriesWithinALimit)
{
    LogStore store(QString(), 5);
    // Eight entries, 0 to 7, go into a store limited to five, which leaves 3 to 7.
    for (int i = 0; i < 8; ++i)
        store.append(QStringLiteral("app"), Log::Level::Info, QString::number(i));
    const QList<LogEntry> all = store.entries(QDateTime::currentDateTimeUtc().addDays(-1), 100);
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all.first().message, QStringLiteral("3"));
    // A smaller limit on the query also takes from the new end: 6 and 7, still oldest first.
    const QList<LogEntry> two = store.entries(QDateTime::currentDateTimeUtc().addDays(-1), 2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two.last().message, QStringLiteral("7"));
    EXPECT_TRUE(store.entries(QDateTime::currentDateTimeUtc().addDays(1), 100).isEmpty());
}

TEST(L10n, WithoutStringTablesEveryTextIsEnglish)
{
    QTemporaryDir empty;
    L10n::setSearchRootForTesting(empty.path());
    EXPECT_TRUE(L10n::resourceBundle().isEmpty());
    EXPECT_EQ(L10n::text("Save Scene…"), QStringLiteral("Save Scene…"));
    EXPECT_EQ(L10n::text("scene.save.menuItem", "Save Scene…"), QStringLiteral("Save Scene…"));

    // A resource bundle beside a bare executable is found.
    ASSERT_TRUE(QDir(empty.path()).mkdir(QStringLiteral("Paneloom_Paneloom.bundle")));
    // The root is set again once the folder exists, so the result does not hang on whether an
    // earlier search was remembered.
    L10n::setSearchRootForTesting(empty.path());
    EXPECT_EQ(L10n::resourceBundle(), empty.path() + QStringLiteral("/Paneloom_Paneloom.bundle"));
    EXPECT_EQ(L10n::text("Halves"), QStringLiteral("Halves"));
    L10n::setSearchRootForTesting(QString());
}

TEST(L10n, ACountPicksTheSingularOnlyForOne)
{
    struct Case
    {
        qint64 n;
        const char *expected;
    };
    // Zero takes the plural, and so does 11, although it ends in 1.
    for (const Case &c :
        {Case{0, "(0 displays)"}, Case{1, "(1 display)"}, Case{2, "(2 displays)"}, Case{11, "(11 displays)"}}) {
        EXPECT_EQ(L10n::plural("(%n display)", "(%n displays)", c.n), QLatin1String(c.expected));
    }
}

TEST(DateText, AMomentIsAMediumDateAndAShortTimeOfTheLocale)
{
    // The seconds are not zero, so a format that showed them would fail; day 6 and month 12 cannot
    // be mistaken for each other.
    const QDateTime when(QDate(2026, 12, 6), QTime(9, 5, 42));
    struct Case
    {
        const char *locale;
        const char *expected;
    };
    const Case cases[] = {
        {"en_US", "Dec 6, 2026 9:05 AM"},
        {"en_GB", "6 Dec 2026 09:05"},
        {"de_DE", "6. Dez. 2026 09:05"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DateText::mediumDateShortTime(when, QLocale(QString::fromLatin1(c.locale))),
            QString::fromUtf8(c.expected))
            << c.locale;
    }
}
