#include "Settings/DesignControls.h"
#include "Settings/SymbolIcon.h"
#include "support/UiCheck.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <limits>

namespace {

class DesignControls : public ::testing::Test
{
protected:
    void SetUp() override { DSAnimation::setEnabled(false); }
    void TearDown() override { DSAnimation::setEnabled(true); }
};

} // namespace

TEST_F(DesignControls, ToggleFlipsByMouseAndKeyboard)
{
    DSToggle toggle;
    toggle.setAccessibleName(QStringLiteral("Launch at login"));
    EXPECT_EQ(toggle.sizeHint(), QSize(38, 24)) << "a 34 × 20 track in a 2 px focus-ring margin";
    EXPECT_EQ(toggle.focusPolicy(), Qt::StrongFocus);
    QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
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
    DSAnimation::setEnabled(true);
    DSToggle toggle;
    toggle.resize(toggle.sizeHint());
    toggle.click();
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_LT(toggle.knobPosition(), 1.0) << "the knob starts from where it was";
    QTRY_COMPARE(toggle.knobPosition(), 1.0);
}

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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&segmented));
    segmented.segment(1)->setFocus();
    QTest::keyClick(segmented.segment(1), Qt::Key_Right);
    EXPECT_EQ(segmented.currentIndex(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(segmented.currentIndex(), 0);
    ASSERT_EQ(activated.count(), 3);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 2);
    EXPECT_EQ(activated.at(2).at(0).toInt(), 0);

    segmented.segment(2)->click();
    EXPECT_EQ(segmented.currentIndex(), 2);
    EXPECT_EQ(activated.count(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(segmented.segment(i)->isChecked(), i == 2);
}

TEST_F(DesignControls, SliderShowsStoredValuesClampedAndNeverWritesThemBack)
{
    DSSlider slider(0.2, 1.5);
    QSignalSpy moved(&slider, &DSSlider::realValueChanged);
    struct Case
    {
        double stored;
        double shown;
    };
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
        EXPECT_NEAR(slider.realValue(), c.shown, 0.0014) << c.stored;
    }
    EXPECT_EQ(moved.count(), 0);

    slider.setRealValue(0.2);
    QTest::keyClick(&slider, Qt::Key_Right);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_NEAR(moved.at(0).at(0).toDouble(), 0.2 + 1.3 * 10 / 1000.0, 1e-9);

    slider.resize(220, 24);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(slider.width() - 1, 12));
    EXPECT_DOUBLE_EQ(slider.realValue(), 1.5);
}

TEST_F(DesignControls, SearchFieldClearsWithEscapeAndItsButton)
{
    DSSearchField field(QStringLiteral("Search"), QStringLiteral("Clear search"));
    QSignalSpy changed(&field, &DSSearchField::textChanged);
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
    EXPECT_EQ(changed.count(), 3 + 1 + 1 + 1);
    EXPECT_TRUE(UiCheck::unnamedControls(&field).isEmpty());
}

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
            const QImage image = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const int row = image.height() / 2;
            const QRgb fill = image.pixel(4, row);
            QList<bool> inked;
            for (int x = 0; x < image.width(); ++x) {
                bool ink = false;
                for (int y = row - 6; y <= row + 6; ++y) {
                    const QRgb c = image.pixel(x, y);
                    ink = ink
                        || std::abs(qRed(c) - qRed(fill)) + std::abs(qGreen(c) - qGreen(fill))
                                + std::abs(qBlue(c) - qBlue(fill))
                            > 90;
                }
                inked << ink;
            }
            // The first run of ink is the symbol; the gap after it runs to the first letter.
            int x = 6;
            while (x < image.width() && !inked[x])
                ++x;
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
