/*
 * Drives the saved-scenes page through its own widgets and checks both ends: the store it is built
 * on and the two callbacks, which merely record here. A test may fill `sessions` first; page()
 * builds and shows the view on its first call and returns the same one afterwards. Clicks and key
 * presses go through buttons, menus and sheets, and settle() or processEvents() lets queued work
 * run before rows are read again. Renaming, flagging and deleting are read back from the store,
 * while saving and running a scene show up in `captured` and `restored`. The subtitle is a static
 * function and is tested without a page.
 */
#include "Settings/DSMenuLook.h"
#include "Settings/DSSheetCard.h"
#include "Settings/DesignSystem.h"
#include "Settings/SceneSheets.h"
#include "Settings/SessionsView.h"
#include "Settings/SymbolView.h"
#include "support/SettingsPageFixture.h"
#include "support/Settle.h"
#include "support/TestText.h"
#include "support/UiCheck.h"

#include <QAccessible>
#include <QApplication>
#include <QLayout>
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

// Bundle identifier and application name are the same string, so two windows made from one `app`
// count as one application whichever of the two is compared.
CapturedWindow window(const char *app)
{
    CapturedWindow w;
    w.bundleID = QString::fromUtf8(app);
    w.appName = w.bundleID;
    return w;
}

// `minutes` moves the capture time on from a fixed UTC moment: 5 gives 9:05. Tests rely on it for
// the order of the rows, since later captures are listed first. The closing true is what lets a
// single click on the row's check box leave launchMissingApps false.
WindowSession scene(const QString &name, QList<CapturedWindow> windows, int minutes = 0)
{
    return WindowSession{QUuid::createUuid(), name,
        QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC).addSecs(60 * minutes), std::move(windows), true};
}

// The program's moments read in American English while this lives.
struct AmericanEnglish
{
    AmericanEnglish() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~AmericanEnglish() { QLocale::setDefault(previous); }
    // A default-constructed QLocale copies the current default, and members are initialised before
    // the constructor's body runs, so this holds the locale from before the switch.
    const QLocale previous;
};

// A moment in the medium style the tray's Save Scene… proposes ("Mar 14, 2025 9:00 AM"), not
// the short one ("3/14/25 9:00 AM").
bool isMediumMoment(const QString &text)
{
    // The lone dot before AM or PM takes any one character, because locale data may put a narrow
    // no-break space there instead of a plain one. The anchors reject text before or after the
    // moment.
    static const QRegularExpression medium(QStringLiteral("^[A-Z][a-z]{2} \\d{1,2}, \\d{4} \\d{1,2}:\\d{2}.[AP]M$"));
    return medium.match(text).hasMatch();
}

// Triggers the entry of the row's "more" menu whose text equals `item` exactly; a text that
// matches nothing triggers nothing and reports nothing. The ASSERT ends this helper alone, so the
// calling test goes on after a failure here.
void triggerMenu(QWidget *row, const QString &item)
{
    auto *more = row->findChild<QToolButton *>(QStringLiteral("more"));
    ASSERT_TRUE(more && more->menu());
    for (QAction *action : more->menu()->actions()) {
        if (action->text() == item)
            action->trigger();
    }
}

class SessionsViewTest : public SettingsPageFixture
{
protected:
    // Built on first use, so a test can choose whether the scenes are stored before the page
    // exists or while it shows.
    SessionsView *page()
    {
        if (!m_page) {
            m_page = std::make_unique<SessionsView>(
                *sessions, [this](const QString &name) { captured.append(name); },
                [this](const WindowSession &s) { restored.append(s.id); });
            m_page->show();
        }
        return m_page.get();
    }

    // Names handed over for saving. The callback adds no scene to the store, so saving a name here
    // never makes a row.
    QStringList captured;
    QList<QUuid> restored;
    // Declared last and in the derived class, so the view goes before the lists its callbacks
    // write to and before the fixture's `sessions` it was built on.
    std::unique_ptr<SessionsView> m_page;
};

} // namespace

TEST(SessionsView, SubtitleCountsWindowsAndApplications)
{
    struct Case
    {
        QList<CapturedWindow> windows;
        const char *counts;
    };
    // Applications are counted once each: a, b, a is three windows in two apps. One takes the
    // singular and zero the plural, for windows and apps separately.
    const Case cases[] = {
        {{window("a"), window("b"), window("a")}, "3 windows in 2 apps"},
        {{window("a"), window("a")}, "2 windows in 1 app"},
        {{window("a")}, "1 window in 1 app"},
        {{}, "0 windows in 0 apps"},
    };
    // Must be in place before the subtitle is made, since the moment in it is written by the
    // default locale.
    const AmericanEnglish locale;
    for (const Case &c : cases) {
        const QString subtitle = SessionsView::subtitle(scene(QStringLiteral("S"), c.windows));
        const QString prefix = QString::fromUtf8(c.counts) + QString::fromUtf8(" • Saved ");
        EXPECT_TRUE(subtitle.startsWith(prefix)) << text(subtitle);
        // Cutting off the prefix leaves the moment alone, which the anchored pattern must match to
        // the end.
        EXPECT_TRUE(isMediumMoment(subtitle.mid(prefix.size()))) << text(subtitle);
    }
}

TEST_F(SessionsViewTest, SavingTrimsTheNameAndABlankNameCannotBeSaved)
{
    const AmericanEnglish locale;
    EXPECT_TRUE(page()->showsEmptyState());
    page()->saveSceneButton()->click();
    SceneNameSheet *sheet = page()->openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->width(), DSSheetCard::sheetWidth);
    // The field opens with a proposed name, the current moment, so Save is enabled before anything
    // is typed.
    EXPECT_TRUE(isMediumMoment(sheet->field()->text())) << text(sheet->field()->text());
    EXPECT_TRUE(sheet->saveButton()->isEnabled());

    // A line break counts as blank like the spaces around it. Both ways of saving are checked, the
    // disabled button and the Return key, because the key could reach the save without the button.
    sheet->field()->setText(QStringLiteral("  \n "));
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    QTest::keyClick(sheet->field(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(page()->openSheet()) << "Return does nothing";
    EXPECT_TRUE(captured.isEmpty());

    sheet->field()->setText(QStringLiteral("  Morning  "));
    QTest::keyClick(sheet->field(), Qt::Key_Return);
    settle();
    // One entry in the whole list shows two things: the outer spaces were cut, and the earlier
    // Return on the blank name left nothing behind.
    EXPECT_EQ(captured, QStringList{QStringLiteral("Morning")});
    EXPECT_FALSE(page()->openSheet());
}

TEST_F(SessionsViewTest, RowsRunRenameFlagAndDelete)
{
    sessions->upsert(scene(QStringLiteral("Older"), {window("a")}, 0));
    // Captured five minutes after the other, so it is the first row although it is stored second.
    // The markup in its name must reach the label as plain characters.
    sessions->upsert(scene(QStringLiteral("<b>Newer</b>"), {window("a"), window("b")}, 5));
    ASSERT_EQ(page()->rows().size(), 2);
    // A copy, so the identifier and the old name stay at hand after the scene in the store is
    // renamed.
    const WindowSession newer = sessions->sessions().first();
    QWidget *row = page()->rows().first();
    bool literal = false;
    for (const QLabel *label : row->findChildren<QLabel *>())
        literal = literal || label->text() == QStringLiteral("<b>Newer</b>");
    EXPECT_TRUE(literal);

    row->findChild<QPushButton *>(QStringLiteral("run"))->click();
    EXPECT_EQ(restored, QList<QUuid>{newer.id});
    // "Run" is the row's one play command: no play symbol beside it reads as a second one.
    const QList<QWidget *> parts = row->findChildren<QWidget *>();
    EXPECT_TRUE(std::none_of(parts.begin(), parts.end(), [](QWidget *w) { return dynamic_cast<SymbolView *>(w); }));
    // What deletes the scene says so in the red of every deleting command.
    auto *more = row->findChild<QToolButton *>(QStringLiteral("more"));
    ASSERT_TRUE(more && more->menu());
    // Comparing the two conditions checks both directions: Delete must be marked destructive, and
    // no other entry may be.
    for (QAction *action : more->menu()->actions())
        EXPECT_EQ(DSMenuLook::isDestructive(action), action->text() == QStringLiteral("Delete")) << action->text().toStdString();

    row->findChild<QCheckBox *>(QStringLiteral("launchMissingApps"))->click();
    EXPECT_FALSE(sessions->sessions().first().launchMissingApps);
    settle();

    // The row is asked for again after each change to the store, because `row` may no longer be
    // the widget that stands for the scene.
    triggerMenu(page()->rows().first(), QStringLiteral("Edit Name…"));
    SceneNameSheet *sheet = page()->openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->field()->text(), newer.name);
    sheet->field()->setText(QStringLiteral("   "));
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    sheet->field()->setText(QStringLiteral(" Evening "));
    sheet->saveButton()->click();
    settle();
    EXPECT_EQ(sessions->sessions().first().name, QStringLiteral("Evening"));

    // Also shows that Cancel deletes nothing: with two scenes, a deletion reported for the
    // cancelled alert would bring the final count to three.
    QList<QUuid> deleted;
    QObject::connect(sessions.get(), &SessionStore::sessionDeleted, sessions.get(), [&](const QUuid &id) { deleted.append(id); });
    triggerMenu(page()->rows().first(), QStringLiteral("Delete"));
    DSMessage *alert = page()->deleteAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(text(alert->heading()), "Delete this scene?");
    EXPECT_EQ(text(alert->text()), "\"Evening\" will be permanently removed.");
    alert->button(DSMessage::Role::Cancel)->click();
    settle();
    EXPECT_EQ(sessions->sessions().size(), 2);

    // The number of rounds is fixed before the first deletion, so a Delete that has no effect
    // fails the checks below instead of looping for ever.
    for (qsizetype left = sessions->sessions().size(); left > 0; --left) {
        triggerMenu(page()->rows().first(), QStringLiteral("Delete"));
        for (QAbstractButton *button : page()->deleteAlert()->buttons()) {
            if (button->text() == QStringLiteral("Delete"))
                button->click();
        }
        settle();
    }
    EXPECT_EQ(deleted.size(), 2);
    EXPECT_TRUE(sessions->sessions().isEmpty());
    EXPECT_TRUE(page()->showsEmptyState());
}

TEST_F(SessionsViewTest, LooksRight)
{
    const UiCheck::AppStyle style;
    // Taken before any scene is stored, as the empty state gives way to the rows afterwards.
    UiCheck::screenshot(page(), QSize(700, 420), QStringLiteral("scenes-empty"));
    sessions->upsert(scene(QStringLiteral("Focus"), {window("a"), window("b"), window("a")}, 0));
    sessions->upsert(scene(QStringLiteral("Review"), {window("a")}, 5));
    // The faults are joined and compared with an empty string, so a failure prints the faults
    // themselves and not just their number.
    EXPECT_EQ(UiCheck::allFaults(page()).join(u'\n').toStdString(), "");
    UiCheck::screenshot(page(), QSize(700, 420), QStringLiteral("scenes"));
    page()->saveSceneButton()->click();
    SceneNameSheet *sheet = page()->openSheet();
    ASSERT_TRUE(sheet);
    sheet->field()->setText(QStringLiteral("Morning"));
    UiCheck::screenshot(sheet, sheet->size(), QStringLiteral("scene-capture-sheet"));
}

TEST_F(SessionsViewTest, TheMoreButtonShowsOnlyItsSymbolAndSaveIsTheSheetsProminentButton)
{
    const UiCheck::AppStyle style;
    sessions->upsert(scene(QStringLiteral("Focus"), {window("a")}));
    QApplication::processEvents();
    ASSERT_EQ(page()->rows().size(), 1);
    auto *more = page()->rows().first()->findChild<QToolButton *>(QStringLiteral("more"));
    ASSERT_TRUE(more && more->menu());
    // The same button without a menu, drawn beside it: a menu adds no arrow to the symbol.
    QToolButton plain(more->parentWidget());
    // Flat look, icon and size are copied from the real button, so a pixel that differs can come
    // only from the menu. `plain` lives on the stack and leaves its parent before the fixture
    // destroys the page.
    plain.setAutoRaise(true);
    plain.setIcon(more->icon());
    plain.resize(more->size());
    const QImage withMenu = more->grab().toImage();
    const QImage withoutMenu = plain.grab().toImage();
    EXPECT_EQ(withMenu, withoutMenu) << "the menu's arrow strays under the symbol";

    // Return saves, and the sheet says so by its accent fill on Save alone.
    page()->saveSceneButton()->click();
    SceneNameSheet *sheet = page()->openSheet();
    ASSERT_TRUE(sheet);
    sheet->adjustSize();
    sheet->show();
    QApplication::processEvents();
    // Found by elimination, as a push button of the sheet that is not Save.
    QPushButton *cancel = nullptr;
    for (QPushButton *button : sheet->findChildren<QPushButton *>()) {
        if (button != sheet->saveButton())
            cancel = button;
    }
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(sheet->saveButton()->isDefault());
    // Halfway down but only 6 pixels in from the left, where the button's fill shows and not its
    // centred caption.
    const auto middle = [](QPushButton *button) {
        return button->grab().toImage().pixelColor(6, button->height() / 2);
    };
    const QColor accent = DS::accentFill(sheet->palette());
    EXPECT_EQ(middle(sheet->saveButton()).rgb(), accent.rgb());
    EXPECT_NE(middle(cancel).rgb(), accent.rgb());
}

TEST_F(SessionsViewTest, TheTreeListsTheRowsInTheirOrderAsGroupsNamedByTheirScene)
{
    // Minutes 10, 0 and later 20 give the order 20, 10, 0. The newest scene is stored last, so the
    // order in which the row widgets were made differs from the order expected in the tree.
    sessions->upsert(scene(QStringLiteral("Morning"), {window("a")}, 10));
    sessions->upsert(scene(QStringLiteral("Evening"), {window("a")}, 0));
    ASSERT_EQ(page()->rows().size(), 2);
    // Saved while the page shows: first in the list, its row made last.
    sessions->upsert(scene(QStringLiteral("A & <b>B</b>"), {window("a")}, 20));
    settle();
    ASSERT_EQ(page()->rows().size(), 3);
    // The widget that holds the rows; its children in the accessibility tree are what a screen
    // reader walks through.
    QAccessibleInterface *column = QAccessible::queryAccessibleInterface(page()->rows().first()->parentWidget());
    ASSERT_TRUE(column);
    QStringList groups;
    for (int i = 0; i < column->childCount(); ++i) {
        QAccessibleInterface *child = column->child(i);
        // Other children and hidden ones are passed over, so only the groups that stand for shown
        // rows are compared.
        if (child->role() == QAccessible::Grouping && !child->state().invisible) {
            groups << child->text(QAccessible::Name);
            // Going down by index and back up by indexOfChild() and parent() must agree, or
            // assistive tools lose their place while moving among the rows.
            EXPECT_EQ(column->indexOfChild(child), i);
            EXPECT_EQ(child->parent()->object(), column->object());
        }
    }
    // The name is plain text: the ampersand is not swallowed as a shortcut mark, and the tags stay
    // as written.
    EXPECT_EQ(groups, (QStringList{QStringLiteral("A & <b>B</b>"), QStringLiteral("Morning"), QStringLiteral("Evening")}));
}
