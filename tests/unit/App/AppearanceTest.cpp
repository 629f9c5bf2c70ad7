#include "App/Appearance.h"
#include "App/QtApplicationHost.h"
#include "Settings/DesignStyle.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QStyle>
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
            EXPECT_GT(std::abs(background - foreground), 110) << int(pair[0]) << (p == &dark ? " dark" : " light");
        }
    }
    EXPECT_GT(light.color(QPalette::Window).lightness(), 200);
    EXPECT_LT(dark.color(QPalette::Window).lightness(), 60);
    EXPECT_LT(dark.color(QPalette::Base).lightness(), dark.color(QPalette::Window).lightness() + 1);
}

TEST(Appearance, ReadsThePortalsColourSchemeHoweverItIsWrapped)
{
    const QVariant wrapped = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(1u)))));
    struct Case
    {
        const char *name;
        QVariant value;
        std::optional<Scheme> expected;
    };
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
    QtApplicationHost host(&desktop);
    QWidget existing;

    host.applyAppearance(Scheme::Dark);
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
    EXPECT_EQ(host.scheme(), Scheme::Light);
    desktop.set(Scheme::Dark);
    EXPECT_EQ(host.scheme(), Scheme::Dark);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(existing.palette().color(QPalette::Window), Appearance::palette(Scheme::Dark).color(QPalette::Window));
    desktop.set(std::nullopt);
    EXPECT_EQ(host.scheme(), Scheme::Light);

    QApplication::setPalette(savedPalette);
}
