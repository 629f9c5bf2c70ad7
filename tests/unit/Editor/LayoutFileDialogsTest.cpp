#include "Editor/LayoutFileDialogs.h"
#include "support/Settle.h"
#include "support/TestText.h"
#include "support/UiCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

TEST(LayoutFileDialogs, ImportPanelAcceptsOneJsonFileAndReportsOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layouts.json"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();

    QWidget window;
    for (const bool accept : {true, false}) {
        QStringList answers;
        QPointer<QFileDialog> panel
            = LayoutFileDialogs::openImportPanel(&window, [&](const QString &path) { answers.append(path); });
        ASSERT_TRUE(panel);
        EXPECT_EQ(text(panel->windowTitle()), "Import Layouts");
        EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(panel->nameFilters(), QStringList{QStringLiteral("JSON files (*.json)")});
        EXPECT_TRUE(panel->isModal());
        if (accept) {
            panel->selectFile(file);
            static_cast<QDialog *>(panel.data())->accept(); // as the panel's own button does
        } else {
            panel->reject();
        }
        settle();
        EXPECT_EQ(answers, QStringList{accept ? file : QString()});
        EXPECT_FALSE(panel) << "deleted once closed";
    }
}

TEST(LayoutFileDialogs, ExportPanelProposesTheNameWithTheJsonExtension)
{
    QTemporaryDir dir;
    QWidget window;
    QStringList answers;
    QPointer<QFileDialog> panel = LayoutFileDialogs::openExportPanel(
        &window, QStringLiteral("Work"), [&](const QString &path) { answers.append(path); });
    ASSERT_TRUE(panel);
    EXPECT_EQ(text(panel->windowTitle()), "Export Layouts");
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(panel->defaultSuffix(), QStringLiteral("json"));
    EXPECT_TRUE(panel->selectedFiles().value(0).endsWith(QLatin1String("/Work.json")))
        << text(panel->selectedFiles().value(0));

    // A name typed without the extension gets it.
    panel->setDirectory(dir.path());
    panel->selectFile(QStringLiteral("Mine"));
    static_cast<QDialog *>(panel.data())->accept(); // as the panel's own button does
    settle();
    EXPECT_EQ(answers, QStringList{dir.filePath(QStringLiteral("Mine.json"))});
    EXPECT_FALSE(panel);
}

TEST(LayoutFileDialogs, TheToolkitsPanelShowsEveryDetailColumnWholeAndButtonsWithoutPictures)
{
    const UiCheck::AppStyle style;
    QTemporaryDir dir;
    QFile out(dir.filePath(QStringLiteral("A rather long layout file name for the list.json")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    QWidget window;
    window.resize(400, 300);
    window.show();
    QPointer<QFileDialog> panel = LayoutFileDialogs::openExportPanel(&window, QStringLiteral("Work"), [](auto) {});
    ASSERT_TRUE(panel);
    panel->setDirectory(dir.path());
    panel->setViewMode(QFileDialog::Detail);
    auto *list = panel->findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr) << "the toolkit's panel on this test platform";
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 1; }, 10000));
    QApplication::processEvents();
    QHeaderView *header = list->header();
    for (int column = 1; column < header->count(); ++column) {
        const QString title = list->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << title.toStdString();
        const QString shown = list->model()->index(0, column, list->rootIndex()).data().toString();
        EXPECT_GT(header->sectionSize(column), list->fontMetrics().horizontalAdvance(shown))
            << title.toStdString() << ": " << shown.toStdString();
    }
    for (QDialogButtonBox *box : panel->findChildren<QDialogButtonBox *>()) {
        for (QAbstractButton *button : box->buttons())
            EXPECT_TRUE(button->icon().isNull()) << text(button->text());
    }
    panel->reject();
    settle();
}

// The panels tell a file's kind from its name alone: looking into its bytes, as the toolkit does
// for a name that says nothing, waits for ever on a file of /proc or a device.
TEST(LayoutFileDialogs, ThePanelsTellAFilesKindFromItsNameWithoutReadingIt)
{
    QTemporaryDir dir;
    const QString nameless = dir.filePath(QStringLiteral("report"));
    const QString json = dir.filePath(QStringLiteral("layouts.json"));
    for (const QString &path : {nameless, json}) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n");
    }
    ASSERT_TRUE(QFileIconProvider().type(QFileInfo(nameless)).contains(QLatin1String("PDF")))
        << "the toolkit's own provider reads into the file";
    QWidget window;
    for (const bool importing : {true, false}) {
        QPointer<QFileDialog> panel = importing
            ? LayoutFileDialogs::openImportPanel(&window, [](const QString &) {})
            : LayoutFileDialogs::openExportPanel(&window, QStringLiteral("Work"), [](const QString &) {});
        ASSERT_TRUE(panel);
        const QAbstractFileIconProvider *icons = panel->iconProvider();
        ASSERT_TRUE(icons);
        EXPECT_FALSE(icons->type(QFileInfo(nameless)).contains(QLatin1String("PDF")))
            << text(icons->type(QFileInfo(nameless)));
        EXPECT_TRUE(icons->type(QFileInfo(json)).contains(QLatin1String("JSON"))) << text(icons->type(QFileInfo(json)));
        EXPECT_FALSE(icons->icon(QFileInfo(nameless)).isNull());
        panel->reject();
        settle();
    }
}
