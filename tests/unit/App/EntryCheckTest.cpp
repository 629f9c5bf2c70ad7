/*
 * Checks the start-up decision from its parts upwards: the verdict for a given bundle, the texts
 * it writes, the reading of the tracer from process status, and the identifier taken from a bundle
 * folder. EntryCheck::run gets its bundle, process id, debugger question and writer as arguments,
 * so the cases run inside the test program without ending it. An empty result means the program
 * goes on; a number is its exit status. The last test joins the halves by handing what MainBundle
 * reads from disk to the bundle check.
 */
#include "App/EntryCheck.h"
#include "Settings/MainBundle.h"
#include "support/LogCursor.h"
#include "support/TestMessages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(EntryCheck, DecidesFromIdentifierAndExactSuffixAndOnlyAsksForADebuggerOnFailure)
{
    // The Exits cases log this fault on purpose, so it is announced before the first of them runs.
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("exiting: unbundled binary, bundleIdentifier"));
    enum class Outcome { Runs, WarnsAndRuns, Exits };
    struct Case
    {
        const char *name;
        QString path;
        std::optional<QString> identifier;
        bool debugger;
        Outcome outcome;
    };
    const QString id = QStringLiteral("com.orvaneapp.paneloom");
    // A case passes only with an identifier and a path that ends exactly in ".app": a trailing
    // slash or capitals fail although the identifier is there. The debugger's answer matters only
    // after that check has failed.
    const Case cases[] = {
        {"bundled", QStringLiteral("/opt/build/Paneloom.app"), id, false, Outcome::Runs},
        {"bundled under a debugger", QStringLiteral("/opt/build/Paneloom.app"), id, true, Outcome::Runs},
        {"no identifier", QStringLiteral("/opt/build/Paneloom.app"), std::nullopt, false, Outcome::Exits},
        {"trailing slash", QStringLiteral("/opt/build/Paneloom.app/"), id, false, Outcome::Exits},
        {"capital suffix", QStringLiteral("/opt/build/Paneloom.APP"), id, false, Outcome::Exits},
        {"bare build folder", QStringLiteral("/opt/build"), id, false, Outcome::Exits},
        {"bare under a debugger", QStringLiteral("/opt/build"), std::nullopt, true, Outcome::WarnsAndRuns},
        {"placeholders in the path", QStringLiteral("/home/%2 %1/build"), id, false, Outcome::Exits},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the run, so that the entries read afterwards are this case's own and the
        // counts below start from zero.
        const LogCursor before;
        int debuggerQuestions = 0;
        QList<QByteArray> written;
        const std::optional<int> status = EntryCheck::run(
            BundleInfo{c.path, c.identifier}, 4242,
            [&] {
                ++debuggerQuestions;
                return c.debugger;
            },
            [&](const QByteArray &text) { written.append(text); });

        const QList<LogEntry> entries = before.entries(QStringLiteral("app"));
        ASSERT_FALSE(entries.isEmpty());
        // The entry is logged first, whatever the outcome.
        EXPECT_EQ(entries.first().level, Log::Level::Info);
        // The path is appended, not filled in with arg(), so that a path holding "%2 %1" is
        // compared as it stands.
        EXPECT_EQ(entries.first().message, QStringLiteral("Paneloom binary entry, pid=4242, bundlePath=") + c.path);

        switch (c.outcome) {
        case Outcome::Runs:
            EXPECT_FALSE(status);
            EXPECT_TRUE(written.isEmpty());
            // This also holds for the bundled case whose debugger answer is true: a passing bundle
            // must not cause the question at all.
            EXPECT_EQ(debuggerQuestions, 0);
            EXPECT_EQ(entries.size(), 1);
            break;
        case Outcome::WarnsAndRuns:
            EXPECT_FALSE(status);
            ASSERT_EQ(written.size(), 1);
            EXPECT_EQ(written.first(), EntryCheck::debuggerWarningText());
            // The warning goes to the writer alone; the log keeps just the entry line, unlike an
            // exit, which adds a fault.
            EXPECT_EQ(entries.size(), 1);
            break;
        case Outcome::Exits:
            ASSERT_TRUE(status);
            EXPECT_EQ(*status, 1);
            ASSERT_EQ(written.size(), 1);
            EXPECT_EQ(written.first(), EntryCheck::errorText());
            ASSERT_EQ(entries.size(), 2);
            EXPECT_EQ(entries[1].level, Log::Level::Fault);
            // The arg() with two strings fills both places in one pass. Chained calls would
            // replace the "%1" inside the path of the last case as well.
            EXPECT_EQ(entries[1].message,
                QStringLiteral("exiting: unbundled binary, bundleIdentifier=%1, bundlePath=%2")
                    .arg(c.identifier.value_or(QStringLiteral("(nil)")), c.path));
            break;
        }
    }
}

TEST(EntryCheck, TextsAreWholeLinesEndingInNewlines)
{
    const QString error = QString::fromUtf8(EntryCheck::errorText());
    const QStringList errorLines = error.split(QLatin1Char('\n'));
    // Splitting yields one part more than there are newlines, so a missing final newline would
    // give seven parts and a text after it a last part that is not empty.
    ASSERT_EQ(errorLines.size(), 8); // seven lines, each ended
    EXPECT_TRUE(errorLines.last().isEmpty());
    EXPECT_EQ(errorLines[0], QStringLiteral("Paneloom must be launched from Paneloom.app, not the bare CMake binary."));
    EXPECT_TRUE(errorLines[1].isEmpty());
    EXPECT_TRUE(errorLines[2].startsWith(QStringLiteral("Run:  ")));
    EXPECT_TRUE(errorLines[3].isEmpty());
    EXPECT_EQ(errorLines[4], QStringLiteral("Running the unbundled binary would register a phantom \"exec\" entry in"));

    const QString warning = QString::fromUtf8(EntryCheck::debuggerWarningText());
    const QStringList warningLines = warning.split(QLatin1Char('\n'));
    ASSERT_EQ(warningLines.size(), 5);
    EXPECT_TRUE(warningLines[0].startsWith(QStringLiteral("\u26A0\uFE0F  Paneloom is running unbundled")));
    // The fifth character must differ from a space, which fixes the indent of the following lines
    // at exactly four.
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(warningLines[i].startsWith(QStringLiteral("    ")) && warningLines[i][4] != QLatin1Char(' ')) << i;
}

TEST(EntryCheck, ReadsTheTracerFromProcessStatus)
{
    struct Case
    {
        const char *status;
        bool traced;
    };
    // A tracer counts only as a number other than zero. The line may be the last one without a
    // newline, and a missing line or one that is no number means untraced.
    const Case cases[] = {
        {"Name:\tPaneloom\nState:\tS (sleeping)\nTracerPid:\t0\nUid:\t0\n", false},
        {"Name:\tPaneloom\nTracerPid:\t31337\nUid:\t0\n", true},
        {"TracerPid:\t12", true},
        {"Name:\tPaneloom\nUid:\t0\n", false},
        {"TracerPid:\tgarbage\n", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EntryCheck::tracedIn(QByteArray(c.status)), c.traced) << c.status;
    // This test program runs untraced (or under a debugger: then the answer must say so).
    QFile status(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    // Both sides look at the same process, so the comparison holds with or without a debugger as
    // long as none attaches between the two readings.
    EXPECT_EQ(EntryCheck::isDebuggerAttached(), EntryCheck::tracedIn(status.readAll()));
}

TEST(MainBundle, TheIdentifierIsTheIdOfTheApplicationDesktopEntry)
{
    struct File
    {
        const char *name;
        const char *content;
    };
    struct Case
    {
        const char *name;
        std::vector<File> files;
        std::optional<QString> identifier;
    };
    const char *app = "[Desktop Entry]\nType=Application\nName=Paneloom\nExec=Paneloom\n";
    // The binary's first bytes are written as two literals because E is a hexadecimal digit: in
    // one literal the escape would run on and take it in. In the last case a.desktop is skipped
    // for its type, and b wins over c by name, not by the order of writing.
    const Case cases[] = {
        {"the bundle's entry",
            {{"com.orvaneapp.paneloom.desktop", app},
                {"Paneloom",
                    "\x7f"
                    "ELF"}},
            QStringLiteral("com.orvaneapp.paneloom")},
        {"no entry",
            {{"Paneloom",
                "\x7f"
                "ELF"}},
            std::nullopt},
        {"a link entry is no application", {{"a.desktop", "[Desktop Entry]\nType=Link\nURL=x\n"}}, std::nullopt},
        {"the type outside the entry group", {{"a.desktop", "[Desktop Action x]\nType=Application\n"}}, std::nullopt},
        {"first application entry by name",
            {{"b.desktop", app}, {"a.desktop", "[Desktop Entry]\nType=Directory\n"}, {"c.desktop", app}},
            QStringLiteral("b")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/Paneloom.app");
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const File &f : c.files) {
            // The file object ends with each round, which closes it and puts its content on disk
            // before the folder is read.
            QFile file(folder + QLatin1Char('/') + QLatin1String(f.name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(f.content);
        }
        const BundleInfo bundle = MainBundle::at(folder);
        EXPECT_EQ(bundle.path, folder);
        EXPECT_EQ(bundle.identifier, c.identifier);
        // The folder always has the right suffix here, so the verdict depends on the identifier
        // alone.
        EXPECT_EQ(EntryCheck::bundleCheckPasses(bundle), c.identifier.has_value());
    }
}
