/*
 * Drives the settings and editor controls as real widgets, with synthesized keys, clicks and
 * pointer moves, and checks what follows in their state, their signals and their drawn pixels. The
 * fixture's tests run with animations switched off, so a result can be read right after the input;
 * the DesignInteraction tests leave that switch alone and wait for the state they need. Those last
 * two tests share one table of control factories and a small page that hosts one control at a
 * time. Many checks grab an image in the light and the dark look and compare colours by contrast
 * ratio, so sampling points and insets are tied to the controls' sizes. Tests of focus first wait
 * for their window to become active, since keyboard focus depends on it.
 */
#include "Editor/HeaderIconButton.h"
#include "Editor/ProminentButton.h"
#include "Editor/QuickStartTile.h"
#include "Editor/SidebarButton.h"
#include "Editor/TemplateButton.h"
#include "Settings/DSFocusFrame.h"
#include "Settings/DSFocusRing.h"
#include "Settings/DSMenuLook.h"
#include "Settings/DesignControls.h"
#include "Settings/DesignSystem.h"
#include "Settings/SettingsSidebarRow.h"
#include "Settings/SymbolIcon.h"
#include "Settings/Symbols.h"
#include "support/UiCheck.h"

#include <QHBoxLayout>
#include <QWindow>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Switches animation off around each test of this group. The switch is static, so it reaches every
// control a test creates.
class DesignControls : public ::testing::Test
{
protected:
    void SetUp() override { DSAnimation::setEnabled(false); }
    // Sets the switch to on instead of restoring a saved value, so a test that turned animation on
    // itself needs no cleanup of its own.
    void TearDown() override { DSAnimation::setEnabled(true); }
};

} // namespace

// Takes the toggle on by mouse, off by Space and on again from code, reading the knob as a
// position that is 1.0 at the checked end.
TEST_F(DesignControls, ToggleFlipsByMouseAndKeyboard)
{
    DSToggle toggle;
    toggle.setAccessibleName(QStringLiteral("Launch at login"));
    EXPECT_EQ(toggle.sizeHint(), QSize(38, 24)) << "a 34 × 20 track in a 2 px focus-ring margin";
    EXPECT_EQ(toggle.focusPolicy(), Qt::StrongFocus);
    // The count is read before the last setChecked(), so it holds just the two user actions: the
    // click and Space.
    QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
    // The toggle is never shown and no layout sizes it, so it gets its size by hand; the click at
    // (30, 12) has to fall inside 38 × 24.
    toggle.resize(toggle.sizeHint());
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(toggle.knobPosition(), 1.0);
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(toggled.count(), 2);
    // Set from code: shows the value at once.
    toggle.setChecked(true);
    EXPECT_EQ(toggle.knobPosition(), 1.0);
}

TEST_F(DesignControls, ToggleSlidesWhenAnimated)
{
    // Undoes what SetUp() did, since this test is about the motion itself.
    DSAnimation::setEnabled(true);
    DSToggle toggle;
    toggle.resize(toggle.sizeHint());
    toggle.click();
    EXPECT_TRUE(toggle.isChecked());
    // click() returns without a pass through the event loop, so the slide cannot have reached its
    // end when the position is read here.
    EXPECT_LT(toggle.knobPosition(), 1.0) << "the knob starts from where it was";
    // Waiting runs the event loop, which lets the animation advance. The comparison is exact, so
    // the slide has to finish on 1.0 and not merely near it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggle.knobPosition() == 1.0; }, 5000))
        << "the knob ends at " << toggle.knobPosition();
}

// Follows the choice through arrow keys and a click, and separates a choice made by the user,
// which emits activated, from one made by code, which does not.
TEST_F(DesignControls, SegmentedArrowsMoveTheChoice)
{
    DSSegmented segmented({QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")});
    QSignalSpy activated(&segmented, &DSSegmented::activated);
    segmented.setCurrentIndex(1);
    EXPECT_EQ(activated.count(), 0) << "a choice from code is not reported";
    EXPECT_TRUE(segmented.segment(1)->isChecked());

    segmented.resize(300, 30);
    segmented.show();
    segmented.activateWindow();
    // An assertion that stops the test: without an active window QApplication::focusWidget() could
    // be null, and the key presses below are sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&segmented));
    segmented.segment(1)->setFocus();
    QTest::keyClick(segmented.segment(1), Qt::Key_Right);
    EXPECT_EQ(segmented.currentIndex(), 2);
    // The focus moves along with the choice, so the keys go to whichever segment holds it now.
    // From 1, Right gives 2, then Left gives 1 and Left again gives 0: three signals carrying 2, 1
    // and 0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(segmented.currentIndex(), 0);
    // Has to hold before at(0) and at(2) are read, as they would index past the end of a shorter
    // list.
    ASSERT_EQ(activated.count(), 3);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 2);
    EXPECT_EQ(activated.at(2).at(0).toInt(), 0);

    // A click from segment 0 to segment 2 is reported like an arrow key, which makes the fourth
    // signal; the loop then checks that segment 2 alone is checked.
    segmented.segment(2)->click();
    EXPECT_EQ(segmented.currentIndex(), 2);
    EXPECT_EQ(activated.count(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(segmented.segment(i)->isChecked(), i == 2);
}

// Feeds the slider values from inside and outside its range, then checks that setting them emits
// nothing while a key press does. A stored 9.0 is thus shown as 1.5 without the slider reporting
// 1.5 as a new value.
TEST_F(DesignControls, SliderShowsStoredValuesClampedAndNeverWritesThemBack)
{
    DSSlider slider(0.2, 1.5);
    QSignalSpy moved(&slider, &DSSlider::realValueChanged);
    struct Case
    {
        double stored;
        double shown;
    };
    // Covers the inside, both ends, both sides beyond them and the non-finite values. NaN needs
    // its own row because every ordering comparison with it is false, so a plain clamp may let it
    // through; here it has to land on the minimum.
    const Case cases[] = {
        {0.85, 0.85},
        {0.2, 0.2},
        {1.5, 1.5},
        {9.0, 1.5},
        {-1.0, 0.2},
        {std::numeric_limits<double>::quiet_NaN(), 0.2},
        {std::numeric_limits<double>::infinity(), 1.5},
        {-std::numeric_limits<double>::infinity(), 0.2},
    };
    for (const Case &c : cases) {
        slider.setRealValue(c.stored);
        // The range is 1.3 wide and the slider moves in thousandths of it, so one step is 0.0013.
        // The tolerance of 0.0014 allows a stored value to be rounded by up to one step.
        EXPECT_NEAR(slider.realValue(), c.shown, 0.0014) << c.stored;
    }
    EXPECT_EQ(moved.count(), 0);

    // Puts the slider at its lower end so the next step is known: Right moves 10 of 1000 steps,
    // from 0.2 to 0.213. The count of 1 below also shows that this call emitted nothing.
    slider.setRealValue(0.2);
    QTest::keyClick(&slider, Qt::Key_Right);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_NEAR(moved.at(0).at(0).toDouble(), 0.2 + 1.3 * 10 / 1000.0, 1e-9);

    slider.resize(220, 24);
    // A click goes to the place pressed and does not page towards it: from 0.213, one click in
    // column 219 of 220 has to reach exactly 1.5.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(slider.width() - 1, 12));
    EXPECT_DOUBLE_EQ(slider.realValue(), 1.5);
}

// Clears the field in both ways, by Escape and by its button, and follows the button's visibility,
// which depends on whether there is text.
TEST_F(DesignControls, SearchFieldClearsWithEscapeAndItsButton)
{
    DSSearchField field(QStringLiteral("Search"), QStringLiteral("Clear search"));
    QSignalSpy changed(&field, &DSSearchField::textChanged);
    // isVisible() is true only when the parents are shown too, so without this the clear button
    // would count as hidden whatever the text.
    field.show();
    EXPECT_FALSE(field.clearButton()->isVisible());
    QTest::keyClicks(field.lineEdit(), QStringLiteral("gap"));
    EXPECT_EQ(field.text(), QStringLiteral("gap"));
    EXPECT_TRUE(field.clearButton()->isVisible());
    EXPECT_EQ(field.clearButton()->accessibleName(), QStringLiteral("Clear search"));
    QTest::keyClick(field.lineEdit(), Qt::Key_Escape);
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_FALSE(field.clearButton()->isVisible());

    field.setText(QStringLiteral("snap"));
    field.clearButton()->click();
    EXPECT_TRUE(field.text().isEmpty());
    // Three typed letters, one Escape, one setText() and one click on the clear button make six.
    // Unlike the segmented control and the slider, this field reports text set from code as well.
    EXPECT_EQ(changed.count(), 3 + 1 + 1 + 1);
    EXPECT_TRUE(UiCheck::unnamedControls(&field).isEmpty());
}

// Measures the gap between symbol and label along the button's middle rows, by sorting each pixel
// column into ink or fill.
TEST_F(DesignControls, AButtonsSymbolStandsClearOfItsWords)
{
    // Read from the pixels: the columns the symbol inks, then a gap of the button's own fill,
    // then the words; in both looks and for symbols that fill their square to different extents.
    const UiCheck::AppStyle style;
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        for (Symbol symbol : {Symbol::Plus, Symbol::CameraViewfinder, Symbol::PlusRectangle, Symbol::Trash}) {
            QPushButton button(QStringLiteral("Add Zone"));
            UiCheck::applyScheme(&button, scheme);
            SymbolIcon::follow(&button, symbol, 14, &SymbolIcon::primaryInk);
            button.resize(button.sizeHint());
            // One opaque format for every button, so the channel differences below are compared
            // without alpha.
            const QImage image = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const int row = image.height() / 2;
            // The reference for every comparison below: column 4 has to lie inside the button's
            // edge and left of the symbol, on bare fill.
            const QRgb fill = image.pixel(4, row);
            QList<bool> inked;
            for (int x = 0; x < image.width(); ++x) {
                bool ink = false;
                // Looks at 13 rows around the middle, so the button has to be tall enough to hold
                // them. One differing pixel is enough to make the column ink.
                for (int y = row - 6; y <= row + 6; ++y) {
                    const QRgb c = image.pixel(x, y);
                    // The three channel differences are added up, and the sum has to exceed 90: a
                    // pixel off by 30 in each channel gives exactly 90 and still counts as fill,
                    // which keeps faint smoothed edges out.
                    ink = ink
                        || std::abs(qRed(c) - qRed(fill)) + std::abs(qGreen(c) - qGreen(fill))
                                + std::abs(qBlue(c) - qBlue(fill))
                            > 90;
                }
                inked << ink;
            }
            // The first run of ink is the symbol; the gap after it runs to the first letter.
            int x = 6;
            // Starting at column 6 passes over the button's own left edge, which could be taken
            // for ink. Each loop also stops at the image's width, so a missing symbol or label
            // cannot run past the list.
            while (x < image.width() && !inked[x])
                ++x;
            // The run ends at the first empty column, so a symbol with an empty column inside it
            // would have that inner gap measured instead.
            while (x < image.width() && inked[x])
                ++x;
            const int symbolEnd = x;
            while (x < image.width() && !inked[x])
                ++x;
            EXPECT_GE(x - symbolEnd, 6) << Symbols::name(symbol).toStdString() << " in "
                                        << (scheme == Appearance::Scheme::Dark ? "dark" : "light") << ": "
                                        << x - symbolEnd << " px between the symbol and the words";
        }
    }
}

// Walks one window through clicks, Tab, menus and a dialog, checking after each that the ring
// depends on how the focus came and not just on where it is. The steps build on each other: each
// starts from the focus the one before left behind.
TEST_F(DesignControls, AFocusRingShowsWhereTheKeyboardMovedTheFocusNotAfterAClickOrAClosingMenu)
{
    const UiCheck::AppStyle style;
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *toggle = new DSToggle;
    toggle->setAccessibleName(QStringLiteral("Launch at login"));
    auto *theme = new DSSegmented({QStringLiteral("Light"), QStringLiteral("Dark")});
    auto *exchange = new QPushButton(QStringLiteral("Import…"));
    // setMenu() does not take ownership, so the menu is a local; being declared after the window,
    // it is destroyed before it.
    QMenu menu;
    menu.addAction(QStringLiteral("Export Layout…"));
    exchange->setMenu(&menu);
    // The casts give the list a single element type. The order of adding also sets the Tab order
    // that the key presses below rely on: toggle, segments, Import.
    for (QWidget *control :
        {static_cast<QWidget *>(toggle), static_cast<QWidget *>(theme), static_cast<QWidget *>(exchange)})
        column->addWidget(control);
    UiCheck::applyScheme(&window, Appearance::Scheme::Light);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QAbstractButton *light = theme->segment(0);
    // Taken while the toggle is unchecked and before any click, as the picture to compare with
    // afterwards.
    const QImage resting = toggle->grab().toImage();

    // A click focuses the control and draws nothing around it.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    ASSERT_TRUE(toggle->hasFocus());
    EXPECT_FALSE(DSFocusRing::visible(*toggle));
    // The click turned the toggle on. Turning it off again leaves a ring as the one thing that
    // could differ from the resting picture, which also relies on animations being off.
    toggle->setChecked(false);
    EXPECT_EQ(toggle->grab().toImage(), resting) << "no ring after a click";

    // Tab moves the focus on, and the ring goes with it; a click on the ringed control clears it.
    QTest::keyClick(toggle, Qt::Key_Tab);
    ASSERT_TRUE(light->hasFocus());
    EXPECT_TRUE(DSFocusRing::visible(*light));
    QTest::keyClick(light, Qt::Key_Backtab);
    ASSERT_TRUE(toggle->hasFocus());
    // The ring is drawn by a frame that belongs to the window and follows a target, so both its
    // visibility and its target are checked: a visible frame could still stand around the segment
    // left behind.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return DSFocusFrame::of(&window)->isVisible() && DSFocusFrame::of(&window)->target() == toggle; }, 10000))
        << "the ring after Backtab";
    // The toggle already has the focus, so no focus change comes with this click; the press itself
    // has to clear the ring.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    EXPECT_FALSE(DSFocusRing::visible(*toggle));

    // A menu opened by a click hands the focus back to its button without a ring; one opened from
    // the keyboard hands it back with the ring.
    const auto closeMenuSoon = [] {
        // Queued before the menu is opened, so Escape is delivered from the event loop whether or
        // not the press returns while the menu is still up. With no popup open it sends nothing,
        // and the wait for the menu to close decides.
        QTimer::singleShot(0, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                QTest::keyClick(popup, Qt::Key_Escape);
        });
    };
    closeMenuSoon();
    QTest::mouseClick(exchange, Qt::LeftButton, {}, exchange->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu.isVisible(); }, 10000)) << "the menu closes";
    // The window gets the keyboard back, and with it the button its focus.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return exchange->hasFocus(); }, 10000)) << "the button has the focus back";
    EXPECT_FALSE(DSFocusRing::visible(*exchange)) << "after a clicked menu closed";
    // Leaves the button and comes back by keyboard, so it carries the ring before Space opens the
    // menu. The second key goes to whatever got the focus from the first.
    QTest::keyClick(exchange, Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(exchange->hasFocus());
    closeMenuSoon();
    QTest::keyClick(exchange, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu.isVisible(); }, 10000)) << "the menu closes";
    // The window gets the keyboard back, and with it the button its focus.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return exchange->hasFocus(); }, 10000)) << "the button has the focus back";
    EXPECT_TRUE(DSFocusRing::visible(*exchange)) << "after a menu opened from the keyboard closed";

    // A dialog opened by a click hands its first button the focus "by Tab", and shows no ring.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    // The click just before makes the mouse the latest input again, after Import had its ring from
    // the keyboard. The focus reason alone would read as Tab here, so it cannot be what decides
    // about the ring.
    QDialog dialog(&window);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok->hasFocus(); }, 10000));
    EXPECT_FALSE(DSFocusRing::visible(*ok)) << "a dialog opened by a click";
}

// Opens a real menu in each look, reads ink and ground of every item from one picture, then
// chooses the destructive item and reads it again.
TEST_F(DesignControls, AMenusStatusLinesCaptionsAndChosenItemReadInBothLooks)
{
    // Colours drawn and computed may part in the last bit of a channel.
    const auto sameColour = [](const QColor &a, const QColor &b) {
        // Allows a difference of 1 in each channel separately, so 200 matches 201 but not 202.
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 && std::abs(a.blue() - b.blue()) <= 1;
    };
    const UiCheck::AppStyle style;
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        QMenu menu;
        UiCheck::applyScheme(&menu, scheme);
        QAction *edit = menu.addAction(QStringLiteral("Edit Layouts…"));
        menu.addSeparator();
        // Disabled items of a menu are read: a caption and a status line.
        menu.addAction(QStringLiteral("Run"))->setEnabled(false);
        menu.addAction(QStringLiteral("Window manager: found"))->setEnabled(false);
        menu.addAction(QStringLiteral("Quit Paneloom"));
        QAction *remove = menu.addAction(QStringLiteral("Delete"));
        DSMenuLook::markDestructive(remove);
        menu.popup(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        // Makes one ordinary row the chosen one, so the same picture holds text on the chosen
        // row's ground and text on the menu's surface.
        menu.setActiveAction(edit);
        QApplication::processEvents();
        const QImage shot = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const std::string look = scheme == Appearance::Scheme::Dark ? "dark" : "light";
        for (QAction *action : menu.actions()) {
            if (action->isSeparator())
                continue;
            // The inset keeps the row's borders and its neighbours out of the reading.
            const UiCheck::TextReading reading
                = UiCheck::readText(shot, menu.actionGeometry(action).adjusted(4, 2, -4, -2));
            EXPECT_GE(reading.ratio, DS::textContrast)
                << look << ": " << action->text().toStdString() << ", " << reading.ink.name().toStdString() << " on "
                << reading.ground.name().toStdString();
            // What destroys something says so in red, as the alert's button does; nothing else is red.
            const bool red = reading.ink.red() > reading.ink.green() + 60 && reading.ink.red() > reading.ink.blue() + 60;
            // Red means that the red channel leads both others by more than 60. Comparing for
            // equality tests both directions: the marked item has to be red, and any other item
            // fails if it is.
            EXPECT_EQ(red, action == remove) << look << ": " << action->text().toStdString() << " in "
                                             << reading.ink.name().toStdString();
            if (action == remove) {
                // The expected red is taken from the menu's own palette, so it follows the look
                // being tested.
                EXPECT_TRUE(sameColour(reading.ink, DS::destructive(menu.palette())))
                    << look << ": the one red of what deletes, " << reading.ink.name().toStdString();
            }
        }
        // Chosen, what destroys something fills its row with that red.
        menu.setActiveAction(remove);
        QApplication::processEvents();
        // Now the red is the ground and the words lie on it, so the contrast is read afresh. The
        // wider inset keeps the sample well within the filled row.
        const UiCheck::TextReading chosen = UiCheck::readText(menu.grab().toImage().convertToFormat(QImage::Format_RGB32),
            menu.actionGeometry(remove).adjusted(8, 3, -8, -3));
        EXPECT_GE(chosen.ratio, DS::textContrast) << look << ": Delete chosen, " << chosen.ink.name().toStdString()
                                                  << " on " << chosen.ground.name().toStdString();
        EXPECT_TRUE(sameColour(chosen.ground, DS::destructive(menu.palette())))
            << look << ": " << chosen.ground.name().toStdString();
        menu.close();
    }
}

// A checked item shows its tick in both looks, on the menu's surface and on the chosen row alike,
// and one that destroys something too.
TEST_F(DesignControls, ACheckedMenuItemShowsItsTickInBothLooksChosenOrNot)
{
    const UiCheck::AppStyle style;
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        const std::string look = scheme == Appearance::Scheme::Dark ? "dark" : "light";
        QMenu menu;
        UiCheck::applyScheme(&menu, scheme);
        QAction *first = menu.addAction(QStringLiteral("Default — Three Columns"));
        QAction *second = menu.addAction(QStringLiteral("Two Columns"));
        QAction *third = menu.addAction(QStringLiteral("Keep Nothing"));
        DSMenuLook::markDestructive(third);
        for (QAction *action : {first, second, third}) {
            action->setCheckable(true);
            // Checks the first and the destructive item and leaves the second unchecked, as the
            // counterexample read further down.
            action->setChecked(action != second);
        }
        menu.popup(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        // Three passes: nothing chosen, then each checked item chosen in turn. So each tick is
        // read on the plain surface, on its own chosen row, and while the other row is chosen. The
        // cast gives the null entry the list's pointer type.
        for (QAction *chosen : {static_cast<QAction *>(nullptr), first, third}) {
            menu.setActiveAction(chosen);
            QApplication::processEvents();
            const QImage shot = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (QAction *action : {first, third}) {
                // The check column: the row's start, before its words.
                const QRect row = menu.actionGeometry(action);
                // A strip 18 px wide, from 6 px inside the row's left edge and 3 px short of its
                // top and bottom, so that the reading holds the mark and no letters.
                const UiCheck::TextReading reading
                    = UiCheck::readText(shot, QRect(row.left() + 6, row.top() + 3, 18, row.height() - 6));
                // A tick is a mark and not text, so it is held to quietContrast where the words of
                // a menu are held to textContrast.
                EXPECT_GE(reading.ratio, DS::quietContrast)
                    << look << ": " << action->text().toStdString() << (action == chosen ? " chosen" : "") << ", "
                    << reading.ink.name().toStdString() << " on " << reading.ground.name().toStdString();
            }
            if (!chosen) {
                const QRect row = menu.actionGeometry(second);
                // Equal colours have a ratio of 1, so below 1.2 the strip is practically bare.
                // This shows that the readings above found a tick and not something every row
                // draws in that place.
                EXPECT_LT(UiCheck::readText(shot, QRect(row.left() + 6, row.top() + 3, 18, row.height() - 6)).ratio, 1.2)
                    << look << ": an unchecked item shows no tick";
            }
        }
        menu.close();
    }
}

// A picker's list keeps no check column: its chosen entry draws no tick, which would sit over the
// entry's first letters.
TEST_F(DesignControls, APickersListDrawsNoMarkOverTheWordsOfItsChoice)
{
    const UiCheck::AppStyle style;
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        const std::string look = scheme == Appearance::Scheme::Dark ? "dark" : "light";
        QComboBox picker;
        UiCheck::applyScheme(&picker, scheme);
        picker.addItems({QStringLiteral("Default"), QStringLiteral("Three Columns")});
        // Paints one list row straight through the style, without opening the picker's list.
        // Passing the combo box as the widget lets the style tell a picker's row from a menu's.
        const auto draw = [&](bool checked, bool chosen) {
            QStyleOptionMenuItem row;
            // Fills in palette, state, rectangle and font metrics from the picker, so it has to
            // come before the lines that set their own values for some of these.
            row.initFrom(&picker);
            row.rect = QRect(0, 0, 200, 26);
            row.menuRect = row.rect;
            row.text = QStringLiteral("Default");
            row.menuItemType = QStyleOptionMenuItem::Normal;
            row.checkType = QStyleOptionMenuItem::NonExclusive;
            row.checked = checked;
            row.state = QStyle::State_Enabled | QStyle::State_Active;
            if (chosen)
                row.state |= QStyle::State_Selected;
            row.font = picker.font();
            row.fontMetrics = QFontMetrics(row.font);
            QImage image(row.rect.size(), QImage::Format_RGB32);
            // A new QImage holds undefined pixels. Filling it first makes two drawings comparable,
            // since any spot the style leaves unpainted is then the same in both.
            image.fill(DSMenuLook::surface(picker.palette()));
            QPainter painter(&image);
            picker.style()->drawControl(QStyle::CE_MenuItem, &row, &painter, &picker);
            return image;
        };
        // The two pictures differ only in the checked flag, so any mark drawn for it would make
        // them unequal, wherever it stood.
        for (const bool chosen : {false, true})
            EXPECT_EQ(draw(true, chosen), draw(false, chosen)) << look << (chosen ? ", chosen" : "");
    }
}

// Samples one background pixel of a control with the pointer away, over it and away again. The
// change has to be large enough to see and has to vanish completely afterwards.
TEST_F(DesignControls, APointerOverASidebarRowOrATemplateChipShowsWhereAClickLands)
{
    const UiCheck::AppStyle style;
    struct Case
    {
        const char *what;
        // Creates the control as a child of the given widget, which therefore owns and deletes it.
        std::function<QWidget *(QWidget *)> make;
        // A place away from the symbol and the words, where only the ground can change.
        std::function<QPoint(QWidget *)> ground;
    };
    // Returns a factory for later use, so title and icon are captured by value. A search hit is a
    // row without an icon.
    const auto row = [](const QString &title, std::optional<Symbol> icon) {
        return [title, icon](QWidget *parent) -> QWidget * {
            auto *made = new SettingsSidebarRow(title, icon, parent);
            // A fixed width survives the adjustSize() in the loop, which puts the sampling point
            // of a row at x = 230 - 24 = 206.
            made->setFixedWidth(230);
            return made;
        };
    };
    const auto rowGround = [](QWidget *made) { return QPoint(made->width() - 24, made->height() / 2); };
    const QList<Case> cases{
        {"section row", row(QStringLiteral("Appearance"), Symbol::PaintpaletteFill), rowGround},
        {"search hit", row(QStringLiteral("Zone gap"), std::nullopt), rowGround},
        {"template chip",
            [](QWidget *parent) {
                // Zones are given as fractions of the whole: two of width 0.5, starting at 0 and
                // 0.5, both of full height.
                return new TemplateButton(QStringLiteral("Halves"),
                    {Zone{QUuid::createUuid(), QRectF(0, 0, 0.5, 1), std::nullopt},
                        Zone{QUuid::createUuid(), QRectF(0.5, 0, 0.5, 1), std::nullopt}},
                    parent);
            },
            [](QWidget *chip) { return QPoint(chip->width() - 4, 4); }},
    };
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        for (const Case &c : cases) {
            QWidget holder;
            QWidget *control = c.make(&holder);
            control->adjustSize();
            // Room around the control for the pointer to leave it to.
            holder.resize(control->size() + QSize(40, 40));
            // With 40 px added to the holder's size this leaves 20 px on each side, so the pointer
            // at (5, 5) is outside the control.
            control->move(20, 20);
            UiCheck::applyScheme(&holder, scheme);
            holder.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
            const QPoint at = c.ground(control);
            // Starts from outside in each case, since the pointer stays where the case before left
            // it and hover begins with the pointer entering.
            QTest::mouseMove(&holder, QPoint(5, 5));
            const QColor resting = control->grab().toImage().pixelColor(at);
            QTest::mouseMove(control, at);
            // Read straight after the move with no wait, which relies on the fixture having
            // switched animations off.
            const QColor hovered = control->grab().toImage().pixelColor(at);
            QTest::mouseMove(&holder, QPoint(5, 5));
            const QColor left = control->grab().toImage().pixelColor(at);
            const std::string what
                = std::string(c.what) + (scheme == Appearance::Scheme::Dark ? " in dark" : " in light");
            // Lightness runs from 0 to 255; a step of 6 is required in either direction, as a
            // hover may lighten or darken the ground.
            const int change = std::abs(hovered.lightness() - resting.lightness());
            EXPECT_GE(change, 6) << what << ": " << resting.name().toStdString() << " → "
                                 << hovered.name().toStdString();
            EXPECT_EQ(left, resting) << what << ": the pointer left";
        }
    }
}

namespace DesignInteraction {

// A name for failure messages and a factory. The factory returns a widget without a parent, and
// Page takes it over.
struct Control
{
    const char *name;
    std::function<QAbstractButton *()> make;
};

QList<Control> controls()
{
    // The lambdas below capture this list by value, because they are called after controls() has
    // returned.
    const QList<Zone> halves{Zone{QUuid::createUuid(), QRectF(0, 0, 0.5, 1), std::nullopt},
        Zone{QUuid::createUuid(), QRectF(0.5, 0, 0.5, 1), std::nullopt}};
    return {
        {"prominent button (Done)", [] { return new ProminentButton(QStringLiteral("Done")); }},
        {"new layout button (+)",
            [] { return new SidebarButton(Symbol::Plus, SidebarButton::Look::newLayout, QStringLiteral("New Layout")); }},
        {"sidebar button",
            [] { return new SidebarButton(Symbol::Trash, SidebarButton::Look::footer, QStringLiteral("Delete")); }},
        {"push button", [] { return new QPushButton(QStringLiteral("Import…")); }},
        {"flat push button (Recheck)",
            [] {
                auto *button = new QPushButton(QStringLiteral("Recheck"));
                button->setFlat(true);
                return button;
            }},
        {"template button", [halves] { return new TemplateButton(QStringLiteral("Halves"), halves); }},
        {"quick start tile", [halves] { return new QuickStartTile(QStringLiteral("Halves"), halves); }},
        {"header button",
            [] {
                return new HeaderIconButton(Symbol::ArrowUturnBackward, QStringLiteral("Undo"), QStringLiteral("Undo"));
            }},
        {"toggle", [] {
             auto *toggle = new DSToggle;
             toggle->setAccessibleName(QStringLiteral("Launch at login"));
             return toggle;
         }},
        {"check box (Snap to grid)", [] {
             auto *box = new QCheckBox;
             box->setAccessibleName(QStringLiteral("Snap to grid"));
             return box;
         }},
        {"flat symbol button (Remove rule)", [] {
             auto *button = new QToolButton;
             button->setAutoRaise(true);
             // A small symbol in a roomy button, so the page shows inside its top edge.
             button->setIcon(QIcon(Symbols::pixmap(Symbol::Trash, Qt::gray, 12)));
             button->setIconSize(QSize(12, 12));
             // A 12 px symbol centred in 28 px leaves 8 px above it, so the ring test's fill
             // sample, 4 px below the top edge, meets the page and not the symbol.
             button->setFixedSize(28, 28);
             button->setAccessibleName(QStringLiteral("Remove rule"));
             return button;
         }},
    };
}

const char *lookName(Appearance::Scheme scheme)
{
    return scheme == Appearance::Scheme::Dark ? "dark" : "light";
}

// The control alone on a page of the look's window colour, with room around it for the ring.
struct Page
{
    // Owns the control: adding it to the layout makes it the window's child, so the raw pointer
    // below is valid as long as the page lives.
    QWidget window;
    QAbstractButton *control = nullptr;

    Page(const Control &c, Appearance::Scheme scheme)
    {
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(16, 16, 16, 16);
        control = c.make();
        // Centring keeps the control from being stretched over the page, which would take away the
        // room for the ring.
        row->addWidget(control, 0, Qt::AlignCenter);
        UiCheck::applyScheme(&window, scheme);
        window.setAutoFillBackground(true);
        // Adds the 16 px margins of both sides to the size hint, with a floor of 30 × 20 for the
        // control. The 38 × 24 toggle gets a page of 70 × 56.
        window.resize(qMax(control->sizeHint().width(), 30) + 32, qMax(control->sizeHint().height(), 20) + 32);
        window.show();
        // Activation arrives later through the event loop, so a test has to wait for the active
        // window before it sends keys.
        window.activateWindow();
    }

    // Grabs the window and not the control, because the ring lies outside the control's own
    // rectangle.
    QImage shot() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The control's rectangle in window coordinates, the ones in which shot() is sampled. It is
    // meaningful once the layout has placed the control.
    QRect place() const { return QRect(control->mapTo(&window, QPoint(0, 0)), control->size()); }
};

} // namespace DesignInteraction

// Tab to a control: a ring shows outside it, a gap of the page between, standing 3:1 apart from
// the page and from the control's own fill; a click shows none.
TEST(DesignInteraction, TheKeyboardFocusRingStandsOutsideEveryControlApartFromPageAndFill)
{
    // For each control and look, takes one picture at rest and one after Tab, then reads a single
    // column of pixels upwards from the middle of the control's top edge.
    const UiCheck::AppStyle style;
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        for (const DesignInteraction::Control &c : DesignInteraction::controls()) {
            const std::string what = std::string(DesignInteraction::lookName(scheme)) + " " + c.name;
            DesignInteraction::Page page(c, scheme);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&page.window)) << what;
            const QImage rest = page.shot();
            const QRect r = page.place();
            const int x = r.center().x();
            // Ten pixels above the control is still inside the 16 px margin and beyond the eight
            // rows searched for the ring, so it is plain page.
            const QColor pageColour = rest.pixelColor(x, r.top() - 10);
            // The control's own fill at rest, just inside its top edge (the page for a flat one).
            const QColor fill = rest.pixelColor(x, r.top() + 4);

            // Tab from the window: the only control takes the focus by the keyboard.
            QTest::keyClick(&page.window, Qt::Key_Tab);
            ASSERT_TRUE(page.control->hasFocus()) << what;
            DSFocusFrame *frame = DSFocusFrame::of(&page.window);
            ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isVisible(); }, 10000)) << what << ": no ring came";
            const QImage ringed = page.shot();

            // Up from the control's top edge: the ring's strongest pixel, and the page between it
            // and the control.
            int ringRow = -1;
            // Equal colours give 1, so a row counts only if it differs from the page. With no
            // ring, ringRow stays -1.
            double strongest = 1;
            for (int y = r.top() - 1; y >= r.top() - 8; --y) {
                const double ratio = DS::contrast(ringed.pixelColor(x, y), pageColour);
                if (ratio > strongest) {
                    strongest = ratio;
                    ringRow = y;
                }
            }
            // Stops here if nothing was found, as row -1 is not a pixel that could be read below.
            ASSERT_GE(ringRow, 0) << what << ": nothing changed outside the control";
            const QColor ring = ringed.pixelColor(x, ringRow);
            EXPECT_GE(DS::contrast(ring, pageColour), DS::quietContrast)
                << what << ": ring " << ring.name().toStdString() << " on the page " << pageColour.name().toStdString();
            EXPECT_GE(DS::contrast(ring, fill), DS::quietContrast)
                << what << ": ring " << ring.name().toStdString() << " by the fill " << fill.name().toStdString();
            bool gap = false;
            // Walks down from the ring until a row is almost the page's colour. It goes two rows
            // into the control because some keep a margin of their own there: the toggle draws a
            // 20 px track in 24 px, so its outer 2 px show the page.
            for (int y = ringRow + 1; y <= r.top() + 1 && !gap; ++y)
                gap = DS::contrast(ringed.pixelColor(x, y), pageColour) < 1.1;
            EXPECT_TRUE(gap) << what << ": no page between the ring and the control";

            // A click keeps the focus there and takes the ring away.
            QTest::mouseClick(page.control, Qt::LeftButton, {}, page.control->rect().center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isVisible(); }, 10000)) << what << ": ring after a click";
        }
    }
}

// The pointer over any clickable surface changes it by a clear step: a fill or an edge at least
// 1.3:1 from what it was, over at least as many pixels as an edge has.
TEST(DesignInteraction, EveryClickableSurfaceShowsTheHoverInBothLooks)
{
    // Compares each control pixel by pixel before and during hover and counts those that changed
    // by the required contrast step.
    const UiCheck::AppStyle style;
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        for (const DesignInteraction::Control &c : DesignInteraction::controls()) {
            const std::string what = std::string(DesignInteraction::lookName(scheme)) + " " + c.name;
            DesignInteraction::Page page(c, scheme);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&page.window)) << what;
            // Through the window, as the pointer goes: the control hears it enter.
            QWindow *handle = page.window.windowHandle();
            // The point (2, 2) lies in the page's margin, so the picture at rest is taken with the
            // pointer off the control and the next move makes it enter.
            QTest::mouseMove(handle, QPoint(2, 2));
            QApplication::processEvents();
            const QImage rest = page.control->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QTest::mouseMove(handle, page.place().center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return page.control->underMouse(); }, 10000)) << what;
            int changed = 0;
            QImage hovered;
            // Half the control's perimeter: the 38 × 24 toggle needs 62 changed pixels. A change
            // along the edge can meet this, while a few stray pixels cannot.
            const int needed = page.control->width() + page.control->height();
            // Grabs and counts afresh on each poll, so a hover that fades in passes once enough
            // pixels have made the full step. The count is reset each time and does not add up
            // over polls.
            const bool steps = QTest::qWaitFor(
                [&] {
                    hovered = page.control->grab().toImage().convertToFormat(QImage::Format_RGB32);
                    changed = 0;
                    for (int y = 0; y < rest.height(); ++y) {
                        for (int x = 0; x < rest.width(); ++x) {
                            // The 0.02 taken off leaves room for colours rounded to whole channel
                            // values, which can land just under the intended ratio.
                            if (DS::contrast(rest.pixelColor(x, y), hovered.pixelColor(x, y)) >= DS::hoverStep - 0.02)
                                ++changed;
                        }
                    }
                    return changed >= needed;
                },
                5000);
            EXPECT_TRUE(steps) << what << ": " << changed << " px stepped under the pointer";
            EXPECT_GE(changed, needed) << what << ": " << changed << " px stepped under the pointer";
        }
    }
}
