/*
 * Checks how a colour scheme is chosen, what its palette must satisfy, how a desktop portal value
 * is decoded, and how the host puts the result on the running application. The first three tests
 * call Appearance functions with plain values and build no widgets. The last two drive
 * QtApplicationHost, whose applyAppearance changes state shared by the whole program, so they save
 * the palettes first and put them back at the end. Both take their expected colours from
 * Appearance::palette rather than from fixed values.
 */
#include "App/Appearance.h"
#include "App/QtApplicationHost.h"
#include "Settings/DSMenuLook.h"
#include "Settings/DesignStyle.h"
#include "Settings/DesignSystem.h"
#include "support/UiCheck.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

using Appearance::Scheme;

TEST(Appearance, AChosenSchemeWinsElseTheDesktopsElseLight)
{
    struct Case
    {
        std::optional<Scheme> chosen;
        std::optional<Scheme> desktop;
        Scheme expected;
    };
    // An empty chosen value means "follow the desktop". The first two rows make both sources
    // disagree to prove the choice wins, and the last leaves both empty to reach the light
    // default.
    const Case cases[] = {
        {Scheme::Light, Scheme::Dark, Scheme::Light},
        {Scheme::Dark, Scheme::Light, Scheme::Dark},
        {Scheme::Dark, std::nullopt, Scheme::Dark},
        {std::nullopt, Scheme::Dark, Scheme::Dark},
        {std::nullopt, Scheme::Light, Scheme::Light},
        {std::nullopt, std::nullopt, Scheme::Light},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Appearance::resolve(c.chosen, c.desktop), c.expected);
}

TEST(Appearance, PalettesKeepTextReadableOnTheirBackgrounds)
{
    const QPalette light = Appearance::palette(Scheme::Light);
    const QPalette dark = Appearance::palette(Scheme::Dark);
    // Each pair is a background role followed by the text role drawn on it; the failure message
    // prints the number of the background role.
    const QPalette::ColorRole pairs[][2] = {
        {QPalette::Window, QPalette::WindowText},
        {QPalette::Base, QPalette::Text},
        {QPalette::Button, QPalette::ButtonText},
        {QPalette::Highlight, QPalette::HighlightedText},
        {QPalette::ToolTipBase, QPalette::ToolTipText},
    };
    for (const auto &pair : pairs) {
        for (const QPalette *p : {&light, &dark}) {
            const int background = p->color(pair[0]).lightness();
            const int foreground = p->color(pair[1]).lightness();
            // Lightness runs from 0 to 255. The absolute difference lets one limit serve
            // dark-on-light and light-on-dark: 240 against 130 is exactly 110 and fails, 240
            // against 129 passes.
            EXPECT_GT(std::abs(background - foreground), 110) << int(pair[0]) << (p == &dark ? " dark" : " light");
        }
    }
    // The gap check above would also pass with the two palettes swapped; these bounds settle which
    // one is light.
    EXPECT_GT(light.color(QPalette::Window).lightness(), 200);
    EXPECT_LT(dark.color(QPalette::Window).lightness(), 60);
    // In dark the cards and fields stand above the page, so they are lighter than it.
    EXPECT_GT(dark.color(QPalette::Base).lightness(), dark.color(QPalette::Window).lightness());
}

TEST(Appearance, ReadsThePortalsColourSchemeHoweverItIsWrapped)
{
    // The number sits inside two QDBusVariant layers, so a reader that unwraps only once is left
    // with another variant instead of 1.
    const QVariant wrapped = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(1u)))));
    struct Case
    {
        const char *name;
        QVariant value;
        std::optional<Scheme> expected;
    };
    // Signed and unsigned 1 both mean dark, but the text "dark" does not. Everything other than 1
    // and 2 yields no scheme, which resolve then treats as an unknown desktop.
    const Case cases[] = {
        {"prefers dark", QVariant(1u), Scheme::Dark},
        {"prefers light", QVariant(2u), Scheme::Light},
        {"no preference", QVariant(0u), std::nullopt},
        {"unknown value", QVariant(7u), std::nullopt},
        {"signed", QVariant(1), Scheme::Dark},
        {"in a variant", QVariant::fromValue(QDBusVariant(QVariant(2u))), Scheme::Light},
        {"in two variants", wrapped, Scheme::Dark},
        {"a string", QVariant(QStringLiteral("dark")), std::nullopt},
        {"nothing", QVariant(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Appearance::schemeFromPortalValue(c.value), c.expected) << c.name;
}

TEST(Appearance, TheHostStylesTheWholeApplicationAndFollowsTheDesktopOnlyWhenNothingIsChosen)
{
    const QPalette savedPalette = QApplication::palette();
    DesktopColorScheme desktop(false);
    // The host is given the address of desktop, so desktop is declared first and destroyed last.
    QtApplicationHost host(&desktop);
    // Created before the switch, to show that living widgets are recoloured too; madeLater covers
    // those created afterwards.
    QWidget existing;

    host.applyAppearance(Scheme::Dark);
    // No event loop runs here, so queued events are delivered by hand before the widget's palette
    // is read.
    QCoreApplication::sendPostedEvents();
    EXPECT_NE(qobject_cast<DesignStyle *>(QApplication::style()), nullptr);
    EXPECT_EQ(
        QApplication::palette().color(QPalette::Window), Appearance::palette(Scheme::Dark).color(QPalette::Window));
    EXPECT_EQ(existing.palette().color(QPalette::Window), Appearance::palette(Scheme::Dark).color(QPalette::Window));
    QWidget madeLater;
    EXPECT_EQ(madeLater.palette().color(QPalette::Base), Appearance::palette(Scheme::Dark).color(QPalette::Base));

    // A desktop change does not override an explicit choice...
    desktop.set(Scheme::Light);
    EXPECT_EQ(host.scheme(), Scheme::Dark);
    // ...but is followed once the choice is "system".
    host.applyAppearance(std::nullopt);
    // The light value set while dark was chosen was not lost: it applies at once, without another
    // desktop change.
    EXPECT_EQ(host.scheme(), Scheme::Light);
    desktop.set(Scheme::Dark);
    EXPECT_EQ(host.scheme(), Scheme::Dark);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(existing.palette().color(QPalette::Window), Appearance::palette(Scheme::Dark).color(QPalette::Window));
    desktop.set(std::nullopt);
    // With neither a choice nor a desktop value, the host returns to light instead of keeping the
    // last dark.
    EXPECT_EQ(host.scheme(), Scheme::Light);

    QApplication::setPalette(savedPalette);
}

// A tooltip is drawn as the design's menus are, in either look: the raised surface, a hairline
// edge, words that read; not the toolkit's pale yellow box with a black line round it.
TEST(Appearance, TooltipsWearTheDesignInBothLooks)
{
    const UiCheck::AppStyle style;
    const QPalette savedPalette = QApplication::palette();
    // QToolTip keeps a palette of its own, so restoring the application's would not bring it back.
    const QPalette savedTips = QToolTip::palette();
    UiCheck::pinFont();
    QtApplicationHost host(nullptr);
    for (Scheme scheme : {Scheme::Light, Scheme::Dark}) {
        const char *look = scheme == Scheme::Dark ? "dark" : "light";
        host.applyAppearance(scheme);
        QWidget anchor;
        anchor.resize(200, 100);
        anchor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&anchor));
        QToolTip::showText(anchor.mapToGlobal(QPoint(20, 20)), QStringLiteral("Undo the last change"), &anchor);
        // Turns null by itself if Qt deletes the tooltip, which the wait at the end of the loop
        // relies on.
        QPointer<QWidget> tip;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Qt gives no access to the tooltip widget, so it is found as a visible top-level
                // window of the tooltip type.
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    if (w->windowType() == Qt::ToolTip && w->isVisible())
                        tip = w;
                }
                return !tip.isNull();
            },
            10000))
            << look << ": no tooltip showed";
        const QImage shot = tip->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor surface = DSMenuLook::surface(Appearance::palette(scheme));
        // Two pixels below the top, halfway across: inside the edge line but above the words.
        const QColor middle = shot.pixelColor(shot.width() / 2, 2);
        EXPECT_LT(DS::contrast(middle, surface), 1.02)
            << look << ": the tooltip is " << middle.name().toStdString() << ", not " << surface.name().toStdString();
        const QColor edge = shot.pixelColor(0, shot.height() / 2);
        // Together the two limits ask for an edge that can be seen but stays faint: above 1.05 and
        // below 2.0 against the surface.
        EXPECT_GT(DS::contrast(edge, surface), 1.05) << look << ": no edge";
        EXPECT_LT(DS::contrast(edge, surface), 2.0) << look << ": a hard line " << edge.name().toStdString();
        // Trimming 3 pixels from each side keeps the edge out of the reading; a 100 by 30 tooltip
        // is read as 94 by 24.
        const UiCheck::TextReading words = UiCheck::readText(shot, shot.rect().adjusted(3, 3, -3, -3));
        EXPECT_GE(words.ratio, DS::textContrast) << look << ": " << words.ink.name().toStdString() << " on "
                                                 << words.ground.name().toStdString();
        QToolTip::hideText();
        // The old tooltip must be gone before the next look, or the search above could pick it up
        // again.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !tip || !tip->isVisible(); }, 5000)) << look << ": the tooltip stayed";
    }
    QApplication::setPalette(savedPalette);
    QToolTip::setPalette(savedTips);
}
