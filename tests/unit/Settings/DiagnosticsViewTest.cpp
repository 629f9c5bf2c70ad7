/*
 * Drives the diagnostics page against a recorder that stands in for the real actions, so clicks,
 * visible rows and opened addresses can be checked with no export run. A click reaches
 * exportInBackground, which queues the request with its callback; finish() then hands the page an
 * outcome, and the test reads the rows or the list of opened things. Nothing completes until
 * finish() is called, so a test can look at the page in the middle of an export. The stores and
 * the recorder belong to the fixture and are fresh for each test.
 */
#include "Settings/DiagnosticsActions.h"
#include "Settings/DiagnosticsView.h"
#include "support/UiCheck.h"
#include "support/ViewStores.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records what the page asks for and holds each export until the test finishes it.
class RecordingActions : public DiagnosticsActions
{
public:
    struct Export
    {
        // A QPointer turns null by itself when its object is destroyed, so finish() can tell that
        // the context has gone without touching freed memory.
        QPointer<QObject> context;
        QString destination;
        bool trusted = false;
        Done done;
    };

    // Unfinished exports, oldest first. Once the earlier ones are finished, an empty list after a
    // click means that the click started none.
    QList<Export> exports;
    QStringList opened; // "url <url>", "show <path>", "folder <path>"
    QString chosenFolder = QStringLiteral("/chosen");

    // Trust is kept as the plain bool it had at the call, so a later change of the permission
    // cannot reach a queued entry.
    void exportInBackground(QObject *context, const QString &destination, const QString &, const QString &,
        bool permissionTrusted, const UserDefaults &, Done done) override
    {
        exports << Export{context, destination, permissionTrusted, std::move(done)};
    }
    QString chooseExportFolder(QWidget *) override { return chosenFolder; }
    QString bugReportFolder() override { return QStringLiteral("/desktop"); }
    QString logFolder() override { return QStringLiteral("/logs"); }
    void openURL(const QUrl &url) override { opened << QStringLiteral("url ") + url.toString(); }
    void showInFolder(const QString &path) override { opened << QStringLiteral("show ") + path; }
    void openFolder(const QString &path) override { opened << QStringLiteral("folder ") + path; }

    // Ends the oldest running export the way the real one does: only while its context lives.
    void finish(const Diagnostics::ExportOutcome &outcome)
    {
        // The entry leaves the list before its callback runs, so an export started from the
        // callback is queued on its own. takeFirst needs a non-empty list: call this only while an
        // export is queued.
        Export running = exports.takeFirst();
        if (running.context)
            running.done(outcome);
    }
};

// An outcome with a result and an empty error text. Only the folder varies; the summary is the
// text the page must show unchanged.
Diagnostics::ExportOutcome success(const QString &folder)
{
    return {Diagnostics::ExportResult{QUrl::fromLocalFile(folder), QStringLiteral("5 files, 48 KB — 312 log lines")},
        QString()};
}

// No result, only the reason. The page puts its own words before it, which differ between a plain
// export and a bug report.
Diagnostics::ExportOutcome failure()
{
    return {std::nullopt, QStringLiteral("The folder could not be created")};
}

// The page is a local of each test body, so it is destroyed before the stores and the recorder it
// was made with.
class DiagnosticsViewTest : public ::testing::Test
{
protected:
    void SetUp() override { UiCheck::pinFont(); }

    std::unique_ptr<DiagnosticsView> make()
    {
        auto view = std::make_unique<DiagnosticsView>(s.store, s.sessions, s.permission, s.defaults, actions);
        view->resize(640, 520);
        // isVisible() is true only inside a shown window, so without this the checks for a visible
        // row would fail.
        view->show();
        return view;
    }

    bool bugURL(const QString &entry) const
    {
        // %5BBug%5D is "[Bug]" percent-encoded, as it stands in the query of an address.
        return entry.startsWith("url ") && entry.contains("bug.yml") && entry.contains("%5BBug%5D");
    }

    ViewStores s;
    RecordingActions actions;
};

} // namespace

// One page goes through a success, a failure and a cancelled picker in turn, so each step also
// checks what the one before left behind.
TEST_F(DiagnosticsViewTest, ExportShowsItsResultOrItsErrorAndOpensNothing)
{
    auto view = make();
    view->exportButton()->click();
    ASSERT_EQ(actions.exports.size(), 1);
    EXPECT_EQ(actions.exports[0].destination, "/chosen");
    actions.finish(success("/chosen/Paneloom-Diagnostics-1"));
    EXPECT_TRUE(view->resultRow()->isVisible());
    EXPECT_EQ(view->resultText()->text(), "5 files, 48 KB — 312 log lines");
    EXPECT_FALSE(view->errorRow()->isVisible());
    EXPECT_TRUE(actions.opened.isEmpty());
    view->showInFolderButton()->click();
    EXPECT_EQ(actions.opened, QStringList({"show /chosen/Paneloom-Diagnostics-1"}));
    // Emptied so that the check after the failure sees only what the failed export opened.
    actions.opened.clear();

    view->exportButton()->click();
    actions.finish(failure());
    EXPECT_FALSE(view->resultRow()->isVisible());
    EXPECT_TRUE(view->errorRow()->isVisible());
    EXPECT_EQ(view->errorText()->text(), "Export failed: The folder could not be created");
    EXPECT_TRUE(actions.opened.isEmpty());

    actions.chosenFolder.clear(); // cancelled
    view->exportButton()->click();
    // finish() has taken both earlier exports off the list, so an entry here could only come from
    // this click.
    EXPECT_TRUE(actions.exports.isEmpty());
}

TEST_F(DiagnosticsViewTest, BugReportShowsTheFolderThenOpensTheForm)
{
    auto view = make();
    view->reportBugButton()->click();
    ASSERT_EQ(actions.exports.size(), 1);
    // A bug report asks for no folder: the export goes to bugReportFolder(), not to the picker's
    // "/chosen".
    EXPECT_EQ(actions.exports[0].destination, "/desktop");
    actions.finish(success("/desktop/Paneloom-Diagnostics-1"));
    ASSERT_EQ(actions.opened.size(), 2);
    EXPECT_EQ(actions.opened[0], "show /desktop/Paneloom-Diagnostics-1");
    EXPECT_TRUE(bugURL(actions.opened[1])) << actions.opened[1].toStdString();
    EXPECT_TRUE(view->resultRow()->isVisible());
    actions.opened.clear();

    view->reportBugButton()->click();
    actions.finish(failure());
    EXPECT_EQ(view->errorText()->text(),
        "Could not export diagnostics: The folder could not be created. Opening "
        "issue tracker without an attachment.");
    // A failed export leaves no folder to show, so the form is the only thing opened.
    ASSERT_EQ(actions.opened.size(), 1);
    EXPECT_TRUE(bugURL(actions.opened[0]));
}

TEST_F(DiagnosticsViewTest, WhileExporting)
{
    auto view = make();
    // A success and then a failure, so that the page holds an old error for the next export to
    // drop.
    view->exportButton()->click();
    actions.finish(success("/chosen/one"));
    view->exportButton()->click();
    actions.finish(failure());
    EXPECT_TRUE(view->errorRow()->isVisible());

    // A new export drops the old error at once; the buttons that start one wait for it.
    view->exportButton()->click();
    // This export is not finished until the next finish(), so the checks up to there see the page
    // at work.
    EXPECT_TRUE(view->isExporting());
    EXPECT_FALSE(view->errorRow()->isVisible());
    EXPECT_FALSE(view->exportButton()->isEnabled());
    EXPECT_FALSE(view->reportBugButton()->isEnabled());
    // These two start no export, so a running one does not lock them.
    EXPECT_TRUE(view->requestFeatureButton()->isEnabled());
    EXPECT_TRUE(view->openLogFolderButton()->isEnabled());
    EXPECT_TRUE(view->progressRow()->isVisible());
    actions.finish(success("/chosen/two"));
    EXPECT_FALSE(view->progressRow()->isVisible());
    EXPECT_TRUE(view->exportButton()->isEnabled());

    // The old result stays while the next export runs.
    view->exportButton()->click();
    EXPECT_TRUE(view->resultRow()->isVisible());
    // The newest success, not "/chosen/one", and the running export has not cleared it.
    EXPECT_EQ(view->lastExport()->url.toLocalFile(), "/chosen/two");

    view->requestFeatureButton()->click();
    view->openLogFolderButton()->click();
    ASSERT_EQ(actions.opened.size(), 2);
    EXPECT_TRUE(actions.opened[0].contains("feature.yml"));
    EXPECT_EQ(actions.opened[1], "folder /logs");
}

TEST_F(DiagnosticsViewTest, TrustIsReadAtTheStartAndTheBugChainOutlivesThePage)
{
    auto view = make();
    view->exportButton()->click();
    // Changed after the click but before the export ends: the queued export must still say true,
    // and the next one false.
    s.setTrusted(false);
    EXPECT_TRUE(actions.exports[0].trusted);
    actions.finish(success("/chosen/one"));

    view->reportBugButton()->click();
    EXPECT_FALSE(actions.exports[0].trusted);
    // The page goes while its bug export is queued. As finish() drops a callback whose context is
    // dead, the two entries below appear only if that export's context outlives the page.
    view.reset();
    actions.finish(success("/desktop/kept"));
    ASSERT_EQ(actions.opened.size(), 2);
    EXPECT_EQ(actions.opened[0], "show /desktop/kept");
    EXPECT_TRUE(bugURL(actions.opened[1]));

    // A plain export whose page has gone applies nothing.
    view = make();
    view->exportButton()->click();
    view.reset();
    actions.finish(success("/chosen/lost"));
    // Still the two entries of the bug report: the lost export added nothing.
    EXPECT_EQ(actions.opened.size(), 2);
}

TEST_F(DiagnosticsViewTest, Screenshots)
{
    auto view = make();
    view->exportButton()->click();
    actions.finish(success("/chosen/Paneloom-Diagnostics-2026-12-16"));
    // The faults are checked in the result state only; the error state below just has its picture
    // taken.
    EXPECT_EQ(UiCheck::allFaults(view.get()), QStringList());
    UiCheck::screenshot(view.get(), QSize(640, 700), QStringLiteral("diagnostics-result"));
    view->exportButton()->click();
    actions.finish(failure());
    UiCheck::screenshot(view.get(), QSize(640, 700), QStringLiteral("diagnostics-error"));
}
