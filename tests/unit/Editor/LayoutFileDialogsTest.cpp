#include "Editor/LayoutFileDialogs.h"
#include "support/Settle.h"
#include "support/TestText.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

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
