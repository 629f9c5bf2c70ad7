/*
 * Checks how a QComboBox appears to assistive technology through the accessible interface that
 * DSPickerAccessible supplies. Both tests install the factory, build a window with a picker, query
 * its interface and compare what that reports with the widget. The first runs a table of labelling
 * styles and then changes the choice; the second drives the popup through the action interface and
 * watches the real list view.
 */
#include "Settings/DSPickerAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleTextInterface>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A picker reaches the accessibility tree named by its label and showing its choice as its
// value and its text, however the label was given: a name of its own, a label beside it, a label
// elsewhere in the window. A picker without any label is named by its choice.
TEST(DSPickerAccessible, APickerIsNamedByItsLabelAndShowsItsChoiceAsItsValue)
{
    // This comes before the first query for a picker, because Qt caches the interface it makes for
    // an object and would not ask a factory installed later.
    DSPickerAccessible::installFactory();
    struct Case
    {
        const char *how;
        // Puts the picker into the window and labels it.
        std::function<void(QWidget *window, QComboBox *picker)> label;
        // The label text "&Snap modifier" is expected as "Snap modifier": the ampersand only marks
        // the shortcut letter and must not reach the name.
        QString name;
        // True where a QLabel has the picker as its buddy; a name set on the picker itself yields
        // no Label relation.
        bool labelledBy;
    };
    const Case cases[] = {
        {"its own name", [](QWidget *, QComboBox *p) { p->setAccessibleName(QStringLiteral("Layout for Workspace 3")); },
            QStringLiteral("Layout for Workspace 3"), false},
        {"a label beside it",
            [](QWidget *, QComboBox *p) {
                (new QLabel(QStringLiteral("&Snap modifier"), p->parentWidget()))->setBuddy(p);
            },
            QStringLiteral("Snap modifier"), true},
        {"a label elsewhere in the window",
            [](QWidget *w, QComboBox *p) {
                // The label gets a different parent from the picker, so a search among the
                // picker's siblings alone would miss it.
                auto *row = new QWidget(w);
                w->layout()->addWidget(row);
                (new QLabel(QStringLiteral("Display"), row))->setBuddy(p);
            },
            QStringLiteral("Display"), true},
        {"no label", [](QWidget *, QComboBox *) {}, QStringLiteral("Use display default"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        auto window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        auto *holder = new QWidget(window.get());
        column->addWidget(holder);
        auto *picker = new QComboBox(holder);
        // Adding items to an empty combo box selects index 0, which is why each case starts at
        // "Use display default".
        picker->addItems({QStringLiteral("Use display default"), QStringLiteral("Columns")});
        c.label(window.get(), picker);
        window->show();

        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(picker);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->role(), QAccessible::ComboBox);
        EXPECT_EQ(iface->text(QAccessible::Name), c.name);
        EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("Use display default"));
        QAccessibleTextInterface *text = iface->textInterface();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("Use display default"));
        EXPECT_EQ(!iface->relations(QAccessible::Label).isEmpty(), c.labelledBy);

        // The value and the text follow the choice; the name stays.
        picker->setCurrentIndex(1);
        // The interfaces fetched before the change are reused, so they must read the picker live
        // and not keep a copy.
        EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("Columns"));
        EXPECT_EQ(text->text(0, -1), QStringLiteral("Columns"));
        // Without a label the name is the choice itself, so it changes along with it and is left
        // out here.
        if (c.name != QStringLiteral("Use display default")) {
            EXPECT_EQ(iface->text(QAccessible::Name), c.name);
        }
    }
}

TEST(DSPickerAccessible, ItsActionOpensAndClosesTheListAndItsChildIsTheList)
{
    DSPickerAccessible::installFactory();
    QWidget window;
    auto *picker = new QComboBox(&window);
    picker->setAccessibleName(QStringLiteral("Snap modifier"));
    picker->addItems({QStringLiteral("Shift"), QStringLiteral("Control")});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(picker);
    ASSERT_TRUE(iface);
    ASSERT_EQ(iface->childCount(), 1);
    EXPECT_EQ(iface->child(0)->object(), picker->view());
    EXPECT_EQ(iface->indexOfChild(iface->child(0)), 0);
    QAccessibleActionInterface *actions = iface->actionInterface();
    ASSERT_TRUE(actions);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    // The same action toggles: this call opens the list and the next one closes it. Each result is
    // polled, since the popup may need turns of the event loop.
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return picker->view()->isVisible(); }));
    EXPECT_TRUE(iface->state().expanded);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !picker->view()->isVisible(); }));
}
