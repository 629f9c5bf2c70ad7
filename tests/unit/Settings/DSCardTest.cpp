#include "App/Appearance.h"
#include "Settings/DSCard.h"
#include "Settings/DSLabel.h"
#include "Settings/DesignSystem.h"
#include "support/UiCheck.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The greys of the column under the middle of a card of `height` on a page, from the card's last
// row down: the shadow as the card draws it. Only that strip is drawn.
QList<int> shadowBelow(int height, Appearance::Scheme scheme)
{
    QWidget page;
    UiCheck::applyScheme(&page, scheme);
    page.setAutoFillBackground(true);
    auto *card = new DSCard(16, &page);
    card->setGeometry(30, 30, 340, height);
    page.resize(400, height + 90);
    const int below = 30 + height;
    QImage strip(400, 40, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::magenta);
    page.render(&strip, QPoint(), QRegion(0, below - 1, 400, 40));
    QList<int> greys;
    for (int y = 0; y < strip.height(); ++y)
        greys << qGray(strip.pixel(200, y));
    return greys;
}

} // namespace

// A card as tall as a list of thousands of rows casts the same shadow as a short one, drawn for the
// strip in view only: its shadow is not made from a picture of the whole card.
TEST(DSCardShadow, ATallCardCastsTheShadowOfAShortOneInBothLooks)
{
    for (const Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        SCOPED_TRACE(scheme == Appearance::Scheme::Light ? "light" : "dark");
        const QList<int> shortCard = shadowBelow(80, scheme);
        const QList<int> tallCard = shadowBelow(150000, scheme);
        EXPECT_EQ(tallCard, shortCard);
        // Right under the card the page is darker than far from it, and it lightens on the way
        // (in the dark look a faint black shadow hardly shows on the dark page).
        const int page = shortCard.last();
        if (scheme == Appearance::Scheme::Light) {
            EXPECT_LT(shortCard.at(2), page) << "no shadow under the card";
        }
        EXPECT_LE(shortCard.at(2), shortCard.at(10));
    }
}

TEST(DSCard, SpansTheWidthWithContentAtTheLeadingEdge)
{
    QWidget holder;
    auto *layout = new QVBoxLayout(&holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *card = new DSCard(16);
    auto *label = new DSLabel(QStringLiteral("Short"), DS::body());
    card->contentLayout()->addWidget(label);
    layout->addWidget(card);
    layout->addStretch();
    holder.resize(500, 300);
    holder.show();
    QApplication::processEvents();
    EXPECT_EQ(card->width(), 500);
    EXPECT_EQ(label->x(), 16);
    EXPECT_EQ(label->y(), 16);
    EXPECT_EQ(card->height(), label->height() + 32);
}
