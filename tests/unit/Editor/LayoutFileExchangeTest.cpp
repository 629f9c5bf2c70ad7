#include "EditorFixture.h"
#include "Editor/LayoutBundle.h"
#include "Editor/LayoutEditorView.h"
#include "Settings/DSMessage.h"
#include "support/Settle.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QFileDialog>
#include <QTest>

#include <sys/stat.h>

namespace {

class LayoutFileExchange : public EditorFixture
{
protected:
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        return TestFiles::writeIn(QDir(dir.path()), name, bytes);
    }

    QByteArray libraryBytes() const { return TestFiles::read(store->fileURL()); }

    // The file is read on a worker; its result is taken in on a later turn of the event loop.
    static void importAndWait(LayoutEditorState &s, const QString &path)
    {
        s.finishImport(path);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !s.isImportRunning(); }, 60000));
    }
};

} // namespace

// One undo takes a whole import back; the first imported layout is selected.
TEST_F(LayoutFileExchange, AnImportIsOneUndoStepAndSelectsItsFirstLayout)
{
    const Layout work = layout(QStringLiteral("Work"), {QRectF(0, 0, 0.5, 1), QRectF(0.5, 0, 0.5, 1)});
    LayoutEditorState &s = editor({work});
    s.setSelectedZoneID(work.zones.first().id);
    const QString file = writeFile(QStringLiteral("two.json"),
        LayoutBundle{1, {work, layout(QStringLiteral("Other"), {QRectF(0, 0, 1, 1)})}}.encoded().value());

    s.setImporting(true);
    s.finishImport(file);
    EXPECT_FALSE(s.isImporting());
    // Nothing changes before the worker is done and its result taken in.
    EXPECT_EQ(layouts().size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.isImportRunning(); }, 60000));
    ASSERT_EQ(layouts().size(), 3);
    EXPECT_EQ(layouts().at(1).name, QStringLiteral("Work (2)"));
    EXPECT_EQ(s.selectedLayoutID(), layouts().at(1).id);
    EXPECT_FALSE(s.selectedZoneID());
    EXPECT_EQ(s.history().undoCount(), 1);
    EXPECT_EQ(saves, 1);

    s.performUndo();
    EXPECT_EQ(layouts(), QList<Layout>{work});

    // A bad file and a cancelled panel change nothing; the bad file leaves a message.
    const QByteArray library = libraryBytes();
    s.setImporting(true);
    importAndWait(s, writeFile(QStringLiteral("bad.json"), "[]"));
    EXPECT_EQ(s.importErrorMessage(), QStringLiteral("The file didn't contain any layouts."));
    s.setImportErrorMessage(std::nullopt);
    s.setImporting(true);
    s.finishImport(QString());
    EXPECT_FALSE(s.isImporting());
    EXPECT_FALSE(s.importErrorMessage());
    EXPECT_EQ(s.history().undoCount(), 0);
    EXPECT_EQ(libraryBytes(), library);
}

TEST_F(LayoutFileExchange, ExportWritesTheTargetAndReportsFailures)
{
    const Layout a = layout(QStringLiteral(" a/b "), {QRectF(0, 0, 1, 1)});
    const Layout b = layout(QStringLiteral("B"));
    LayoutEditorState &s = editor({a, b});
    s.setSelectedLayoutID(a.id);

    s.requestExportSelected();
    EXPECT_EQ(s.exportFilename(), QStringLiteral("a-b"));
    const QString path = dir.filePath(QStringLiteral("a-b.json"));
    s.finishExport(path);
    EXPECT_FALSE(s.exportTarget());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(LayoutBundle::decode(written.readAll())->layouts, QList<Layout>{a});

    s.setExportTarget(ExportTarget::all);
    EXPECT_EQ(s.exportFilename(), QStringLiteral("Paneloom Layouts"));
    s.finishExport(QStringLiteral("/proc/Paneloom Layouts.json"));
    EXPECT_FALSE(s.exportTarget());
    ASSERT_TRUE(s.importErrorMessage());
    EXPECT_TRUE(s.importErrorMessage()->startsWith(QLatin1String("Export failed: ")));
}

// The page opens the panels for the requests, and what they answer ends the request.
TEST_F(LayoutFileExchange, ThePageOpensThePanelsForItsShortcuts)
{
    const Layout a = layout(QStringLiteral("Solo"), {QRectF(0, 0, 1, 1)});
    store->setLayouts({a});
    store->save();
    LayoutEditorView view(*store, *displays, scheduler, {});
    view.show();
    view.state().setSelectedLayoutID(a.id);
    const QString file = writeFile(QStringLiteral("in.json"), LayoutBundle{1, {a}}.encoded().value());

    view.importAction()->trigger();
    QFileDialog *panel = view.openFilePanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Import Layouts"));
    panel->selectFile(file);
    static_cast<QDialog *>(panel)->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.state().isImportRunning(); }, 60000));
    settle();
    EXPECT_FALSE(view.openFilePanel());
    ASSERT_EQ(store->layouts().size(), 2);
    EXPECT_EQ(view.state().selectedLayoutID(), store->layouts().at(1).id);

    view.exportSelectedAction()->trigger();
    panel = view.openFilePanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Export Layouts"));
    EXPECT_TRUE(panel->selectedFiles().value(0).endsWith(QLatin1String("/Solo (2).json")));
    panel->reject();
    settle();
    EXPECT_FALSE(view.state().exportTarget());
    EXPECT_FALSE(view.openFilePanel());

    // A failed import shows the page's alert.
    view.importAction()->trigger();
    panel = view.openFilePanel();
    ASSERT_TRUE(panel);
    panel->selectFile(writeFile(QStringLiteral("empty.json"), "[]"));
    static_cast<QDialog *>(panel)->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.state().isImportRunning(); }, 60000));
    settle();
    auto *alert = qobject_cast<DSMessage *>(view.openAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("The file didn't contain any layouts."));
}

// A named pipe picked in either panel is refused at once, with the alert saying which of the two
// failed: nothing waits for a writer or a reader at the other end, the pipe stays a pipe and the
// library stays as it was.
TEST_F(LayoutFileExchange, ANamedPipeIsRefusedAtOnceInBothDirections)
{
    const Layout a = layout(QStringLiteral("Solo"), {QRectF(0, 0, 1, 1)});
    store->setLayouts({a});
    store->save();
    LayoutEditorView view(*store, *displays, scheduler, {});
    view.show();
    view.state().setSelectedLayoutID(a.id);
    const QString pipe = dir.filePath(QStringLiteral("pipe.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QByteArray library = libraryBytes();

    struct Case
    {
        const char *panel;
        QAction *action;
        const char *title;
        const char *message;
    };
    const Case cases[] = {
        {"export", view.exportSelectedAction(), "Couldn't export layouts", "Export failed: "},
        {"import", view.importAction(), "Couldn't import layouts", "Couldn't parse pipe.json: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.panel);
        c.action->trigger();
        QFileDialog *panel = view.openFilePanel();
        ASSERT_TRUE(panel);
        panel->selectFile(pipe);
        // Straight to the answer: the export panel would first ask whether to replace what is there.
        static_cast<QDialog *>(panel)->done(QDialog::Accepted);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.state().isImportRunning(); }, 60000));
        settle();
        auto *alert = qobject_cast<DSMessage *>(view.openAlert());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->windowTitle(), QString::fromLatin1(c.title));
        EXPECT_TRUE(alert->text().startsWith(QLatin1String(c.message))) << alert->text().toStdString();
        alert->reject();
        settle();
        struct stat info
        { };
        ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced";
        EXPECT_EQ(libraryBytes(), library);
    }
}
