/*
 * Builds one widget tree holding samples of the design system's views and controls, renders it to
 * a screenshot and fails if the UI checker reports any fault. The helpers return parentless
 * widgets that layouts then adopt, so the finished tree hangs from a single root, which the test
 * owns. Animations must be switched off before the tree is built, and the earlier setting comes
 * back when the test ends.
 */
#include "Settings/DesignComponents.h"
#include "Settings/DesignControls.h"
#include "support/UiCheck.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A capsule and a rounded rectangle on the glass background.
class GlassSample : public QWidget
{
public:
    GlassSample()
    {
        // A plain widget with no layout has no size hint, so the column would have no height to go
        // by. 34 is the 30 px shape plus 2 px above and below.
        setFixedHeight(34);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Each shape takes half the width less 6, which leaves a 12 px gap: at width 300 the
        // capsule spans 0 to 144 and the rectangle 156 to 300.
        const QRectF capsule(0, 2, width() / 2.0 - 6, 30);
        const QRectF rounded(width() / 2.0 + 6, 2, width() / 2.0 - 6, 30);
        DS::paintGlass(painter, capsule, DS::Shape::capsule(), DS::primary(palette(), 0.06), palette());
        DS::paintGlass(painter, rounded, DS::Shape::rounded(8), DS::ultraThinMaterial(palette()), palette());
        painter.setPen(DS::secondary(palette()));
        painter.setFont(DS::helper());
        painter.drawText(capsule, Qt::AlignCenter, QStringLiteral("glass capsule"));
        painter.drawText(rounded, Qt::AlignCenter, QStringLiteral("glass r8"));
    }
};

// Returns the same pointer with its own type, so a control can be created, named and passed on
// within one expression.
template<typename T>
T *named(T *control, const QString &name)
{
    control->setAccessibleName(name);
    return control;
}

// The box has no parent, so the caller must place it in a layout or delete it. The slider and pill
// become its children through the row.
QWidget *sliderWithPill()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *slider = named(new DSSlider(0, 1), QStringLiteral("Opacity"));
    slider->setFixedWidth(140);
    slider->setRealValue(0.3);
    row->addWidget(slider);
    // Fixed text, not connected to the slider: change it together with the 0.3 above.
    row->addWidget(new DSPill(QStringLiteral("30%")));
    return box;
}

// Returns a root without a parent, which the caller must delete; that deletes the whole tree.
QWidget *makeGallery()
{
    auto *gallery = new QWidget;
    auto *columns = new QHBoxLayout(gallery);
    columns->setContentsMargins(16, 16, 16, 16);
    columns->setSpacing(16);

    auto *left = new QVBoxLayout;
    left->setSpacing(14);
    auto *brand = new QHBoxLayout;
    brand->setSpacing(12);
    brand->addWidget(new DSBrandMark(64));
    brand->addWidget(new DSBrandMark(26), 0, Qt::AlignBottom);
    brand->addWidget(new DSLabel(QStringLiteral("Design"), DS::pageTitle()), 0, Qt::AlignBottom);
    brand->addStretch();
    left->addLayout(brand);

    auto *card = new DSCard(16);
    auto *content = card->contentLayout();
    content->setSpacing(10);
    content->addWidget(new DSSectionHeader(Symbol::GearshapeFill, QStringLiteral("Section header"),
        QStringLiteral("A subtitle in the helper font wraps onto more lines when it is long.")));
    content->addWidget(new DSHairline);
    content->addWidget(new DSFormRow(QStringLiteral("Toggle"), QStringLiteral("Helper text under the title."),
        named(new DSToggle, QStringLiteral("Toggle"))));
    auto *on = named(new DSToggle, QStringLiteral("Toggle on"));
    on->setChecked(true);
    content->addWidget(new DSFormRow(QStringLiteral("Toggle on"), std::nullopt, on));
    content->addWidget(new DSFormRow(QStringLiteral("Slider"), std::nullopt, sliderWithPill()));
    content->addWidget(new DSFormRow(QStringLiteral("Theme"), std::nullopt,
        new DSSegmented({QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")})));
    left->addWidget(card);

    auto *second = new DSCard(12);
    second->contentLayout()->setSpacing(10);
    second->contentLayout()->addWidget(new DSSectionHeader(Symbol::PaintpaletteFill, QStringLiteral("No subtitle")));
    auto *pills = new QHBoxLayout;
    pills->setSpacing(6);
    pills->addWidget(new DSPill(QStringLiteral("1.5s")));
    pills->addWidget(new DSPill(QStringLiteral("Alt"), true));
    pills->addWidget(new DSPill(QStringLiteral("3 zones")));
    pills->addStretch();
    second->contentLayout()->addLayout(pills);
    auto *disabled = named(new DSToggle, QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    second->contentLayout()->addWidget(new DSFormRow(QStringLiteral("Disabled"), std::nullopt, disabled));
    left->addWidget(second);

    left->addWidget(new DSSearchField(QStringLiteral("Search"), QStringLiteral("Clear search")));
    left->addWidget(new GlassSample);
    auto *grid = new DSBlueprintGrid(16, 1.2, QColor(37, 99, 235, 110));
    grid->setFixedHeight(90);
    left->addWidget(grid);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new DSLabel(QStringLiteral("Display 28"), DS::display()));
    texts->addWidget(new DSLabel(QStringLiteral("Card title 15"), DS::cardTitle()));
    texts->addWidget(new DSLabel(QStringLiteral("Subtitle 14"), DS::subtitle()));
    texts->addWidget(new DSLabel(QStringLiteral("Helper 12, secondary"), DS::helper(), DSLabel::Tone::Secondary));
    texts->addWidget(new DSLabel(QStringLiteral("MONO SMALL 11"), DS::monoSmall(), DSLabel::Tone::Tertiary));
    left->addLayout(texts);
    left->addStretch();
    // The left column belongs to no widget until now; this call makes its widgets, nested layouts
    // included, children of the gallery. Equal stretch factors share the spare width evenly
    // between the two columns.
    columns->addLayout(left, 1);

    auto *symbols = new QGridLayout;
    symbols->setHorizontalSpacing(6);
    symbols->setVerticalSpacing(1);
    int row = 0;
    for (Symbol symbol : Symbols::all()) {
        auto *icon = new QLabel;
        icon->setFixedSize(14, 14);
        icon->setPixmap(Symbols::pixmap(symbol, QColor(37, 99, 235), 14));
        symbols->addWidget(icon, row, 0);
        symbols->addWidget(new DSLabel(Symbols::name(symbol), DS::caption2()), row, 1);
        ++row;
    }
    // After the loop, row is the number of symbols, so the stretch falls on the empty row below
    // the last one and keeps the list packed at the top: three symbols fill rows 0 to 2 and row 3
    // stretches.
    symbols->setRowStretch(row, 1);
    columns->addLayout(symbols, 1);
    return gallery;
}

} // namespace

TEST(DesignGallery, EveryViewAndControlInBothLooks)
{
    // The switch is the process's: whatever ends this test, the next one finds it as it was.
    const auto restore = qScopeGuard([was = DSAnimation::enabled()] { DSAnimation::setEnabled(was); });
    DSAnimation::setEnabled(false);
    // Declared after the guard, so the gallery is destroyed before the animation switch is
    // restored.
    std::unique_ptr<QWidget> gallery(makeGallery());
    UiCheck::screenshot(gallery.get(), QSize(720, 1040), QStringLiteral("design-gallery"));
    const QStringList faults = UiCheck::allFaults(gallery.get());
    // An empty list passes; otherwise the failure message gives every reported fault on its own
    // line.
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}
