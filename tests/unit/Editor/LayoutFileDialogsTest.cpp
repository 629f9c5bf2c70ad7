/*
 * Opens the import and export panels and checks what they answer and how they look when the
 * toolkit draws them itself. A panel reports through the callback it was opened with and deletes
 * itself once closed, so the tests hold it in a guarded pointer, close it, let events run and then
 * look at the answers. The appearance tests reach into the panel by the toolkit's own object
 * names, wait for its folder list to fill, and measure widgets or read pixels from a grabbed
 * picture. Those that switch the look or the home folder change state of the whole process and
 * restore it at the end.
 */
#include "Editor/LayoutFileDialogs.h"
#include "Settings/DesignSystem.h"
#include "support/Settle.h"
#include "support/TestText.h"
#include "support/UiCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QSet>
#include <QToolButton>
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
    // The file stays empty: the panel asks for an existing file, and its content plays no part
    // here.
    out.close();

    QWidget window;
    for (const bool accept : {true, false}) {
        QStringList answers;
        // The pointer turns null when the panel is destroyed, which is how the deletion is checked
        // below. The callback holds a reference to the answers, so the panel has to be closed and
        // gone before this round ends.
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
            // The file dialog's own accept() is protected, while the one in its base class is
            // public. The call is virtual, so going through the base still runs the file dialog's
            // version.
            static_cast<QDialog *>(panel.data())->accept(); // as the panel's own button does
        } else {
            panel->reject();
        }
        settle();
        // Compares the whole list, so a missing answer and a second one both fail. Cancelling
        // counts as an answer as well: one empty path.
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
    // value(0) gives an empty string when nothing is selected, so that case fails the check and
    // does not stop the program.
    EXPECT_TRUE(panel->selectedFiles().value(0).endsWith(QLatin1String("/Work.json")))
        << text(panel->selectedFiles().value(0));

    // A name typed without the extension gets it.
    panel->setDirectory(dir.path());
    // A relative name, which counts from the folder set just before. That folder is new and holds
    // no "Mine.json", so no question about replacing a file can hold up the accept.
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
    // A long name makes the first column ask for much room, which is what could squeeze the
    // columns after it.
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
    // This child exists only in the panel the toolkit draws itself. With a desktop's own panel
    // there would be nothing to measure, and the assertion says so.
    auto *list = panel->findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr) << "the toolkit's panel on this test platform";
    // The toolkit reads folders in the background, so the row turns up some time after the folder
    // is set. Measuring earlier would find no text in the columns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 1; }, 10000));
    QApplication::processEvents();
    QHeaderView *header = list->header();
    // Starts at 1 because column 0 holds the file name, which may be shortened; the details after
    // it may not.
    for (int column = 1; column < header->count(); ++column) {
        const QString title = list->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << title.toStdString();
        const QString shown = list->model()->index(0, column, list->rootIndex()).data().toString();
        // The title and the cell are checked apart, as either can be the wider one. The cell's
        // text must be strictly narrower than its column, since a column of just that width leaves
        // no room around it.
        EXPECT_GT(header->sectionSize(column), list->fontMetrics().horizontalAdvance(shown))
            << title.toStdString() << ": " << shown.toStdString();
    }
    for (QDialogButtonBox *box : panel->findChildren<QDialogButtonBox *>()) {
        // An icon that is null, not merely one that draws nothing.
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
        // Both files start like a PDF, the one named .json too. For "report" the name says nothing
        // and the bytes would give it away; for "layouts.json" name and bytes disagree, and the
        // name has to win.
        out.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n");
    }
    // Shows that the bait works: if the stock provider did not find a PDF here, the checks on the
    // panels' own provider would pass without proving anything.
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
        // Not knowing the kind must not cost the file its picture.
        EXPECT_FALSE(icons->icon(QFileInfo(nameless)).isNull());
        panel->reject();
        settle();
    }
}

namespace {

// The colours of a picture's opaque pixels, brought to whole steps of 16 so smoothing counts once.
QSet<QRgb> inksOf(const QIcon &icon)
{
    QSet<QRgb> inks;
    const QImage image = icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Half-transparent edge pixels are left out, since their colour is blended. For the
            // rest, 200 and 207 both give step 12 and count once, while 208 gives 13 and counts as
            // another ink. A picture without opaque pixels gives an empty set, so it fails a check
            // for one ink as well.
            if (qAlpha(pixel) == 255)
                inks.insert(qRgb(qRed(pixel) / 16, qGreen(pixel) / 16, qBlue(pixel) / 16));
        }
    }
    return inks;
}

} // namespace

// Without the desktop's own panel, the toolkit's shows the desktop's icon theme in the program's
// colours (one ink per picture, read from the palette), never its own built-in coloured pictures,
// and every place in its list is named whole, a long home folder's name too.
TEST(LayoutFileDialogs, TheToolkitsPanelShowsThemePicturesInThePaletteAndEveryPlaceWhole)
{
    const UiCheck::AppStyle style;
    QTemporaryDir dir;
    // The long last part becomes the name of the home entry in the list of places, the one most
    // likely to be cut.
    const QString home = dir.filePath(QStringLiteral("home-light-with-a-longer-name"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Projects")));
    QFile out(home + QStringLiteral("/layouts.json"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    const QByteArray previousHome = qgetenv("HOME");
    // Set before a panel is opened, because the toolkit takes the home folder from this variable
    // on Unix.
    qputenv("HOME", QFile::encodeName(home));
    const QPalette previousPalette = QApplication::palette();
    for (const Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        SCOPED_TRACE(scheme == Appearance::Scheme::Dark ? "dark" : "light");
        // As the program sets its look: for the whole application.
        QApplication::setPalette(Appearance::palette(scheme));
        QWidget window;
        window.resize(400, 300);
        window.show();
        QPointer<QFileDialog> panel = LayoutFileDialogs::openImportPanel(&window, [](auto) {});
        ASSERT_TRUE(panel);
        auto *list = panel->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr) << "the toolkit's panel on this test platform";
        // No folder is set on this panel. The two rows, "Projects" and "layouts.json", are what
        // the home folder made above holds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 2; }, 10000));
        QApplication::processEvents();

        for (const char *name :
            {"backButton", "forwardButton", "toParentButton", "newFolderButton", "listModeButton", "detailModeButton"}) {
            auto *button = panel->findChild<QToolButton *>(QLatin1String(name));
            ASSERT_NE(button, nullptr) << name;
            // Exactly one: none would mean an empty picture, and more than one a picture in
            // several colours.
            EXPECT_EQ(inksOf(button->icon()).size(), 1) << name << ": one ink, the palette's";
        }

        auto *places = panel->findChild<QListView *>(QStringLiteral("sidebar"));
        ASSERT_NE(places, nullptr);
        // Guards the loop below, which would pass without checking anything if the list were
        // empty.
        ASSERT_GE(places->model()->rowCount(), 2);
        for (int row = 0; row < places->model()->rowCount(); ++row) {
            const QModelIndex index = places->model()->index(row, 0);
            const QString name = index.data().toString();
            // The picture, the name and 8 pixels between and around them: a 16 pixel picture and a
            // name 200 wide need 224.
            const int needed = places->iconSize().width() + places->fontMetrics().horizontalAdvance(name) + 8;
            EXPECT_GE(places->viewport()->width(), needed) << name.toStdString() << " is cut";
        }
        // As wide as the entries ask to be drawn, room around the picture and the name included.
        EXPECT_GE(places->viewport()->width(), places->sizeHintForColumn(0)) << "a place's name is cut";
        // Saved for looking at by eye; no check here compares it.
        const QImage shot = panel->grab().toImage();
        QDir().mkpath(UiCheck::shotsFolder());
        shot.save(UiCheck::shotsFolder()
            + QStringLiteral("/file-panel-%1.png")
                  .arg(scheme == Appearance::Scheme::Dark ? QStringLiteral("dark") : QStringLiteral("light")));
        panel->reject();
        settle();
    }
    // Both settings outlive the test, and later tests in the same process would otherwise run with
    // a deleted home folder and the dark palette.
    qputenv("HOME", previousHome);
    QApplication::setPalette(previousPalette);
}

// The export panel as the program shows it where the desktop has none, in both looks: the column
// titles on the list's own ground (no raised bar), "Save" as the program's filled button with its
// white word, no underlined letters, and the proposed name legible while it is selected.
TEST(LayoutFileDialogs, TheToolkitsExportPanelWearsTheProgramsButtonsAndColours)
{
    const UiCheck::AppStyle style;
    QTemporaryDir dir;
    const QPalette previousPalette = QApplication::palette();
    for (const Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        const char *look = scheme == Appearance::Scheme::Dark ? "dark" : "light";
        SCOPED_TRACE(look);
        QApplication::setPalette(Appearance::palette(scheme));
        QWidget window;
        window.resize(400, 300);
        window.show();
        QPointer<QFileDialog> panel
            = LayoutFileDialogs::openExportPanel(&window, QStringLiteral("Three Columns"), [](auto) {});
        ASSERT_TRUE(panel);
        panel->setDirectory(dir.path());
        auto *list = panel->findChild<QTreeView *>(QStringLiteral("treeView"));
        auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = panel->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(list && name && buttons) << "the toolkit's panel on this test platform";
        // An inactive window may paint its selection in other colours, so the picture must wait
        // until the panel is active and the name field has the focus.
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        name->setFocus(Qt::OtherFocusReason);
        // Selected after the focus is given and by an explicit call, as focus for this reason does
        // not select the text by itself.
        name->selectAll();
        settle();
        const QImage shot = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QDir().mkpath(UiCheck::shotsFolder());
        shot.save(UiCheck::shotsFolder() + QStringLiteral("/file-panel-export-%1.png").arg(QLatin1String(look)));
        // Gives a widget's rectangle in the panel's coordinates, the ones in which the grabbed
        // picture is read. A widget's own geometry() counts from its direct parent and would point
        // elsewhere for nested ones.
        const auto place = [&](const QWidget *widget) {
            return QRect(widget->mapTo(panel, QPoint(0, 0)), widget->size());
        };
        const QPalette &p = panel->palette();

        // Halfway along the name column's title, clear of its word and of the sort mark.
        QHeaderView *header = list->header();
        const QPoint title = header->mapTo(panel, QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
        // Equal colours have a contrast of 1, so a limit of 1.05 lets through a difference too
        // small to see and fails on a raised bar.
        EXPECT_LT(DS::contrast(shot.pixelColor(title), p.color(QPalette::Base)), 1.05)
            << "the column titles' ground is " << text(shot.pixelColor(title).name());

        QAbstractButton *save = nullptr;
        for (QAbstractButton *button : buttons->buttons()) {
            // Found by its role, so the wording is a separate check and a wrong word is reported
            // as such.
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                save = button;
            EXPECT_FALSE(button->text().contains(u'&')) << text(button->text());
        }
        ASSERT_TRUE(save);
        EXPECT_EQ(text(save->text()), "Save");
        const QRect face = place(save);
        // Five pixels in from the left at half height: past the button's edge, yet before its
        // word, where only the fill shows.
        EXPECT_LT(DS::contrast(shot.pixelColor(face.left() + 5, face.center().y()), DS::accentFill(p)), 1.05)
            << "the accept button is not filled with the accent";
        // Trims the edge so that its pixels are not taken for ink or ground: a button of 80 by 30
        // is read over 68 by 22.
        const UiCheck::TextReading word = UiCheck::readText(shot, face.adjusted(6, 4, -6, -4));
        EXPECT_GE(word.ratio, DS::textContrast) << text(word.ink.name()) << " on " << text(word.ground.name());
        for (const QWidget *widget : panel->findChildren<QWidget *>())
            EXPECT_EQ(widget->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, widget), 0)
                << widget->metaObject()->className() << " underlines its mnemonic";

        // The selected name: the strongest ink within the selection against its fill.
        ASSERT_TRUE(name->hasSelectedText());
        // The width the selected text takes up, which tells how far the highlight reaches; the
        // field itself is wider.
        const int selected = name->fontMetrics().horizontalAdvance(name->selectedText());
        const QRect selection = place(name);
        // Stays within the highlight: with 108 pixels of selected text it reads 100, from 6 to
        // 106, so the plain ground after the name stays out. The lower limit of 1 keeps the
        // rectangle from being empty for a very short name.
        const UiCheck::TextReading proposed = UiCheck::readText(
            shot, QRect(selection.left() + 6, selection.top() + 5, std::max(1, selected - 8), selection.height() - 10));
        EXPECT_GE(proposed.ratio, DS::textContrast)
            << text(proposed.ink.name()) << " on " << text(proposed.ground.name());
        panel->reject();
        settle();
    }
    // The palette belongs to the application, so the dark one set last would carry over into later
    // tests.
    QApplication::setPalette(previousPalette);
}
