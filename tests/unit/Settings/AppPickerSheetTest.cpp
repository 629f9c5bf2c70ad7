/*
 * Checks the sheet in which a user picks an application, first its list logic and then the widget.
 * choices() turns running applications into a sorted list and filtered() narrows it by a query;
 * both are tested on plain data. The widget tests take their applications from simulated windows
 * and drive the sheet by clicks and keys. A row click only selects, while the Add button, Return
 * or a double click reports the choice and closes the sheet. Calls to settle() and processEvents()
 * let layout and deletion happen before the checks.
 */
#include "Settings/AppPickerSheet.h"
#include "support/SettingsPageFixture.h"
#include "support/Settle.h"
#include "support/UiCheck.h"

#include <QApplication>
#include <QLayout>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QPointer>
#include <QPushButton>

namespace {

using Choice = AppPickerSheet::Choice;

// Regular by default, so a test names the flag only for an application that must be left out.
RunningApplication app(const char *id, const char *name, bool regular = true)
{
    RunningApplication a;
    a.appId = QString::fromUtf8(id);
    a.name = QString::fromUtf8(name);
    a.isRegular = regular;
    return a;
}

QStringList names(const QList<Choice> &choices)
{
    QStringList result;
    for (const Choice &c : choices)
        result.append(c.name);
    return result;
}

// The row buttons of the sheet, top to bottom.
QList<QAbstractButton *> rowsOf(AppPickerSheet &sheet)
{
    QCoreApplication::processEvents(); // a layout shows new widgets on the next turn
    QList<QAbstractButton *> rows;
    for (QAbstractButton *button : sheet.findChildren<QAbstractButton *>()) {
        // Rows are the buttons that are not a QPushButton, which leaves out Add and Cancel. Rows
        // hidden by a search remain children of the sheet, so visibility has to be checked as
        // well.
        if (!qobject_cast<QPushButton *>(button) && button->isVisibleTo(&sheet))
            rows.append(button);
    }
    // findChildren() does not promise the order on screen, so rows are sorted by their height
    // within the sheet; positions within different parents could not be compared directly.
    std::sort(rows.begin(), rows.end(), [&](QAbstractButton *a, QAbstractButton *b) {
        return a->mapTo(&sheet, QPoint()).y() < b->mapTo(&sheet, QPoint()).y();
    });
    return rows;
}

} // namespace

// Entries without an id or not regular are dropped, and of two with the same id the first one's
// name is kept. Ids that differ only in case stay separate, so both apple and Apple are listed.
// Sorting ignores case, otherwise Editor would come before apple.
TEST(AppPickerSheet, ListsOrdinaryApplicationsOnceSortedByName)
{
    const QList<RunningApplication> running{
        app("org.example.zed", "zed"),
        app("org.example.Editor", "Editor"),
        app("org.example.zed", "Zed Second Instance"),
        app("org.example.panel", "Panel", false),
        app("", "No Id"),
        app("org.example.nameless", ""),
        app("org.example.apple", "apple"),
        app("org.example.Apple", "Apple"),
    };
    const QList<Choice> choices = AppPickerSheet::choices(running);
    EXPECT_EQ(names(choices),
        (QStringList{QStringLiteral("apple"), QStringLiteral("Apple"), QStringLiteral("Editor"),
            QStringLiteral("org.example.nameless"), QStringLiteral("zed")}));
    // The choice shows the first name seen, zed, and not that of the second instance.
    EXPECT_EQ(choices.at(4), (Choice{QStringLiteral("org.example.zed"), QStringLiteral("zed")}));
}

// A query matches if the name or the id contains it, whatever the case: vendor finds Terminal by
// its id alone. The query is not trimmed, so one space finds only My Notes and two find nothing.
// The order of the input is kept.
TEST(AppPickerSheet, FiltersOnTheNameElseTheId)
{
    const QList<Choice> apps{
        {QStringLiteral("org.example.zed"), QStringLiteral("zed")},
        {QStringLiteral("com.vendor.Term"), QStringLiteral("Terminal")},
        {QStringLiteral("org.example.Notes"), QStringLiteral("My Notes")},
    };
    struct Case
    {
        const char *query;
        QStringList expected;
    };
    const Case cases[] = {
        {"", {"zed", "Terminal", "My Notes"}},
        {"ZED", {"zed"}},
        {"term", {"Terminal"}},
        {"vendor", {"Terminal"}},
        {"org.EXAMPLE", {"zed", "My Notes"}},
        {" ", {"My Notes"}},
        {"  ", {}},
        {"nothing", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(AppPickerSheet::filtered(apps, QString::fromUtf8(c.query))), c.expected) << c.query;
}

// Provides three windows of three applications before each test. The tests that pass no resolver
// see the id as the name, which gives the row order Terminal, Editor, Zed by their full ids.
class AppPickerSheetWidget : public SettingsPageFixture
{
protected:
    AppPickerSheetWidget()
    {
        addScreen(QStringLiteral("DP-1"), true);
        sim.addWindow({.pid = 51, .appId = QStringLiteral("org.example.Zed")});
        sim.addWindow({.pid = 52, .appId = QStringLiteral("org.example.Editor")});
        sim.addWindow({.pid = 53, .appId = QStringLiteral("com.vendor.Terminal")});
    }
};

TEST_F(AppPickerSheetWidget, AddedAppsAreListedButCannotBeChosen)
{
    QList<Choice> picks;
    // The pointer turns null once the sheet is deleted, which is how the test sees that it closed.
    // It has to be on the heap, because WA_DeleteOnClose deletes it.
    QPointer<AppPickerSheet> sheet
        = new AppPickerSheet({QStringLiteral("org.example.Editor")}, [&](const Choice &c) { picks.append(c); }, sim.windows(), {});
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
    settle();
    EXPECT_EQ(sheet->size(), QSize(460, 480));
    QList<QAbstractButton *> rows = rowsOf(*sheet);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0)->accessibleName(), QStringLiteral("com.vendor.Terminal"));
    EXPECT_EQ(rows.at(1)->accessibleName(), QStringLiteral("org.example.Editor"));
    EXPECT_FALSE(rows.at(1)->isEnabled());
    // Qt ignores click() on a disabled button, so the pick callback must not run.
    rows.at(1)->click();
    EXPECT_TRUE(picks.isEmpty());

    sheet->searchField()->setText(QStringLiteral("EDIT"));
    // The rows are collected again after each change of the search text, as the earlier list no
    // longer matches what is shown.
    rows = rowsOf(*sheet);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows.first()->isEnabled()) << "still listed in the results";
    sheet->searchField()->clear();
    EXPECT_EQ(rowsOf(*sheet).size(), 3);

    EXPECT_FALSE(sheet->addButton()->isEnabled()) << "nothing selected yet";
    // Row 2 is org.example.Zed, the last by name and not among the applications already added.
    rowsOf(*sheet).at(2)->click();
    settle();
    EXPECT_TRUE(picks.isEmpty()) << "a click selects";
    // A single click must leave the sheet open; stopping here also keeps the lines below from
    // using a null pointer.
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->addButton()->isDefault());
    ASSERT_TRUE(sheet->addButton()->isEnabled());
    // Return is sent to the search field, not to the button, so it works only because Add is the
    // default button and is enabled.
    QTest::keyClick(sheet->searchField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(picks, (QList<Choice>{{QStringLiteral("org.example.Zed"), QStringLiteral("org.example.Zed")}}));
    EXPECT_FALSE(sheet) << "closed after the pick";
}

TEST_F(AppPickerSheetWidget, ApplicationsAreNamedByTheResolverTheSheetIsGiven)
{
    // Takes the id from the window's class and the name from what follows the last dot, so
    // org.example.Editor is shown as Editor.
    const Applications::Resolver byLastPart = [](const WindowInfo &w) {
        return Applications::Identity{w.wmClassClass, w.wmClassClass.section(QLatin1Char('.'), -1)};
    };
    AppPickerSheet sheet({}, [](const Choice &) {}, sim.windows(), byLastPart);
    sheet.show();
    settle();
    QStringList names;
    for (QAbstractButton *row : rowsOf(sheet))
        names << row->accessibleName();
    // The order follows the resolved names: by id, com.vendor.Terminal would come first.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Editor"), QStringLiteral("Terminal"), QStringLiteral("Zed")}));
}

TEST_F(AppPickerSheetWidget, ADoubleClickAddsAndCancelClosesWithoutAChoice)
{
    QList<Choice> picks;
    QPointer<AppPickerSheet> sheet = new AppPickerSheet({}, [&](const Choice &c) { picks.append(c); }, sim.windows(), {});
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
    settle();
    // A row is selected before cancelling, so the check below shows that Cancel drops even a
    // selection that could be added.
    rowsOf(*sheet).at(0)->click();
    EXPECT_EQ(sheet->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(sheet->addButton()->text(), QStringLiteral("Add"));
    sheet->cancelButton()->click();
    settle();
    EXPECT_TRUE(picks.isEmpty());
    EXPECT_FALSE(sheet);

    sheet = new AppPickerSheet({}, [&](const Choice &c) { picks.append(c); }, sim.windows(), {});
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
    settle();
    QAbstractButton *terminal = rowsOf(*sheet).at(0);
    // The row belongs to the sheet, which closes and deletes itself after this, so the pointer
    // must not be used again.
    QTest::mouseDClick(terminal, Qt::LeftButton);
    settle();
    EXPECT_EQ(picks, (QList<Choice>{{QStringLiteral("com.vendor.Terminal"), QStringLiteral("com.vendor.Terminal")}}));
    EXPECT_FALSE(sheet);
}

// This program's own windows are not offered, and every row shows an icon even where the icon
// theme has none.
TEST_F(AppPickerSheetWidget, LeavesThisProgramOutAndShowsAnIconOnEveryRow)
{
    // The cast is needed because braces do not allow the wider process id to be narrowed silently.
    // This window differs from the others in carrying the test's own process id.
    sim.addWindow({.pid = std::int32_t(QCoreApplication::applicationPid()), .appId = QStringLiteral("org.example.Self")});
    AppPickerSheet sheet({}, [](const Choice &) {}, sim.windows(), {});
    sheet.show();
    settle();
    const QList<QAbstractButton *> rows = rowsOf(sheet);
    // The simulation now holds four windows, so three rows mean that exactly one was left out; the
    // loop then checks that it is not this program's.
    ASSERT_EQ(rows.size(), 3);
    for (QAbstractButton *row : rows) {
        EXPECT_NE(row->accessibleDescription(), QStringLiteral("org.example.Self"));
        bool icon = false;
        // One label with a picture is enough; a row also has labels without one, so a null pixmap
        // alone is no failure.
        for (const QLabel *label : row->findChildren<QLabel *>())
            icon = icon || !label->pixmap().isNull();
        EXPECT_TRUE(icon) << row->accessibleDescription().toStdString();
    }
}

TEST_F(AppPickerSheetWidget, LooksRight)
{
    AppPickerSheet sheet({QStringLiteral("org.example.Editor")}, [](const Choice &) {}, sim.windows(), {});
    sheet.show();
    settle();
    // The faults are joined into one text and compared with an empty one, so a failure prints what
    // was found.
    EXPECT_EQ(UiCheck::allFaults(&sheet).join(u'\n').toStdString(), "");
    UiCheck::screenshot(&sheet, QSize(460, 480), QStringLiteral("app-picker"));
}
