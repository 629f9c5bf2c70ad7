/*
 * Puts one widget of each faulty kind in a single window and expects each UiCheck function to
 * report its own and leave the others out. The exact counts matter as much as the finds: a check
 * that flags too much fails here as well. A second test covers the screenshot helper, its files
 * and the font it draws with.
 */
#include "support/UiCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

// The checks must find the faults they exist for, or every clean result means nothing.
TEST(UiCheck, FindsEachKindOfFault)
{
    auto window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    auto *cut = new QLabel(QStringLiteral("A label much wider than the room it gets"));
    cut->setTextFormat(Qt::PlainText);
    cut->setFixedWidth(40);
    layout->addWidget(cut);
    // Keeps the default AutoText format, under which Qt would render these tags as markup.
    auto *markup = new QLabel(QStringLiteral("<b>Layout</b>"));
    layout->addWidget(markup);
    // Has an item but no label or accessible name, so nothing says what it is for.
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Shift")});
    layout->addWidget(combo);
    // No text, hence no name. It can still take the focus, so only the name check may report it.
    auto *blind = new QPushButton;
    blind->setFixedWidth(60);
    layout->addWidget(blind);
    auto *mouseOnly = new QPushButton(QStringLiteral("Mouse"));
    mouseOnly->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(mouseOnly);
    window->resize(300, 300);

    const QStringList clipped = UiCheck::clippedTexts(window.get());
    ASSERT_EQ(clipped.size(), 1) << clipped.join('\n').toStdString();
    EXPECT_TRUE(clipped.first().contains(QStringLiteral("much wider")));

    const QStringList rich = UiCheck::richTextLabels(window.get());
    ASSERT_EQ(rich.size(), 1);
    EXPECT_TRUE(rich.first().contains(QStringLiteral("Layout")));

    const QStringList unnamed = UiCheck::unnamedControls(window.get());
    // The combo box and the blank button; the "Mouse" button is named by its text.
    EXPECT_EQ(unnamed.size(), 2) << unnamed.join('\n').toStdString();
    EXPECT_EQ(unnamed.filter(QStringLiteral("QComboBox")).size(), 1);

    const QStringList unreachable = UiCheck::unreachableByTab(window.get());
    ASSERT_EQ(unreachable.size(), 1) << unreachable.join('\n').toStdString();
    EXPECT_TRUE(unreachable.first().contains(QStringLiteral("Mouse")));

    // A label naming the combo box cures it.
    auto *label = new QLabel(QStringLiteral("Snap modifier"));
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(combo);
    layout->addWidget(label);
    // Qt takes a control's accessible name from the label whose buddy it is. The blank button is
    // still unnamed, hence the filter.
    EXPECT_TRUE(UiCheck::unnamedControls(window.get()).filter(QStringLiteral("QComboBox")).isEmpty());
}

TEST(UiCheck, ScreenshotsBothLooks)
{
    QLabel label(QStringLiteral("Shot"));
    label.setTextFormat(Qt::PlainText);
    const UiCheck::Shots shots = UiCheck::screenshot(&label, QSize(120, 40), QStringLiteral("uicheck-sample"));
    EXPECT_EQ(shots.light.size(), QSize(120, 40));
    EXPECT_TRUE(QFile::exists(UiCheck::shotsFolder() + QStringLiteral("/uicheck-sample-dark.png")));
    // QFontInfo tells which font is really in use, so a font that is missing and replaced by
    // another fails here.
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("DejaVu Sans"));
}
