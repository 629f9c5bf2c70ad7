/*
 * Tests a bar whose chips bind the shown layout to a display and whose switch sets that layout's
 * auto-fill. barFor() builds an editor state and a bar on it; the tests then work the widgets and
 * look at the store, the undo history and the count of saves. Binding changes are saved without an
 * undo step, whereas an auto-fill change can be undone.
 */
#include "EditorFixture.h"

#include "Editor/ApplyBar.h"
#include "Editor/DisplayBindingChip.h"
#include "Editor/SwitchCheckBox.h"
#include "support/UiCheck.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QPushButton>
#include <QTest>

namespace {

// The visible frame equals the whole frame, so nothing is reserved. Screens side by side need x to
// grow by 1440.
PlatformScreen screen(const QString &name, qreal x)
{
    PlatformScreen s;
    s.name = name;
    s.frame = s.visibleFrame = QRectF(x, 0, 1440, 900);
    return s;
}

} // namespace

// The bar is a member of the derived class, so it is destroyed before the inherited state it was
// built on.
class ApplyBarFixture : public EditorFixture
{
public:
    ApplyBarFixture() { UiCheck::pinFont(); }

    ApplyBar &barFor(const QList<Layout> &layouts)
    {
        // The old bar goes first, because it refers to the state that editor() replaces. Chips
        // taken from it are gone after this.
        bar.reset();
        editor(layouts);
        bar = std::make_unique<ApplyBar>(*state);
        bar->resize(900, 56);
        return *bar;
    }

    std::unique_ptr<ApplyBar> bar;
};

TEST_F(ApplyBarFixture, ScreensWithoutAUUIDGetNoChipButKeepTheirNumber)
{
    PlatformScreen anonymous = screen(QString(), 0);
    sim.setScreens({anonymous, screen(QStringLiteral("Side"), 1440)});
    const Layout a = layout(QStringLiteral("A"));
    barFor({a});
    ASSERT_EQ(bar->chips().size(), 1);
    const DisplayBindingChip *chip = bar->chips().first();
    // index() counts from 0 and includes the screen without a chip; the text shows it plus one, so
    // index 1 reads as display 2.
    EXPECT_EQ(chip->index(), 1);
    EXPECT_EQ(chip->name(), QStringLiteral("Side"));
    EXPECT_FALSE(chip->isActive());
    EXPECT_EQ(chip->accessibleName(), QStringLiteral("Bind to display 2 (Side)"));

    // A display that comes along gets its chip at once.
    sim.setScreens({anonymous, screen(QStringLiteral("Side"), 1440), screen(QStringLiteral("Third"), 2880)});
    ASSERT_EQ(bar->chips().size(), 2);
    EXPECT_EQ(bar->chips()[1]->accessibleName(), QStringLiteral("Bind to display 3 (Third)"));
}

TEST_F(ApplyBarFixture, ClickingABoundChipUnbindsTheDisplayEverywhereWithoutAnUndoStep)
{
    const Layout a = layout(QStringLiteral("A")), b = layout(QStringLiteral("B"));
    store->setLayouts({a, b});
    const QString uuid = uuidOfFirstScreen();
    // A second binding of the same display (to another layout) goes too.
    store->setBindings(
        {DisplayBinding{uuid, a.id}, DisplayBinding{QStringLiteral("AWAY"), a.id}, DisplayBinding{uuid, b.id}});
    barFor({a, b});
    DisplayBindingChip *chip = bar->chips().first();
    EXPECT_TRUE(chip->isActive());
    EXPECT_EQ(chip->accessibleName(), QStringLiteral("Unbind from display 1"));
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Unbind from display 1"));

    QTest::mouseClick(chip, Qt::LeftButton);
    // One click removes both bindings of this display, to A and to B, and keeps the one for AWAY
    // although it also points to A.
    EXPECT_EQ(store->bindings(), (QList<DisplayBinding>{DisplayBinding{QStringLiteral("AWAY"), a.id}}));
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(state->canUndo());
    // Asks the bar for its chip again, so the check doesn't depend on the earlier pointer
    // outliving the click.
    EXPECT_FALSE(bar->chips().first()->isActive());
    EXPECT_EQ(bar->chips().first()->accessibleName(), QStringLiteral("Bind to display 1 (Studio)"));
}

TEST_F(ApplyBarFixture, AnInactiveChipMovesTheDisplayHereAndOnlyTheActiveProfileCounts)
{
    const Layout a = layout(QStringLiteral("A")), b = layout(QStringLiteral("B"));
    store->setLayouts({a, b});
    const QString uuid = uuidOfFirstScreen();
    store->bind(uuid, b.id);
    // Another profile binding the display to A marks nothing.
    DisplayProfile other{QUuid::createUuid(), QStringLiteral("Other"), {DisplayBinding{uuid, a.id}}, std::nullopt};
    store->setProfiles(store->profiles() + QList<DisplayProfile>{other});
    barFor({a, b});
    state->setSelectedLayoutID(a.id); // the page opened on B, the first screen's layout
    ASSERT_EQ(state->currentIndex(), 0);
    EXPECT_FALSE(bar->chips().first()->isActive());

    // The binding to B is replaced by one to A, so one binding is left, not two.
    bar->chips().first()->click();
    EXPECT_EQ(store->bindings(), (QList<DisplayBinding>{DisplayBinding{uuid, a.id}}));
    EXPECT_TRUE(bar->chips().first()->isActive());
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(state->canUndo());
    // B, shown now, has lost the display; the other profile is untouched.
    state->setSelectedLayoutID(b.id);
    EXPECT_FALSE(bar->chips().first()->isActive());
    EXPECT_EQ(store->profiles().last().bindings, other.bindings);
}

TEST_F(ApplyBarFixture, WithoutAnActiveProfileNothingHappens)
{
    const Layout a = layout(QStringLiteral("A"));
    store->setLayouts({a});
    store->setProfiles({});
    barFor({a});
    // Checked after barFor(), so that a profile made while the editor is built would end the test
    // here.
    ASSERT_FALSE(store->activeProfile());
    bar->chips().first()->click();
    EXPECT_TRUE(store->bindings().isEmpty());
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(bar->chips().first()->isActive());
}

TEST_F(ApplyBarFixture, AutoFillIsOneUndoStepAndASave)
{
    const Layout a = layout(QStringLiteral("A"));
    barFor({a});
    SwitchCheckBox *autoFill = bar->autoFillSwitch();
    EXPECT_FALSE(autoFill->isChecked());
    QTest::mouseClick(autoFill, Qt::LeftButton);
    EXPECT_TRUE(layouts().first().autoFill);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(state->history().undoCount(), 1);

    // Undo changes the layout, and the switch has to follow without being clicked.
    state->performUndo();
    EXPECT_FALSE(layouts().first().autoFill);
    EXPECT_FALSE(autoFill->isChecked());

    // An index that is gone reads off and takes no change.
    EXPECT_FALSE(state->autoFill(5));
    // With one layout only index 0 exists, so 5 and -1 miss on either side. Earlier saves are left
    // out of the count, and the history is already empty because its single step was undone.
    saves = 0;
    state->setAutoFill(5, true);
    state->setAutoFill(-1, true);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(state->history().undoCount(), 0);
}

TEST_F(ApplyBarFixture, ChipHoverAndAccessibility)
{
    QAccessible::setActive(true);
    const Layout a = layout(QStringLiteral("A"));
    barFor({a});
    bar->show();
    DisplayBindingChip *chip = bar->chips().first();
    // Sent straight to the chip, the events need no real pointer, and sendEvent() returns after
    // delivery, so the hover state can be read at once.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(chip, &enter);
    EXPECT_TRUE(chip->isHovering());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chip, &leave);
    EXPECT_FALSE(chip->isHovering());

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(chip);
    // The query gives null when the chip has no interface, so this must hold before the calls
    // below.
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Bind to display 1 (Studio)"));
    QAccessibleInterface *toggle = QAccessible::queryAccessibleInterface(bar->autoFillSwitch());
    EXPECT_EQ(toggle->role(), QAccessible::CheckBox);
    EXPECT_EQ(toggle->text(QAccessible::Name), QStringLiteral("Auto-fill empty zones"));
    EXPECT_TRUE(bar->doneButton()->isDefault());
    EXPECT_EQ(UiCheck::allFaults(bar.get()), QStringList());
}
