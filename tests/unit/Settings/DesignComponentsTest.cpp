/*
 * Checks the building blocks of the settings window, from fonts, colours and drawing helpers up to
 * whole dialogs. The lower tests compare numbers and pixels of images painted off screen. The
 * widget tests lay a component out or show it and then read its geometry, palette or rendered
 * picture. The dialog tests take a light and a dark screenshot first and, where keys matter, show
 * the dialog again, wait until it is active and send them. Several tests hold a UiCheck::AppStyle
 * for their whole length, and the symbol tests share one resource root that must be put back after
 * use.
 */
#include "App/Appearance.h"
#include "Settings/DSBrandMark.h"
#include "Settings/DSCard.h"
#include "Settings/DSDestructiveButton.h"
#include "Settings/DSMessage.h"
#include "Settings/DSNameSheet.h"
#include "Settings/DSLabel.h"
#include "Settings/DSSheetCard.h"
#include "Settings/DesignSystem.h"
#include "Settings/SceneSheets.h"
#include "Settings/DesignStyle.h"
#include "Settings/DSToggle.h"
#include "Settings/DesignComponents.h"
#include "Settings/PaneCard.h"
#include "support/UiCheck.h"
#include "support/LogCursor.h"
#include "support/TestMessages.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QLayout>
#include <QPainter>
#include <QSet>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

QPalette lightPalette()
{
    return Appearance::palette(Appearance::Scheme::Light);
}

QPalette darkPalette()
{
    return Appearance::palette(Appearance::Scheme::Dark);
}

// Shows `widget` laid out at `width` and its height for that width.
void layOut(QWidget *widget, int width)
{
    // Activating the layout first brings its size information up to date before the height is
    // asked for. The widget must already have a layout, as the pointer is used unchecked.
    widget->layout()->activate();
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    widget->resize(width, height);
    widget->show();
    QApplication::processEvents();
}

} // namespace

TEST(DesignSystem, TitlesRankAboveTheTextTheyHeadInPixelSizes)
{
    struct Token
    {
        const char *name;
        // Bound inside a braced initialiser, so even a font returned by value would live as long
        // as the array.
        const QFont &font;
    };
    // From the largest title down to the smallest caption: each reads as more than the next.
    const Token ranked[] = {{"display", DS::display()}, {"pageTitle", DS::pageTitle()}, {"title2", DS::title2()},
        {"cardTitle", DS::cardTitle()}, {"subtitle", DS::subtitle()}, {"helper", DS::helper()},
        {"caption2", DS::caption2()}};
    // pixelSize() is -1 for a font whose size was set in points, so a positive value shows that
    // the size was given in pixels.
    for (const Token &t : ranked) {
        // Pixels, not points: a point size would grow with the screen's dots per inch.
        EXPECT_GT(t.font.pixelSize(), 0) << t.name;
        EXPECT_EQ(t.font.family(), QApplication::font().family()) << t.name;
    }
    // Starts at 1 because each entry is compared with the one before it. The comparison is strict,
    // so two neighbours of equal size fail as well.
    for (std::size_t i = 1; i < std::size(ranked); ++i)
        EXPECT_GT(ranked[i - 1].font.pixelSize(), ranked[i].font.pixelSize()) << ranked[i - 1].name << " over " << ranked[i].name;
    // A card's title stands out from the subtitle below it by weight too.
    EXPECT_GT(DS::cardTitle().weight(), DS::subtitle().weight());
    EXPECT_GT(DS::headline().weight(), DS::helper().weight());
    // QFontInfo describes the font that was really matched, so this also fails when the requested
    // family is absent and a proportional one takes its place.
    EXPECT_TRUE(QFontInfo(DS::monoSmall()).fixedPitch());
}

TEST(DesignSystem, ColoursFollowThePalette)
{
    for (const QPalette &p : {lightPalette(), darkPalette()}) {
        const QColor text = p.color(QPalette::WindowText);
        // rgb() leaves the alpha out. The quieter tones must be the text colour itself and differ
        // from it in opacity only, which the alpha comparisons below put in order.
        EXPECT_EQ(DS::secondary(p).rgb(), text.rgb());
        EXPECT_EQ(DS::tertiary(p).rgb(), text.rgb());
        // Quieter, each, than the text before it (the contrast each keeps is the legibility
        // test's).
        EXPECT_LT(DS::secondary(p).alphaF(), 1.0);
        EXPECT_LT(DS::tertiary(p).alphaF(), DS::secondary(p).alphaF());
        EXPECT_LT(DS::separator(p).alphaF(), DS::tertiary(p).alphaF()) << "a line is quieter than any text";
        EXPECT_EQ(DS::accent(p), p.color(QPalette::Highlight));
    }
}

TEST(DesignSystem, StrokeBorderStaysInsideTheShape)
{
    const DS::Shape shape = DS::Shape::rounded(16);
    const QPainterPath stroke = shape.strokePath(QRectF(0, 0, 100, 40), 1.0);
    EXPECT_EQ(stroke.boundingRect(), QRectF(0.5, 0.5, 99, 39));
    // A capsule's radius is half the height, also after the inset.
    const QPainterPath capsule = DS::Shape::capsule().strokePath(QRectF(0, 0, 60, 20), 2.0);
    EXPECT_EQ(capsule.boundingRect(), QRectF(1, 1, 58, 18));
}

TEST(DesignSystem, KeptImagesDrawnInBandsMatchOneDrawing)
{
    // Heights about the band's 64 device rows, at whole and fractional device pixel ratios; every
    // row of the image has its own colour, so a band out of place by one row shows.
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        // One row short of a band, exactly one band, one row over, and several bands with a
        // remainder: 200 is three bands of 64 and 8 rows more.
        for (const int rows : {63, 64, 65, 200}) {
            QImage kept(37, rows, QImage::Format_ARGB32_Premultiplied);
            // 7 and 360 share no factor, so the hue would repeat only after 360 rows, more than
            // the tallest image has. The alpha runs from 100 to 244 across the 37 columns; since
            // no pixel is opaque, a row drawn twice where two bands meet would come out stronger
            // and show too.
            for (int y = 0; y < rows; ++y) {
                for (int x = 0; x < kept.width(); ++x)
                    kept.setPixelColor(x, y, QColor::fromHsv((y * 7) % 360, 200, 120 + y % 100, 100 + x * 4));
            }
            kept.setDevicePixelRatio(ratio);
            const auto target = [&](bool banded) {
                // Large enough that nothing is cut off at any ratio: at 2.0 the image starts at
                // device pixel (4, 8), and 37 by 200 pixels end at 41 and 208.
                QImage out(60, 320, QImage::Format_ARGB32_Premultiplied);
                out.setDevicePixelRatio(ratio);
                out.fill(Qt::white);
                QPainter p(&out);
                const QPointF at(2, 4); // on whole device pixels at every ratio here
                if (banded)
                    DS::drawKeptImage(p, at, kept);
                else
                    p.drawImage(at, kept);
                return out;
            };
            EXPECT_EQ(target(true), target(false)) << "ratio " << ratio << ", " << rows << " rows";
        }
    }
}

TEST(DSBlueprintGrid, DotsOnEveryStepOnePastTheEdges)
{
    const QList<QPointF> dots = DSBlueprintGrid::dotCentres(QSizeF(100, 100), 20);
    // 100 / 20 is 5 whole steps. Each axis has a dot at 0, one after each step and one more past
    // the edge, so 5 + 2 = 7 dots, and 7 * 7 = 49. In the same way a height of 45 below has 2
    // whole steps and 4 dots.
    ASSERT_EQ(dots.size(), 49);
    QSet<qreal> xs;
    QSet<qreal> ys;
    for (const QPointF &dot : dots) {
        xs.insert(dot.x());
        ys.insert(dot.y());
    }
    const QSet<qreal> expected{0, 20, 40, 60, 80, 100, 120};
    EXPECT_EQ(xs, expected);
    EXPECT_EQ(ys, expected);
    EXPECT_EQ(dots.first(), QPointF(0, 0));
    EXPECT_EQ(dots.at(1), QPointF(0, 20)) << "columns are the outer loop";

    // A part step counts whole steps only: 105 / 20 is 5 columns, dots up to 120.
    EXPECT_EQ(DSBlueprintGrid::dotCentres(QSizeF(105, 45), 20).size(), 7 * 4);

    // A step that is zero, negative or not finite gives no usable number of columns, and neither
    // does an infinite size. The answer has to be an empty list, not an endless or enormous one.
    for (qreal step : {0.0, -20.0, qQNaN(), qInf()})
        EXPECT_TRUE(DSBlueprintGrid::dotCentres(QSizeF(100, 100), step).isEmpty()) << step;
    EXPECT_TRUE(DSBlueprintGrid::dotCentres(QSizeF(qInf(), 100), 20).isEmpty());
}

TEST(DSBlueprintGrid, PaintsDotsAndNothingBetween)
{
    // The painter lives in a block of its own so that it has finished with the image before the
    // pixels are read.
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        DSBlueprintGrid::paint(painter, image.size(), 20, 1.5, Qt::red);
    }
    // A dot's centre at (40, 40) is the corner where four pixels meet, so this pixel may be
    // covered only in part and is not asked to be opaque. (50, 50) lies halfway between the dots
    // on both axes and must stay empty.
    EXPECT_GT(qAlpha(image.pixel(40, 40)), 100);
    EXPECT_EQ(qAlpha(image.pixel(50, 50)), 0);
    QImage none(50, 50, QImage::Format_ARGB32_Premultiplied);
    none.fill(Qt::transparent);
    {
        // With a step of 0 there are no dots at all, not even the one at the origin that a valid
        // grid starts with.
        QPainter painter(&none);
        DSBlueprintGrid::paint(painter, none.size(), 0, 1.5, Qt::red);
    }
    EXPECT_EQ(qAlpha(none.pixel(0, 0)), 0);
}

TEST(DSBrandMark, RimHasAFloorAndCornersScale)
{
    // The radius is 0.225 of the side: 26 * 0.225 = 5.85. The rim is 0.008 of the side but at
    // least 0.5: a side of 26 would give 0.208 and is raised to 0.5, while 64 gives 0.512, just
    // above the floor, and 100 gives 0.8.
    EXPECT_DOUBLE_EQ(DSBrandMark::cornerRadius(26), 5.85);
    EXPECT_DOUBLE_EQ(DSBrandMark::rimWidth(26), 0.5);
    EXPECT_DOUBLE_EQ(DSBrandMark::rimWidth(100), 0.8);
    EXPECT_DOUBLE_EQ(DSBrandMark::rimWidth(64), 0.512);

    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        DSBrandMark::paint(painter, 64);
    }
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "clipped to the rounded square";
    // A zone tile in the brand blue.
    const QColor zone = QColor::fromRgb(image.pixel(int(35 * 0.64), int(45 * 0.64)));
    // The sample point is given in hundredths of the side and cut to whole pixels: 35 * 0.64 gives
    // 22 and 45 * 0.64 gives 28. The tolerance leaves room for shading and rounding in each
    // channel.
    EXPECT_NEAR(zone.red(), 37, 12);
    EXPECT_NEAR(zone.green(), 99, 12);
    EXPECT_NEAR(zone.blue(), 235, 12);
}

TEST(DSPill, WordsReadOnTheFillInBothLooks)
{
    // Each pill's words read on its own fill, on every ground it may sit on.
    for (const QPalette &p : {lightPalette(), darkPalette()}) {
        for (const bool prominent : {false, true}) {
            DSPill pill(QStringLiteral("30%"), prominent);
            pill.setPalette(p);
            for (const QColor &ground : DS::grounds(p)) {
                // Both the fill and the words may be translucent, so they are flattened in the
                // order they are painted: the fill over the ground, then the words over that
                // result. Contrast measured on the raw colours would ignore what shows through.
                const QColor fill = DS::over(pill.fillColor(), ground);
                EXPECT_GE(DS::contrast(DS::over(pill.textColor(), fill), fill), DS::textContrast)
                    << (prominent ? "prominent" : "plain") << " on " << ground.name().toStdString();
            }
        }
    }
    // The words sit inside the capsule with room on every side.
    DSPill pill(QStringLiteral("x"));
    const QFontMetrics metrics(DS::monoSmall());
    EXPECT_GT(pill.sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("x")));
    EXPECT_GT(pill.sizeHint().height(), metrics.height());
}

TEST(DSSectionHeader, TheTitleSitsOnTheTilesCentreLineWithOrWithoutSubtitle)
{
    const QString longText = QStringLiteral(
        "A subtitle long enough to need several lines at this width, so the header grows downwards and the title "
        "must stay on the icon tile's centre line instead of drifting with the text block.");
    for (const QPalette &palette : {lightPalette(), darkPalette()}) {
        for (const std::optional<QString> &subtitle : {std::optional<QString>(), std::optional<QString>(longText)}) {
            DSSectionHeader header(Symbol::GearshapeFill, QStringLiteral("General"), subtitle);
            header.setPalette(palette);
            layOut(&header, 320);
            EXPECT_EQ(header.iconTile()->size(), QSize(30, 30));
            EXPECT_EQ(header.iconTile()->y(), 0);
            EXPECT_EQ(header.subtitleLabel() != nullptr, subtitle.has_value());
            EXPECT_TRUE(UiCheck::clippedTexts(&header).isEmpty())
                << UiCheck::clippedTexts(&header).join('\n').toStdString();

            // Read from the pixels: the rows the tile fills and the rows the title's letters
            // cover ("General" has no descender, so its ink runs from the cap line to the
            // baseline).
            QImage shot(header.size(), QImage::Format_RGB32);
            // The same window colour serves as the background and as the reference for telling the
            // tile's rows apart, so it has to come from the palette under test.
            shot.fill(palette.color(QPalette::Window));
            header.render(&shot);
            const QRgb ground = palette.color(QPalette::Window).rgb();
            const QRgb ink = palette.color(QPalette::WindowText).rgb();
            const auto near = [](QRgb a, QRgb b, int within) {
                return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
                    <= within;
            };
            // -1 stands for "not seen yet". The assertions after the scan stop the test if the
            // tile or the title was never found, before a centre is worked out from it.
            int tileTop = -1, tileBottom = -1, inkTop = -1, inkBottom = -1;
            const QRect title = header.titleLabel()->geometry();
            for (int y = 0; y < shot.height(); ++y) {
                // Column 2 runs through the tile near its left edge. Should rounded corners hide a
                // few rows there, they hide as many at the top as at the bottom, and the centre
                // stays the same.
                if (!near(shot.pixel(2, y), ground, 6)) {
                    tileTop = tileTop < 0 ? y : tileTop;
                    tileBottom = y;
                }
                // The search keeps to the title's columns and stops at its bottom edge, so the
                // letters of a subtitle below do not count as title ink. One matching pixel
                // settles a row.
                for (int x = title.left(); x <= title.right() && y <= title.bottom(); ++x) {
                    // The wide tolerance accepts softened letter edges as ink; demanding the exact
                    // text colour could lose the first or last row of thin strokes.
                    if (near(shot.pixel(x, y), ink, 120)) {
                        inkTop = inkTop < 0 ? y : inkTop;
                        inkBottom = y;
                        break;
                    }
                }
            }
            ASSERT_GE(tileTop, 0);
            ASSERT_GE(inkTop, 0);
            // Dividing by 2.0 keeps half rows: a tile on rows 0 to 29 has its centre at 14.5,
            // which integer division would turn into 14.
            const double tileCentre = (tileTop + tileBottom) / 2.0;
            const double titleCentre = (inkTop + inkBottom) / 2.0;
            EXPECT_NEAR(titleCentre, tileCentre, 1.0)
                << "tile rows " << tileTop << "–" << tileBottom << ", title ink rows " << inkTop << "–" << inkBottom
                << (subtitle ? " with a subtitle" : "");
        }
    }
}

TEST(PaneCard, ARuleGoesAndComesWithTheRowBelowIt)
{
    // The rules the card shows under its heading and between its rows.
    const auto shownRules = [](PaneCard &card) {
        // isVisibleTo() tells whether a rule would show if the card did, so the count depends on
        // the card's own hiding and not on whether the card is on screen.
        const QList<DSHairline *> rules = card.findChildren<DSHairline *>();
        return std::count_if(rules.cbegin(), rules.cend(), [&](DSHairline *rule) { return rule->isVisibleTo(&card); });
    };
    PaneCard card(Symbol::GearshapeFill, QStringLiteral("Card"), QStringLiteral("What the card is for."));
    auto *first = new QWidget;
    auto *note = new QWidget;
    auto *last = new QWidget;
    for (QWidget *row : {first, note, last})
        row->setFixedHeight(20);
    card.addRow(first);
    note->hide(); // hidden before it joins, as a page hides a note it shows only at times
    card.addRow(note);
    card.addRow(last);
    layOut(&card, 320);
    // Under the heading, and between the first and the last row: none for the hidden note.
    EXPECT_EQ(shownRules(card), 2);
    // Three visible rows need three rules: under the heading, above the note and above the last
    // row. Hiding the last row then takes away the rule above it and leaves two, with none
    // trailing at the end.
    note->show();
    EXPECT_EQ(shownRules(card), 3);
    last->hide();
    EXPECT_EQ(shownRules(card), 2);

    PaneCard bare;
    bare.addRow(new QWidget);
    EXPECT_EQ(bare.header(), nullptr);
    layOut(&bare, 320);
    EXPECT_EQ(shownRules(bare), 0) << "a card without a heading starts with its first row";
}

TEST(DSFormRow, LongHelperWrapsAndTheControlStaysCentred)
{
    auto makeRow = [](const std::optional<QString> &helper) {
        auto *toggle = new DSToggle;
        toggle->setAccessibleName(QStringLiteral("Snap"));
        return std::make_unique<DSFormRow>(QStringLiteral("Snap"), helper, toggle);
    };
    auto bare = makeRow(std::nullopt);
    auto shortRow = makeRow(QStringLiteral("One line."));
    auto longRow = makeRow(QStringLiteral(
        "A helper text that goes on long enough to need three or four lines in a narrow row, which must grow "
        "to show all of it rather than cut it off at the end of the first line."));
    // All three rows get the same width, so the height differences checked below come from the
    // helper text alone.
    for (DSFormRow *row : {bare.get(), shortRow.get(), longRow.get()})
        layOut(row, 360);

    EXPECT_EQ(bare->helperLabel(), nullptr);
    EXPECT_GT(shortRow->height(), bare->height());
    // Being taller than the short row by more than one line of text shows that the long helper
    // really wraps and that the row grows with it.
    EXPECT_GT(longRow->height(), shortRow->height() + longRow->helperLabel()->fontMetrics().height());
    for (DSFormRow *row : {bare.get(), shortRow.get(), longRow.get()}) {
        const QRect control = row->trailing()->geometry();
        // One pixel of slack is allowed because QRect::center() rounds to whole pixels, so an odd
        // height inside an even one cannot match exactly.
        EXPECT_LE(std::abs(control.center().y() - row->rect().center().y()), 1);
        EXPECT_EQ(control.right(), row->rect().right());
        EXPECT_TRUE(UiCheck::clippedTexts(row).isEmpty()) << UiCheck::clippedTexts(row).join('\n').toStdString();
    }
}

TEST(DSLabel, TonesFollowTheLook)
{
    QWidget parent;
    auto *label = new DSLabel(QStringLiteral("x"), DS::helper(), DSLabel::Tone::Secondary, &parent);
    // Only the parent's palette is changed. The label has to notice the change and work out its
    // own tone again; a colour fixed when it was built would keep the light value in the dark
    // look.
    parent.setPalette(lightPalette());
    const QColor light = label->palette().color(QPalette::WindowText);
    parent.setPalette(darkPalette());
    const QColor dark = label->palette().color(QPalette::WindowText);
    EXPECT_EQ(light.rgb(), lightPalette().color(QPalette::WindowText).rgb());
    EXPECT_EQ(dark.rgb(), darkPalette().color(QPalette::WindowText).rgb());
    // This comparison includes the alpha, unlike the two before it, so it pins the secondary tone
    // and not just the text colour.
    EXPECT_EQ(dark, DS::secondary(darkPalette()));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST(Symbols, EverySymbolRendersInItsColour)
{
    const QColor colour(30, 140, 60);
    QSet<QString> names;
    for (Symbol symbol : Symbols::all()) {
        // Gathering the names in a set finds duplicates: two symbols with the same name would
        // leave the set smaller than the list at the end.
        names.insert(Symbols::name(symbol));
        for (int side : {16, 24}) {
            SCOPED_TRACE(Symbols::name(symbol).toStdString() + " at " + std::to_string(side));
            const QImage image
                = Symbols::pixmap(symbol, colour, side, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(image.size(), QSize(side, side));
            int ink = 0;
            int wrong = 0;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    const QRgb px = image.pixel(x, y);
                    // Summing the alpha measures coverage, with soft edges counted in part. For a
                    // side of 16 the limit is 255 * 256 / 10 = 6528, the equivalent of about 25
                    // opaque pixels.
                    ink += qAlpha(px);
                    // Faint pixels lose colour precision when they are converted from
                    // premultiplied form, so only those at least half opaque are judged, and each
                    // channel may still be off by 2.
                    const bool off = std::abs(qRed(px) - colour.red()) > 2 || std::abs(qGreen(px) - colour.green()) > 2
                        || std::abs(qBlue(px) - colour.blue()) > 2;
                    wrong += qAlpha(px) >= 128 && off;
                }
            }
            // At least a tenth of the square covered, all of it in the colour.
            EXPECT_GT(ink, 255 * side * side / 10) << "almost nothing drawn";
            EXPECT_EQ(wrong, 0);
        }
    }
    EXPECT_EQ(names.size(), Symbols::all().size());
    // The side is in logical pixels while size() counts device pixels, so 16 at a ratio of 2.0
    // gives 32.
    EXPECT_EQ(Symbols::pixmap(Symbol::Plus, colour, 16, 2.0).size(), QSize(32, 32));
}

TEST(Symbols, MissingImageIsDrawnAsAPlaceholderAndLoggedOnce)
{
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Symbol image"));
    LogCursor log;
    // The root is shared by every symbol drawn in the process. It is put back right after the two
    // drawings and before the first check, so that later drawing finds its images again.
    Symbols::setResourceRootForTesting(QStringLiteral("/nonexistent"));
    const QImage first = Symbols::pixmap(Symbol::Trash, Qt::black, 16).toImage();
    // Another colour and another size, so a picture kept from the first call would not fit. The
    // missing file must still be reported only once for the symbol.
    Symbols::pixmap(Symbol::Trash, Qt::red, 24);
    Symbols::setResourceRootForTesting(QStringLiteral(":/symbols"));

    // Counts fully opaque pixels. More than 16, a full row's worth, shows that something visible
    // was drawn in place of the image and not an empty picture.
    int solid = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            solid += qAlpha(first.pixel(x, y)) == 255;
    }
    EXPECT_GT(solid, 16);
    const QStringList messages = log.messages(QStringLiteral("app"));
    EXPECT_EQ(messages.filter(QStringLiteral("user-trash")).size(), 1) << messages.join('\n').toStdString();
}

TEST(DSMessage, ACardWithTheMarkPlainWordsAndOneProminentButtonThatReturnAndEscapeClose)
{
    const UiCheck::AppStyle style;
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        DSMessage message(QStringLiteral("About Paneloom"), QStringLiteral("Paneloom"),
            QStringLiteral("<b>Version</b> 0.1.0 & more"));
        // One call yields both the light and the dark picture, which the contrast check further
        // down goes through in turn.
        const UiCheck::Shots shots = UiCheck::screenshot(&message, message.size(), QStringLiteral("message"));
        EXPECT_EQ(message.windowTitle(), QStringLiteral("About Paneloom"));
        EXPECT_EQ(message.text(), QStringLiteral("<b>Version</b> 0.1.0 & more")) << "shown as it stands";
        EXPECT_NE(message.findChild<DSCard *>(), nullptr);
        EXPECT_NE(message.findChild<DSBrandMark *>(), nullptr);
        const QList<QPushButton *> buttons = message.findChildren<QPushButton *>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_TRUE(buttons.first()->isDefault());
        EXPECT_TRUE(buttons.first()->icon().isNull());
        for (QLabel *label : message.findChildren<QLabel *>())
            EXPECT_TRUE(label->pixmap().isNull()) << "no stock picture";
        EXPECT_TRUE(UiCheck::allFaults(&message).isEmpty()) << UiCheck::allFaults(&message).join(u'\n').toStdString();
        for (const auto &[look, shot] : {std::pair{"light", shots.light}, std::pair{"dark", shots.dark}}) {
            const QStringList faults = UiCheck::lowContrastTexts(&message, shot);
            EXPECT_TRUE(faults.isEmpty()) << look << ":\n" << faults.join(u'\n').toStdString();
        }
        message.show();
        message.activateWindow();
        // The keys are sent only once the window is active, because focus and the default button
        // depend on it. The message is built anew for each key, since either one closes it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&message));
        QTest::keyClick(&message, Qt::Key(key));
        EXPECT_FALSE(message.isVisible()) << key;
    }
}

// A button that deletes reads at rest, under the pointer and pressed, in both looks: its red words
// at rest, and words on the red once the pointer is on it.
TEST(DSDestructiveButton, ReadsAtRestHoveredAndPressedInBothLooks)
{
    // Colours drawn and computed may part in the last bit of a channel.
    const auto sameColour = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 && std::abs(a.blue() - b.blue()) <= 1;
    };
    const UiCheck::AppStyle style;
    UiCheck::pinFont();
    for (const Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        const std::string look = scheme == Appearance::Scheme::Dark ? "dark" : "light";
        QWidget window;
        UiCheck::applyScheme(&window, scheme);
        auto *button = new DSDestructiveButton(QStringLiteral("Delete"), &window);
        button->setSymbol(Symbol::Trash);
        button->resize(button->sizeHint());
        window.resize(200, 60);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QPalette &p = button->palette();
        for (const char *state : {"at rest", "hovered", "pressed"}) {
            // The attribute is set by hand in place of a real pointer; Qt's style options read it
            // to decide on the hover state. The pressed state keeps it set too, as a button is
            // pressed with the pointer on it.
            button->setAttribute(Qt::WA_UnderMouse, std::string_view(state) != "at rest");
            button->setDown(std::string_view(state) == "pressed");
            const QImage shot = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // Leaving out 3 pixels on each side keeps the button's border from being taken for its
            // words or its fill.
            const UiCheck::TextReading reading = UiCheck::readText(shot, shot.rect().adjusted(3, 3, -3, -3));
            EXPECT_GE(reading.ratio, DS::textContrast) << look << ", " << state << ": " << reading.ink.name().toStdString()
                                                       << " on " << reading.ground.name().toStdString();
            // The one red: the words at rest, the fill under the pointer.
            const QColor red = std::string_view(state) == "at rest" ? reading.ink : reading.ground;
            // Pressed, the fill may differ from the plain red, so only its contrast is checked and
            // not the exact colour.
            if (std::string_view(state) != "pressed") {
                EXPECT_TRUE(sameColour(red, DS::destructive(p))) << look << ", " << state << ": " << red.name().toStdString();
            }
        }
        button->setDown(false);
    }
}

// Every alert the program raises is one of these shapes.
TEST(DSMessage, EveryAlertIsACardWhoseDefaultStandsRightAndReturnNeverDestroys)
{
    using Role = DSMessage::Role;
    struct Case
    {
        const char *name;
        QList<DSMessage::Choice> choices;
        QString defaultTitle;
        QDialog::DialogCode onReturn;
    };
    // The table sets out the rule for the default. A Cancel choice takes it wherever it stands in
    // the list, even beside an Accept choice, so Return gives Rejected. Only when there is no
    // Cancel, as with "Continue" alone, does Accept become the default and Return give Accepted.
    const QList<Case> cases{
        {"delete, cancel first", {{"Cancel", Role::Cancel}, {"Delete", Role::Destructive}}, "Cancel",
            QDialog::Rejected},
        {"delete, cancel last", {{"Delete", Role::Destructive}, {"Cancel", Role::Cancel}}, "Cancel", QDialog::Rejected},
        {"shortcut in use", {{"Use Anyway", Role::Destructive}, {"Cancel", Role::Cancel}}, "Cancel", QDialog::Rejected},
        {"notice", {{"OK", Role::Cancel}}, "OK", QDialog::Rejected},
        {"go ahead", {{"Later", Role::Cancel}, {"Run", Role::Accept}}, "Later", QDialog::Rejected},
        {"accept only", {{"Continue", Role::Accept}}, "Continue", QDialog::Accepted},
    };
    const UiCheck::AppStyle style;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DSMessage alert(QStringLiteral("Delete Scene?"), QStringLiteral("Delete Scene?"),
            QStringLiteral("\"<i>Evening</i>\" will be permanently removed."), c.choices);
        const UiCheck::Shots shots = UiCheck::screenshot(&alert, alert.size(), QStringLiteral("alert"));
        EXPECT_NE(alert.findChild<DSCard *>(), nullptr);
        EXPECT_NE(alert.findChild<DSBrandMark *>(), nullptr);
        for (QLabel *label : alert.findChildren<QLabel *>())
            EXPECT_TRUE(label->pixmap().isNull()) << "no stock picture";
        const QList<QPushButton *> buttons = alert.buttons();
        ASSERT_EQ(buttons.size(), c.choices.size());
        ASSERT_NE(alert.button(), nullptr);
        EXPECT_EQ(alert.button()->text(), c.defaultTitle);
        // The order on screen need not be the order of the choices: in "delete, cancel first"
        // Cancel is given first and must still end up last in buttons().
        EXPECT_EQ(buttons.last(), alert.button()) << "the default stands at the right";
        for (QPushButton *button : buttons) {
            EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
            EXPECT_EQ(button->isDefault(), button == alert.button()) << button->text().toStdString();
            if (alert.role(button) == Role::Destructive && button != alert.button()) {
                EXPECT_EQ(button->palette().color(QPalette::ButtonText), DS::destructive(button->palette()))
                    << "a destructive button says so in its words";
            }
        }
        EXPECT_TRUE(UiCheck::allFaults(&alert).isEmpty()) << UiCheck::allFaults(&alert).join(u'\n').toStdString();
        for (const auto &[look, shot] : {std::pair{"light", shots.light}, std::pair{"dark", shots.dark}}) {
            const QStringList faults = UiCheck::lowContrastTexts(&alert, shot);
            EXPECT_TRUE(faults.isEmpty()) << look << ":\n" << faults.join(u'\n').toStdString();
        }

        // Set by accepted() whatever was accepted, so it is expected to be true for the
        // accept-only case and false for all the others.
        bool destroyed = false;
        QObject::connect(&alert, &QDialog::accepted, [&] { destroyed = true; });
        alert.show();
        alert.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&alert));
        // Wherever the focus stands, Return answers with the default button.
        buttons.first()->setFocus(Qt::TabFocusReason);
        // A focused button in a QDialog would normally take Return for itself. With two choices
        // the first button is not the default, so here the focus can be on Delete and the alert
        // must still close as Rejected.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(alert.isVisible());
        EXPECT_EQ(alert.result(), c.onReturn);
        EXPECT_EQ(destroyed, c.onReturn == QDialog::Accepted);
    }
}

TEST(DSNameSheet, TheFieldStartsSelectedReturnTakesTheNameAndABlankNameIsRefusedWhereAsked)
{
    const UiCheck::AppStyle style;
    for (const DSNameSheet::Blank blank : {DSNameSheet::Blank::Refused, DSNameSheet::Blank::Allowed}) {
        const bool refused = blank == DSNameSheet::Blank::Refused;
        SCOPED_TRACE(refused ? "refused" : "allowed");
        DSNameSheet sheet(nullptr,
            {QStringLiteral("Save Scene"), QStringLiteral("Windows and their zones are saved."), QStringLiteral("Name"),
                QStringLiteral("Save")},
            QStringLiteral("Dec 17, 2026 2:45 PM"), blank);
        // The size passed to the screenshot is read from the sheet, so the sheet has to take its
        // natural size first.
        sheet.adjustSize();
        const UiCheck::Shots shots = UiCheck::screenshot(&sheet, sheet.size(), QStringLiteral("name-sheet"));
        for (const auto &[look, shot] : {std::pair{"light", shots.light}, std::pair{"dark", shots.dark}}) {
            const QStringList faults = UiCheck::lowContrastTexts(&sheet, shot);
            EXPECT_TRUE(faults.isEmpty()) << look << ":\n" << faults.join(u'\n').toStdString();
        }
        // Hiding and showing again gives the focus and selection checks a fresh start after the
        // screenshots.
        sheet.hide();
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        EXPECT_EQ(sheet.focusWidget(), sheet.field());
        EXPECT_EQ(sheet.field()->selectedText(), QStringLiteral("Dec 17, 2026 2:45 PM"));
        EXPECT_TRUE(sheet.confirmButton()->isDefault());
        EXPECT_TRUE(sheet.confirmButton()->icon().isNull());

        // The whole name is selected, so the space replaces it and the field holds nothing but a
        // blank. The button must then be disabled where blanks are refused and stay enabled where
        // they are allowed.
        QTest::keyClick(sheet.field(), Qt::Key_Space);
        EXPECT_EQ(sheet.confirmButton()->isEnabled(), !refused) << "a blank name";
        QTest::keyClick(sheet.field(), Qt::Key_Return);
        EXPECT_EQ(sheet.isVisible(), refused) << "a blank name";
        // Where blanks are allowed, Return has already closed the sheet, so there is nothing left
        // to type into.
        if (refused) {
            // These keys are added after the space typed before, so the field holds blanks on both
            // sides of the word, and name() has to return it trimmed.
            QTest::keyClicks(sheet.field(), QStringLiteral("  Evening "));
            EXPECT_TRUE(sheet.confirmButton()->isEnabled());
            QTest::keyClick(sheet.field(), Qt::Key_Return);
            EXPECT_FALSE(sheet.isVisible());
            EXPECT_EQ(sheet.result(), QDialog::Accepted);
            EXPECT_EQ(sheet.name(), QStringLiteral("Evening"));
        }
    }
}

// Alerts, messages and the sheets that ask for a name share one template: the card with the mark
// at the same place, the heading in the same type, the same width, the sheet's field inside the
// card under the words, and the buttons under the card at the right.
TEST(DSSheetCard, EverySheetAndAlertIsTheSameCard)
{
    const UiCheck::AppStyle style;
    std::vector<std::unique_ptr<QDialog>> sheets;
    sheets.emplace_back(new DSMessage(QStringLiteral("Delete Scene?"), QStringLiteral("Delete Scene?"),
        QStringLiteral("\"Evening\" will be permanently removed."),
        {{QStringLiteral("Delete"), DSMessage::Role::Destructive}, {QStringLiteral("Cancel"), DSMessage::Role::Cancel}}));
    // The callbacks do nothing, because these sheets are only looked at and never confirmed.
    sheets.emplace_back(SceneNameSheet::capture(nullptr, [](const QString &) {}));
    sheets.emplace_back(SceneNameSheet::rename(nullptr, QStringLiteral("Evening"), [](const QString &) {}));
    sheets.emplace_back(new DSNameSheet(nullptr,
        {QStringLiteral("Rename Profile"), QString(), QStringLiteral("Name"), QStringLiteral("Rename")},
        QStringLiteral("Desk"), DSNameSheet::Blank::Allowed));
    // The mark's place on the first sheet becomes the measure for all the others, so no
    // coordinates are written into the test.
    std::optional<QRect> firstMark;
    for (const std::unique_ptr<QDialog> &sheet : sheets) {
        const std::string name = sheet->windowTitle().toStdString();
        SCOPED_TRACE(name);
        // The picture's name comes from the title in lower case with hyphens for spaces: "Rename
        // Profile" becomes "sheet-rename-profile". The titles therefore have to differ, or two
        // sheets would ask for the same name.
        const UiCheck::Shots shots = UiCheck::screenshot(sheet.get(), sheet->size(),
            QStringLiteral("sheet-") + sheet->windowTitle().toLower().replace(QLatin1Char(' '), QLatin1Char('-')));
        const QList<DSSheetCard *> cards = sheet->findChildren<DSSheetCard *>();
        ASSERT_EQ(cards.size(), 1);
        DSSheetCard *card = cards.first();
        EXPECT_EQ(sheet->width(), DSSheetCard::sheetWidth);
        auto *mark = card->findChild<DSBrandMark *>();
        ASSERT_NE(mark, nullptr);
        // The mark sits inside the card, so its position is mapped to the sheet; its own pos()
        // would not show that the card itself had moved.
        const QRect markPlace(mark->mapTo(sheet.get(), QPoint(0, 0)), mark->size());
        if (!firstMark)
            firstMark = markPlace;
        EXPECT_EQ(markPlace, *firstMark);
        EXPECT_EQ(card->headingLabel()->font(), DS::title2());
        EXPECT_EQ(card->headingLabel()->text(), sheet->windowTitle());
        // The alert has no field and skips this part; the sheets that ask for a name go through
        // it.
        if (auto *field = sheet->findChild<QLineEdit *>()) {
            EXPECT_TRUE(card->isAncestorOf(field)) << "the field is part of the card";
            EXPECT_GE(field->mapTo(sheet.get(), QPoint(0, 0)).x(), markPlace.right()) << "beside the mark, under the words";
        }
        const QList<QPushButton *> buttons = sheet->findChildren<QPushButton *>();
        ASSERT_FALSE(buttons.isEmpty());
        for (QPushButton *button : buttons) {
            EXPECT_FALSE(card->isAncestorOf(button)) << button->text().toStdString();
            EXPECT_GE(button->width(), DSSheetCard::buttonMinimumWidth) << button->text().toStdString();
            // The button's position is mapped to the sheet, while card->geometry() is relative to
            // the card's parent. The two can be compared as long as the card stands directly in
            // the sheet.
            EXPECT_GT(button->mapTo(sheet.get(), QPoint(0, 0)).y(), card->geometry().bottom());
        }
        EXPECT_TRUE(UiCheck::allFaults(sheet.get()).isEmpty()) << UiCheck::allFaults(sheet.get()).join(u'\n').toStdString();
        for (const auto &[look, shot] : {std::pair{"light", shots.light}, std::pair{"dark", shots.dark}}) {
            const QStringList faults = UiCheck::lowContrastTexts(sheet.get(), shot);
            EXPECT_TRUE(faults.isEmpty()) << look << ":\n" << faults.join(u'\n').toStdString();
        }
    }
}

TEST(DesignStyle, DialogButtonsCarryNoStockPictures)
{
    const UiCheck::AppStyle style;
    // The desktop's theme decides unless the style does, and the X desktop's theme asks for
    // pictures (this test platform's does not).
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons), 0);
    // The box is made while the application's style is in place, because QDialogButtonBox asks the
    // style about icons when it creates its standard buttons. Looking at the buttons confirms that
    // the hint checked above takes effect.
    QDialogButtonBox box(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save | QDialogButtonBox::Open);
    for (QAbstractButton *button : box.buttons())
        EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
}
