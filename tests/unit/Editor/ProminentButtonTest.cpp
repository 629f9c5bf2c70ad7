#include "Editor/ProminentButton.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

// A window whose accent is no ordinary colour (components far outside 0 to 1 make a colour of
// extended range whose parts overflow): a prominent button in it takes the accent on and goes
// on, at creation and at every later change of the window's palette, instead of following its
// own palette change for ever.
TEST(ProminentButton, FollowsEvenAnAccentThatIsNoOrdinaryColour)
{
    const QColor accents[] = {
        QColor::fromRgbF(70000.0f, 0.478f, 1.0f),
        QColor::fromRgbF(-70000.0f, 0.478f, 1.0f),
        QColor::fromRgbF(0.0f, 70000.0f, -70000.0f),
    };
    for (const QColor &accent : accents) {
        SCOPED_TRACE(accent.name(QColor::HexArgb).toStdString());
        QWidget window;
        QPalette palette;
        palette.setColor(QPalette::Active, QPalette::Highlight, accent);
        window.setPalette(palette);
        auto *button = new ProminentButton(QStringLiteral("Done"), &window);
        window.show();
        QApplication::processEvents();
        EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(Qt::white));

        palette.setColor(QPalette::Active, QPalette::Highlight, QColor::fromRgbF(0.0f, -70000.0f, 70000.0f));
        window.setPalette(palette);
        QApplication::processEvents();
        EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(Qt::white));
    }
}
