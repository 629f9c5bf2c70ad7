/*
 * Draws a button as a card with a picture of zones above a centred name, and reports the size that
 * card needs. The constructor stores the zones and sets the texts; each paint then works out its
 * colours afresh from the palette and the button's pressed and hovered state. Fill and border come
 * first, then picture and name, and the focus ring last so that nothing covers it.
 */
#include "Editor/QuickStartTile.h"

#include "Editor/ZoneShapePreview.h"
#include "Localization/L10n.h"
#include "Localization/PlainText.h"
#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int padding = 10;
constexpr int spacing = 8;
constexpr int previewHeight = 70;
constexpr qreal radius = 10;

// Measuring, eliding and drawing all take the font from here; a different one in any of them would
// make the name miss its reserved space.
QFont nameFont()
{
    QFont font = DS::callout();
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

QuickStartTile::QuickStartTile(const QString &name, QList<Zone> zones, QWidget *parent)
    : QAbstractButton(parent)
    , m_zones(std::move(zones))
{
    setText(name);
    setAccessibleName(name);
    const QString help = L10n::text("Create a new %1 layout").arg(name);
    setAccessibleDescription(help);
    setToolTip(PlainText::toolTip(help));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Painted again as the pointer comes and goes.
    setAttribute(Qt::WA_Hover);
}

QSize QuickStartTile::sizeHint() const
{
    // A 90 px name needs 110 with its padding, so the width stays 140; a 150 px name asks for 170.
    // The height does not depend on the name, which lets the grid use one tile's height for every
    // row.
    const QFontMetrics metrics(nameFont());
    // As narrow as a grid column may be, unless the name needs more.
    return QSize(std::max(140, metrics.horizontalAdvance(text()) + 2 * padding),
        padding + previewHeight + spacing + metrics.height() + padding);
}

QSize QuickStartTile::minimumSizeHint() const
{
    return sizeHint();
}

void QuickStartTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const DS::Shape shape = DS::Shape::rounded(radius);
    // Under the pointer the tile's edge darkens (in dark, lightens) and its fill follows a little;
    // a press fills it.
    const QColor rest = DS::controlBackground(pal);
    const QColor restEdge = DS::over(DS::withOpacity(DS::secondary(pal), 0.25), rest);
    const bool hovered = underMouse() && isEnabled();
    QColor fill = rest;
    QColor edge = restEdge;
    // Tested before the hover, since the pointer is normally still over a tile being pressed.
    if (isDown()) {
        fill = DS::pressedFill(rest, pal);
        edge = DS::pressedFill(restEdge, pal);
    } else if (hovered) {
        fill = DS::mix(rest, DS::primary(pal), 0.04);
        edge = DS::stepped(restEdge, DS::primary(pal), DS::pressStep);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shape.path(rect()));
    DS::strokeBorder(p, rect(), shape, hovered || isDown() ? 1.5 : 1, edge);

    const QRectF preview(padding, padding, width() - 2 * padding, previewHeight);
    ZoneShapePreview::paint(p, preview, m_zones, false, pal);
    p.setFont(nameFont());
    p.setPen(DS::primary(pal));
    // The preview ends at 80, so the name starts at 88 and, at the hinted height, has exactly one
    // line of text left.
    const QRectF label(
        padding, preview.bottom() + spacing, width() - 2 * padding, height() - preview.bottom() - spacing - padding);
    // The grid sets the width without asking the hint, so a long name can get as little as 120 px
    // here and is then shortened.
    p.drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
        QFontMetrics(nameFont()).elidedText(text(), Qt::ElideRight, int(label.width())));
    DSFocusRing::paint(p, rect(), shape, *this);
}
