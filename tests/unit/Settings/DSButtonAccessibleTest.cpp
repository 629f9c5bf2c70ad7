/*
 * Compares what buttons do through Qt's accessibility interface with what they do under a mouse
 * click. A table supplies one maker for each kind of control, and each control is built twice in
 * fresh windows, clicked in one and triggered through its action in the other; both runs must end
 * with the same clicks and check mark. Further tests cover a disabled switch and the name read
 * from a button's text.
 */
#include "Editor/ProminentButton.h"
#include "Editor/SidebarButton.h"
#include "Editor/SwitchCheckBox.h"
#include "Settings/AccentSwatch.h"
#include "Settings/DSAnimation.h"
#include "Settings/DSButtonAccessible.h"
#include "Settings/DSSegmented.h"
#include "Settings/DSToggle.h"
#include "Settings/SettingsSidebarRow.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The factory has to be installed before an accessible interface is first requested, because Qt
// caches the interface it creates for an object. Animations are switched by a static call that
// outlasts the test, so TearDown turns them back on for whatever runs next.
class DSButtonAccessibleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DSButtonAccessible::installFactory();
        DSAnimation::setEnabled(false);
    }
    void TearDown() override { DSAnimation::setEnabled(true); }
};

// One control of a kind, in a window of its own with a sibling of the same kind where the kind
// comes in groups (segments, sidebar rows).
struct Kind
{
    const char *name;
    QAccessible::Role role;
    // Returns the button to drive, which may sit deeper than a direct child of the window.
    std::function<QAbstractButton *(QWidget *window)> make;
};

const QList<Kind> &kinds()
{
    static const QList<Kind> list = {
        {"switch", QAccessible::CheckBox,
            [](QWidget *w) {
                auto *control = new DSToggle(w);
                control->setAccessibleName(QStringLiteral("Snap to screen edges"));
                return control;
            }},
        {"check box", QAccessible::CheckBox,
            [](QWidget *w) { return new SwitchCheckBox(QStringLiteral("Auto-fill empty zones"), w); }},
        {"segmented control", QAccessible::RadioButton,
            [](QWidget *w) {
                // The button returned is a segment inside the control, so the window's layout must
                // take the control and not the segment.
                auto *control = new DSSegmented({QStringLiteral("Light"), QStringLiteral("Dark")}, w);
                return control->segment(1);
            }},
        {"swatch", QAccessible::CheckBox,
            [](QWidget *w) { return new AccentSwatch(QColor(0xFF, 0x95, 0x00), QStringLiteral("Orange"), w); }},
        {"sidebar row", QAccessible::RadioButton,
            [](QWidget *w) {
                // The sibling holds the check mark, so activating the returned row is a real
                // change of selection.
                auto *checked = new SettingsSidebarRow(QStringLiteral("General"), std::nullopt, w);
                checked->setChecked(true);
                return new SettingsSidebarRow(QStringLiteral("Diagnostics"), std::nullopt, w);
            }},
        {"sidebar button", QAccessible::Button,
            [](QWidget *w) {
                return new SidebarButton(Symbol::Plus, SidebarButton::Look::newLayout, QStringLiteral("New layout"), w);
            }},
        {"prominent button", QAccessible::Button, [](QWidget *w) { return new ProminentButton(QStringLiteral("Done"), w); }},
        {"push button", QAccessible::Button, [](QWidget *w) { return new QPushButton(QStringLiteral("&Save"), w); }},
    };
    return list;
}

// What a control went through: its clicks and the check mark it shows.
struct Outcome
{
    // Both fields take part in the comparison, so a run with the right check mark but two clicks
    // still differs.
    int clicks = 0;
    bool checked = false;
    bool operator==(const Outcome &) const = default;
};

// Builds the control anew on each call, so a click and an action start from the same state. The
// window destroys the control on return, so the result carries plain values only.
Outcome drive(const Kind &kind, const std::function<void(QAbstractButton *)> &how)
{
    QWidget window;
    new QVBoxLayout(&window);
    QAbstractButton *control = kind.make(&window);
    for (QWidget *child : window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        window.layout()->addWidget(child);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Attached after the control is made, so nothing emitted during its set-up is counted.
    QSignalSpy clicks(control, &QAbstractButton::clicked);
    how(control);
    // Lets pending events run, so a click delivered through the event loop is counted too.
    QTest::qWait(0);
    return Outcome{int(clicks.count()), control->isChecked()};
}

} // namespace

TEST_F(DSButtonAccessibleTest, EveryKindOfControlDoesThroughItsActionWhatAClickDoes)
{
    for (const Kind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const Outcome clicked
            = drive(kind, [](QAbstractButton *c) { QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center()); });
        // Without this, a control that reacts to neither the mouse nor its action would pass with
        // two equal results.
        ASSERT_EQ(clicked.clicks, 1);
        // An ASSERT in here leaves only the lambda. The comparison below still runs and fails,
        // with no click against one.
        const Outcome acted = drive(kind, [&](QAbstractButton *c) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(c);
            ASSERT_TRUE(accessible);
            EXPECT_EQ(accessible->role(), kind.role);
            QAccessibleActionInterface *actions = accessible->actionInterface();
            ASSERT_TRUE(actions);
            ASSERT_FALSE(actions->actionNames().isEmpty());
            actions->doAction(actions->actionNames().first());
            // Read from the interface obtained before the action, so its state must follow the
            // button and not be a copy from when it was created.
            EXPECT_EQ(accessible->state().checked, c->isChecked());
        });
        EXPECT_EQ(acted, clicked);
    }
}

TEST_F(DSButtonAccessibleTest, ADisabledControlOffersAndDoesNothing)
{
    DSToggle toggle;
    toggle.setEnabled(false);
    QSignalSpy clicks(&toggle, &QAbstractButton::clicked);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&toggle);
    ASSERT_TRUE(accessible);
    QAccessibleActionInterface *actions = accessible->actionInterface();
    EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // Requested by name although it is not offered, since a caller can do so without reading the
    // list first.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(toggle.isChecked());
}

TEST_F(DSButtonAccessibleTest, ANameComesFromTheTextWithoutItsMnemonicMark)
{
    // A single & marks the mnemonic and is dropped, while && stands for one literal &. An
    // accessible name set explicitly takes precedence over the text.
    QPushButton save(QStringLiteral("&Save && Close"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&save)->text(QAccessible::Name), QStringLiteral("Save & Close"));
    save.setAccessibleName(QStringLiteral("Save"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&save)->text(QAccessible::Name), QStringLiteral("Save"));
}
