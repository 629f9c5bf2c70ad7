#include "App/Appearance.h"
#include "Settings/AccentPalette.h"
#include "Settings/DesignStyle.h"
#include "Settings/DesignSystem.h"
#include "Settings/TintedText.h"

#include <gtest/gtest.h>

namespace {

struct Look
{
    const char *name;
    QPalette palette;
};

QList<Look> looks()
{
    return {{"light", Appearance::palette(Appearance::Scheme::Light)},
        {"dark", Appearance::palette(Appearance::Scheme::Dark)}};
}

// One ink the views draw on one ground, and the contrast it must keep.
struct Pair
{
    QString what;
    QColor ink; // may be translucent: it is composited over the ground
    QColor ground;
    double minimum;
};

QString name(const QColor &color)
{
    return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

// Every pair the views draw, named for the failure message.
QList<Pair> pairsOf(const QPalette &p)
{
    const QColor window = DS::windowBackground(p);
    const QColor card = DS::controlBackground(p);
    // The surfaces text sits on: the window, cards and fields, the sidebar's glass search field
    // and the chips, the buttons and their selected state, and the menus.
    const QList<std::pair<QString, QColor>> textGrounds{
        {QStringLiteral("window"), window},
        {QStringLiteral("card"), card},
        {QStringLiteral("glass"), DS::over(DS::primary(p, 0.06), window)},
        {QStringLiteral("chip"), DS::over(DS::primary(p, 0.05), window)},
        {QStringLiteral("button"), DesignStyle::buttonFill(p)},
        {QStringLiteral("field"), DesignStyle::fieldFill(p)},
        {QStringLiteral("menu"), p.color(QPalette::Window)},
    };
    QList<Pair> pairs;
    for (const auto &[groundName, ground] : textGrounds) {
        pairs << Pair{QStringLiteral("primary on ") + groundName, DS::primary(p), ground, DS::textContrast}
              << Pair{QStringLiteral("secondary on ") + groundName, DS::secondary(p), ground, DS::textContrast}
              << Pair{QStringLiteral("tertiary on ") + groundName, DS::tertiary(p), ground, DS::quietContrast}
              << Pair{QStringLiteral("placeholder on ") + groundName, p.color(QPalette::PlaceholderText), ground,
                     DS::quietContrast};
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            pairs << Pair{QStringLiteral("disabled text (role %1) on %2").arg(int(role)).arg(groundName),
                p.color(QPalette::Disabled, role), ground, DS::quietContrast};
    }
    for (const QColor &ground : {window, card}) {
        const QString on = ground == window ? QStringLiteral(" on window") : QStringLiteral(" on card");
        pairs << Pair{QStringLiteral("accent text") + on, DS::accentText(p), ground, DS::textContrast}
              << Pair{QStringLiteral("green status text") + on, DS::greenText(p), ground, DS::textContrast}
              << Pair{QStringLiteral("orange status text") + on, DS::orangeText(p), ground, DS::textContrast}
              // Symbols, rings, the switch that is on, the slider's filled part, the check box's edge.
              << Pair{QStringLiteral("accent") + on, DS::accent(p), ground, DS::quietContrast}
              << Pair{QStringLiteral("check box edge") + on, DS::tertiary(p), ground, DS::quietContrast};
    }
    pairs << Pair{QStringLiteral("white on the accent fill"), Qt::white, DS::accentFill(p), DS::textContrast}
          << Pair{QStringLiteral("white on the orange badge"), Qt::white, DS::fillUnderWhiteText(DS::orange(p)),
                 DS::textContrast}
          << Pair{QStringLiteral("text on the selected button"), DS::primary(p), DesignStyle::selectedFill(p),
                 DS::textContrast}
          << Pair{QStringLiteral("text on the accent wash of a selected row"), DS::primary(p),
                 DS::over(DS::accent(p, 0.10), window), DS::textContrast}
          << Pair{QStringLiteral("secondary on the accent wash of a selected row"), DS::secondary(p),
                 DS::over(DS::accent(p, 0.10), window), DS::textContrast};
    // Accent words on accent tints: the active profile's badge, and the active workspace's number
    // on its badge within the row's wash.
    const QColor activeBadge = DS::over(DS::accent(p, 0.15), card);
    const QColor workspaceBadge = DS::over(DS::accent(p, 0.18), DS::over(DS::accent(p, 0.05), card));
    pairs << Pair{QStringLiteral("accent words on the active badge"), DS::accentTextOn(p, activeBadge), activeBadge,
                 DS::textContrast}
          << Pair{QStringLiteral("active workspace number on its badge"), DS::accentTextOn(p, workspaceBadge),
                 workspaceBadge, DS::textContrast};
    return pairs;
}

} // namespace

TEST(DesignLegibility, EveryInkKeepsItsContrastOnEveryGroundInBothLooks)
{
    for (const Look &look : looks()) {
        for (const Pair &pair : pairsOf(look.palette)) {
            const QColor shown = DS::over(pair.ink, pair.ground);
            const double ratio = DS::contrast(shown, pair.ground);
            EXPECT_GE(ratio, pair.minimum) << look.name << ": " << pair.what.toStdString() << ": "
                                           << name(shown).toStdString() << " on " << name(pair.ground).toStdString();
        }
    }
}

TEST(DesignLegibility, AnyCustomAccentReadsAsTextAndCarriesWhiteText)
{
    for (const Look &look : looks()) {
        for (const AccentPreset &preset : AccentPalette::presets()) {
            QPalette p = look.palette;
            p.setColor(QPalette::Highlight, preset.color());
            const std::string what = std::string(look.name) + " " + preset.id.toStdString();
            for (const QColor &ground : {DS::windowBackground(p), DS::controlBackground(p)})
                EXPECT_GE(DS::contrast(DS::accentText(p), ground), DS::textContrast) << what;
            EXPECT_GE(DS::contrast(Qt::white, DS::accentFill(p)), DS::textContrast) << what;
            // An accent that already reads is left as the user chose it.
            if (DS::contrast(Qt::white, preset.color()) >= DS::textContrast + 0.2) {
                EXPECT_EQ(DS::accentFill(p), preset.color()) << what;
            }
        }
    }
}

TEST(DesignLegibility, ContrastIsTheWcagRatio)
{
    EXPECT_DOUBLE_EQ(DS::contrast(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(DS::contrast(Qt::white, Qt::white), 1.0);
    // Known pairs: the old caption grey on white, and the accent blue on white.
    EXPECT_NEAR(DS::contrast(QColor(0x83, 0x83, 0x84), Qt::white), 3.79, 0.01);
    EXPECT_NEAR(DS::contrast(QColor(0x00, 0x7A, 0xFF), Qt::white), 4.02, 0.01);
    // A colour is moved only as far as the ratio needs, and towards the side away from the ground.
    const QColor darkened = DS::legible(QColor(0x34, 0xC7, 0x59), {Qt::white}, 4.5);
    EXPECT_GE(DS::contrast(darkened, Qt::white), 4.5);
    EXPECT_LT(DS::contrast(darkened, Qt::white), 4.6);
    EXPECT_LT(darkened.lightness(), QColor(0x34, 0xC7, 0x59).lightness());
    const QColor lightened = DS::legible(QColor(0x00, 0x7A, 0xFF), {QColor(0x2A, 0x2A, 0x2D)}, 4.5);
    EXPECT_GT(lightened.lightness(), QColor(0x00, 0x7A, 0xFF).lightness());
}
