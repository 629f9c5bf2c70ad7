/*
 * Renders the editor page at a fixed size once per colour scheme, saves each picture as a PNG and
 * then checks the picture itself: its brightness, the contrast of its text and a few pixels whose
 * colour follows from the palette. A shot builds a new page from the store, so bindings have to be
 * made before it, while selection and grid options are set on the finished page. Widget positions
 * are read from the page that was just grabbed, so a picture must be checked before the next shot
 * replaces that page.
 */
#include "EditorFixture.h"

#include "App/Appearance.h"
#include "Editor/ApplyBar.h"
#include "Editor/DisplayBindingChip.h"
#include "Editor/LayoutCanvas.h"
#include "Settings/DesignSystem.h"
#include "Editor/LayoutEditorView.h"
#include "support/UiCheck.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStyle>
#include <QTest>

namespace {

// The sum of the three channel differences: 0 for equal colours, 765 for black against white.
// Alpha does not count. A limit of 30 therefore allows 10 steps in each channel.
int distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

// The whole page at 1280 × 800 in the program's style with DejaVu Sans 10 pt, in both looks,
// written to test-artifacts/editor for people to look at, with a few pixels checked.
class PageShots : public EditorFixture
{
protected:
    PageShots()
    {
        // Members are built before this body runs, so this font has the last word over anything
        // the AppStyle member sets up.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        // QImage::save does not create missing directories, so the folder has to exist before the
        // first shot.
        QDir().mkpath(folder);
    }
    ~PageShots() override
    {
        // The page goes before the font changes, so no live widget has to take on the other font.
        page.reset();
        UiCheck::pinFont();
    }

    QImage shoot(const QList<Layout> &layouts, Appearance::Scheme scheme, const std::function<void()> &arrange)
    {
        // The old page is gone before the store changes and so never reacts to the new layouts.
        page.reset();
        store->setLayouts(layouts);
        store->save();
        page = std::make_unique<LayoutEditorView>(*store, *displays, scheduler, LayoutEditorView::PreviewLayout{});
        UiCheck::applyScheme(page.get(), scheme);
        page->resize(1280, 800);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        // The callback works through page->state(), so it can run only now that the page exists.
        // What it posts is handled before the grab, or the picture could show the state before it.
        arrange();
        QApplication::processEvents();
        return page->grab().toImage();
    }

    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/../test-artifacts/editor");
    // Declared ahead of the page, so it is built first and outlives it.
    const UiCheck::AppStyle style;
    std::unique_ptr<LayoutEditorView> page;
};

TEST_F(PageShots, ThePageWithThreeColumnsAndTheEmptyStateInLightAndDark)
{
    const Layout columns = Layout::threeColumns();
    // The first index is the scheme, 1 for dark; the second is the content, 0 for the three
    // columns and 1 for the empty state.
    double luminance[2][2] = {{0, 0}, {0, 0}};
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        const bool dark = scheme == Appearance::Scheme::Dark;
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QPalette palette = Appearance::palette(scheme);
        const QColor accent = palette.color(QPalette::Highlight);

        // Bound again in each pass, because the empty shot that ends a pass takes the layout out
        // of the store.
        store->bind(uuidOfFirstScreen(), columns.id);
        const QImage full = shoot({columns}, scheme, [&] {
            page->state().setSnapToGrid(true);
            page->state().setSelectedZoneID(columns.zones[1].id);
        });
        // A grab is in device pixels: at a ratio of 2 it would be 2560 × 1600.
        ASSERT_EQ(full.size(), QSize(1280, 800) * page->devicePixelRatioF());
        EXPECT_TRUE(full.save(folder + QStringLiteral("/page-three-columns-%1.png").arg(look)));
        luminance[dark][0] = UiCheck::meanLuminance(full);
        const QStringList faults = UiCheck::defaultDrawnControls(page.get());
        EXPECT_TRUE(faults.isEmpty()) << look.toStdString() << ":\n" << faults.join(u'\n').toStdString();
        const QStringList faint = UiCheck::lowContrastTexts(page.get(), full);
        EXPECT_TRUE(faint.isEmpty()) << look.toStdString() << ":\n" << faint.join(u'\n').toStdString();

        // The selected zone's border is in the accent, the bound display's badge in the accent as a
        // fill under white numbers.
        LayoutCanvas *canvas = page->canvas();
        const QRectF zone = canvas->zoneFrame(columns.zones[1]);
        // Halfway along the top edge and one pixel down, which is on the border and far from the
        // corners.
        const QPoint onBorder = canvas->mapTo(page.get(), QPoint(int(zone.center().x()), int(zone.top()) + 1));
        EXPECT_LE(distance(full.pixelColor(onBorder), accent), 30) << full.pixelColor(onBorder).name().toStdString();
        ASSERT_EQ(page->applyBar()->chips().size(), 1);
        DisplayBindingChip *chip = page->applyBar()->chips().first();
        ASSERT_TRUE(chip->isActive());
        const QPoint badge = chip->mapTo(page.get(), QPoint(10 + 3, chip->height() / 2));
        EXPECT_LE(distance(full.pixelColor(badge), DS::accentFill(palette)), 40)
            << full.pixelColor(badge).name().toStdString();

        // This shot destroys the page, so canvas and chip must not be used after it.
        const QImage empty = shoot({}, scheme, [] {});
        EXPECT_TRUE(empty.save(folder + QStringLiteral("/page-empty-%1.png").arg(look)));
        luminance[dark][1] = UiCheck::meanLuminance(empty);
        const QStringList faintGreeting = UiCheck::lowContrastTexts(page.get(), empty);
        EXPECT_TRUE(faintGreeting.isEmpty()) << look.toStdString() << ":\n" << faintGreeting.join(u'\n').toStdString();
        // Behind the greeting lies the canvas's backdrop.
        QWidget *greeting = page->emptyState();
        // The image starts uninitialised; the backdrop has to cover the points compared below. It
        // is painted at the greeting's own size and palette, so a point means the same place in
        // both pictures.
        QImage expected(greeting->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&expected);
        LayoutCanvas::paintBackdrop(painter, greeting->size(), greeting->palette());
        painter.end();
        for (const QPoint &p : {QPoint(5, 5), QPoint(greeting->width() - 5, greeting->height() / 2)}) {
            const QColor shown = empty.pixelColor(greeting->mapTo(page.get(), p));
            EXPECT_LE(distance(shown, expected.pixelColor(p)), 3) << shown.name().toStdString();
        }
    }
    // A page that ignored the scheme would give two equal values and fail here.
    EXPECT_LT(luminance[1][0], luminance[0][0]);
    EXPECT_LT(luminance[1][1], luminance[0][1]);
}
