#include "App/Appearance.h"
#include "Settings/AccentPalette.h"
#include "Settings/DSMenuLook.h"
#include "Settings/DesignStyle.h"
#include "Settings/DesignSystem.h"
#include "Settings/TintedText.h"
#include "support/UiCheck.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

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
        {QStringLiteral("chip on a card"), DS::over(DS::primary(p, 0.08), card)},
        {QStringLiteral("button"), DesignStyle::buttonFill(p)},
        {QStringLiteral("field"), DesignStyle::fieldFill(p)},
        {QStringLiteral("menu"), DSMenuLook::surface(p)},
    };
    QList<Pair> pairs;
    for (const auto &[groundName, ground] : textGrounds) {
        pairs << Pair{QStringLiteral("primary on ") + groundName, DS::primary(p), ground, DS::textContrast}
              << Pair{QStringLiteral("secondary on ") + groundName, DS::secondary(p), ground, DS::textContrast}
              << Pair{QStringLiteral("small print on ") + groundName, DS::smallPrint(p), ground,
                     DS::smallPrintContrast}
              << Pair{QStringLiteral("tertiary on ") + groundName, DS::tertiary(p), ground, DS::quietContrast}
              << Pair{QStringLiteral("placeholder on ") + groundName, p.color(QPalette::PlaceholderText), ground,
                     DS::quietContrast};
        // One red for what destroys something, on every ground it may stand on.
        pairs << Pair{QStringLiteral("destructive words on ") + groundName, DS::destructive(p), ground,
            DS::textContrast};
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
    // The edge that alone shows a field, a picker, a switch that is off or a search field, on
    // every surface such a control stands on: the page, a card, a tinted bar, the sidebar.
    for (const auto &[groundName, ground] : QList<std::pair<QString, QColor>>{{QStringLiteral("window"), window},
             {QStringLiteral("card"), card}, {QStringLiteral("tinted bar"), DS::over(DS::primary(p, 0.08), window)},
             {QStringLiteral("tinted card"), DS::over(DS::primary(p, 0.08), card)},
             {QStringLiteral("sidebar"), DS::over(DS::accent(p, 0.04), DS::over(DS::primary(p, 0.08), window))}})
        pairs << Pair{QStringLiteral("control edge on ") + groundName, DS::controlEdge(p), ground, DS::quietContrast};
    // A button's words stay legible while it is hovered and pressed (one that deletes fills with its
    // red instead, below).
    for (const QColor &button : {DS::hoverFill(DesignStyle::buttonFill(p), p), DS::pressedFill(DesignStyle::buttonFill(p), p)})
        pairs << Pair{QStringLiteral("button words on a hovered or pressed button"), p.color(QPalette::ButtonText), button,
            DS::textContrast};
    pairs << Pair{QStringLiteral("white on the accent fill"), Qt::white, DS::accentFill(p), DS::textContrast}
          << Pair{QStringLiteral("words on the destructive fill of a chosen menu row"), DS::onDestructive(p),
                 DS::destructive(p), DS::textContrast}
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

TEST(DesignLegibility, RaisedSurfacesAreLighterInDarkAndDarkerInkStaysOnTop)
{
    // In dark, what stands above the page is lighter than the page: cards, fields, buttons, menus.
    const QPalette dark = Appearance::palette(Appearance::Scheme::Dark);
    const double page = DS::windowBackground(dark).lightnessF();
    for (const auto &[what, surface] : QList<std::pair<const char *, QColor>>{{"card", DS::controlBackground(dark)},
             {"field", DesignStyle::fieldFill(dark)}, {"button", DesignStyle::buttonFill(dark)},
             {"menu", DSMenuLook::surface(dark)}})
        EXPECT_GT(surface.lightnessF(), page) << what << " " << name(surface).toStdString() << " on the page "
                                             << name(DS::windowBackground(dark)).toStdString();
    EXPECT_GT(DSMenuLook::surface(dark).lightnessF(), DS::controlBackground(dark).lightnessF())
        << "a menu opens above the cards";
}

// The focus ring stands 3:1 apart from the page, the cards and the accent fill it may surround,
// and hover and press are a clear step from rest, in both looks and with every accent.
TEST(DesignLegibility, TheFocusRingAndHoverStepsStandOutWithEveryAccent)
{
    for (const Look &look : looks()) {
        // The look's own accent: the ring also stands apart from the filled controls.
        for (const QColor &fill : {DS::accent(look.palette), DS::accentFill(look.palette)})
            EXPECT_GE(DS::contrast(DS::focusRing(look.palette), fill), DS::quietContrast)
                << look.name << ": ring " << name(DS::focusRing(look.palette)).toStdString() << " by the fill "
                << name(fill).toStdString();
        for (const AccentPreset &preset : AccentPalette::presets()) {
            QPalette p = look.palette;
            p.setColor(QPalette::Highlight, preset.color());
            const std::string what = std::string(look.name) + " " + preset.id.toStdString();
            const QColor ring = DS::focusRing(p);
            QList<std::pair<const char *, QColor>> grounds{{"page", DS::windowBackground(p)},
                {"card", DS::controlBackground(p)}, {"button", DesignStyle::buttonFill(p)}};
            // The accent the look comes with is matched by a ring that also stands apart from it.
            if (preset.color() == look.palette.color(QPalette::Highlight))
                grounds << std::pair{"accent", DS::accent(p)} << std::pair{"accent fill", DS::accentFill(p)};
            for (const auto &[ground, fill] : grounds)
                EXPECT_GE(DS::contrast(ring, fill), DS::quietContrast)
                    << what << ": ring " << name(ring).toStdString() << " on the " << ground << " "
                    << name(fill).toStdString();
            for (const QColor &rest : {DesignStyle::buttonFill(p), DesignStyle::selectedFill(p),
                     DS::over(DS::primary(p, 0.05), DS::windowBackground(p)), DS::controlBackground(p)}) {
                EXPECT_GE(DS::contrast(DS::hoverFill(rest, p), rest), DS::hoverStep) << what << " " << name(rest).toStdString();
                EXPECT_GE(DS::contrast(DS::pressedFill(rest, p), rest), DS::pressStep) << what << " " << name(rest).toStdString();
            }
            const QColor deeper = DS::stepped(DS::accentFill(p), Qt::black, DS::hoverStep);
            EXPECT_GE(DS::contrast(deeper, DS::accentFill(p)), DS::hoverStep) << what;
            EXPECT_GE(DS::contrast(Qt::white, deeper), DS::textContrast) << what << ": white on the hovered accent";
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

// What the tokens promise, read back from drawn letters: the quiet tone of every text size, set
// in the words the views show at that size, on every ground of both looks. Thin strokes of small
// letters come out lighter than their colour, which the colour's own ratio does not tell.
TEST(DesignLegibility, QuietWordsReadFromTheirPixelsAtEveryTextSize)
{
    UiCheck::pinFont();
    struct Token
    {
        const char *name;
        const QFont &font;
        QString words;
    };
    const QList<Token> tokens{
        {"caption", DS::caption(), QStringLiteral("3 zones")},
        {"caption2", DS::caption2(), QStringLiteral("not created yet")},
        {"footnote", DS::footnote(), QStringLiteral("Hold with the snap key")},
        {"helper", DS::helper(), QStringLiteral("Drag to an edge or corner")},
        {"callout", DS::callout(), QStringLiteral("Captures every open window")},
    };
    for (const Token &token : tokens) {
        EXPECT_GE(QFontInfo(token.font).pixelSize(), DS::smallPrintPixels) << token.name << ": smaller than any text";
    }
    for (const Look &look : looks()) {
        const QPalette &p = look.palette;
        const QList<std::pair<const char *, QColor>> grounds{{"window", DS::windowBackground(p)},
            {"card", DS::controlBackground(p)}, {"chip", DS::over(DS::primary(p, 0.05), DS::windowBackground(p))},
            {"selected row", DS::over(DS::accent(p, 0.10), DS::windowBackground(p))}};
        for (const Token &token : tokens) {
            const QColor ink = DS::secondary(p, token.font);
            for (const auto &[groundName, ground] : grounds) {
                const QFontMetrics metrics(token.font);
                QImage image(metrics.horizontalAdvance(token.words) + 8, metrics.height() + 4, QImage::Format_RGB32);
                image.fill(ground);
                QPainter painter(&image);
                painter.setFont(token.font);
                painter.setPen(ink);
                painter.drawText(image.rect(), Qt::AlignCenter, token.words);
                painter.end();
                const UiCheck::TextReading reading = UiCheck::readText(image, image.rect());
                EXPECT_GE(reading.ratio, DS::textContrast)
                    << look.name << " " << token.name << " on " << groundName << ": " << name(reading.ink).toStdString()
                    << " on " << name(reading.ground).toStdString();
            }
        }
    }
}
