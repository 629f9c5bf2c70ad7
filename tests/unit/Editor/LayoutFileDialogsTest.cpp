#include "Editor/LayoutFileDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

std::string text(const QString &value)
{
    return value.toStdString();
}

// Deferred deletes run when control returns to the event loop.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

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

TEST(LayoutFileDialogs, ErrorAlertShowsTheMessageAsWrittenWithOnlyOk)
{
    QWidget window;
    int closed = 0;
    const QString message = QStringLiteral("Couldn't parse <b>bold</b> & co.json: illegal value at offset 0");
    QPointer<QMessageBox> box = LayoutFileDialogs::showError(&window, message, [&] { ++closed; });
    ASSERT_TRUE(box);
    EXPECT_EQ(text(box->windowTitle()), "Couldn't import layouts");
    EXPECT_EQ(text(box->text()), "Couldn't import layouts");

    // What the reader sees is the message itself, markup and all.
    const QLabel *informative = nullptr;
    for (const QLabel *label : box->findChildren<QLabel *>()) {
        if (label->text() == box->informativeText())
            informative = label;
    }
    ASSERT_TRUE(informative);
    QTextDocument shown;
    shown.setHtml(informative->text());
    EXPECT_EQ(text(shown.toPlainText().trimmed()), text(message));

    const QList<QAbstractButton *> buttons = box->buttons();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(text(buttons.first()->text().remove(u'&')), "OK");
    QTest::mouseClick(buttons.first(), Qt::LeftButton);
    settle();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(box);
}
