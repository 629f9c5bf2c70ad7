/*
 * Draws one of two forms of the card, a zone map with a name or a single line of text, and reports
 * the size that form needs. The setters store the state, and sizeHint() and paintEvent() both
 * derive their layout from it with the same constants, font and shortened text. A change to one of
 * these two has to be matched in the other, or the text no longer fits the card.
 */
#include "Overlay/LayoutHUDView.h"

#include "Localization/L10n.h"
#include "Overlay/PixelShape.h"
#include "Settings/DesignSystem.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr QSizeF mapSize{96, 60};
constexpr int spacing = 14;
constexpr int horizontalPadding = 28;
constexpr int verticalPadding = 22;
constexpr qreal cardRadius = 22;
constexpr qreal zoneRadius = 3;
constexpr qreal zoneInset = 2; // leaves 1 px between neighbours
constexpr qreal zoneMinimum = 2;
// Without a blur behind the card, a little of the desktop shows through.
constexpr qreal materialOpacity = 0.92;

const QFont &nameFont()
{
    static const QFont font = DS::systemFont(18, QFont::DemiBold);
    return font;
}

} // namespace

LayoutHUDView::LayoutHUDView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void LayoutHUDView::setContent(const QString &layoutName, const QList<Zone> &zones, const QColor &accent)
{
    m_layoutName = layoutName;
    m_zones = zones;
    m_accent = accent;
    m_notice = false;
    setAccessibleName(L10n::text("Switched to %1").arg(layoutName));
    updateGeometry();
    update();
}

// Text shares the field of the layout's name, so measuring, shortening and drawing work alike for
// both forms. Clearing the zones leaves the paint loop nothing to draw.
void LayoutHUDView::setNotice(const QString &text)
{
    m_layoutName = text;
    m_zones.clear();
    m_notice = true;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void LayoutHUDView::setMaximumCardWidth(int width)
{
    // The floor is 96 + 2 * 28 = 152, so the map and its padding fit even when the caller passes a
    // tiny or negative width.
    m_maximumWidth = std::max(int(mapSize.width()) + 2 * horizontalPadding, width);
    updateGeometry();
}

void LayoutHUDView::setTranslucent(bool translucent)
{
    m_translucent = translucent;
    update();
}

QString LayoutHUDView::shownName() const
{
    const int room = m_maximumWidth - 2 * horizontalPadding;
    return QFontMetrics(nameFont()).elidedText(m_layoutName, Qt::ElideMiddle, room);
}

// The width follows the shortened name but never drops below the map's, also for a notice. A name
// 200 px wide gives 200 + 56 = 256, if the maximum allows it. The height is 44 plus the line of
// text, and 74 more for the map and its gap.
QSize LayoutHUDView::sizeHint() const
{
    const QFontMetrics metrics(nameFont());
    const int nameWidth = metrics.horizontalAdvance(shownName());
    const int width = std::max(int(mapSize.width()), nameWidth) + 2 * horizontalPadding;
    const int map = m_notice ? 0 : int(mapSize.height()) + spacing;
    const int height = 2 * verticalPadding + map + metrics.height();
    return QSize(std::min(width, m_maximumWidth), height);
}

void LayoutHUDView::changeEvent(QEvent *event)
{
    // Colours are taken from the palette while painting, so a repaint is enough to adopt a new
    // one.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

void LayoutHUDView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const QRectF card = rect();
    const DS::Shape cardShape = DS::Shape::rounded(cardRadius);

    if (m_translucent) {
        painter.fillPath(cardShape.path(card), DS::withOpacity(DS::regularMaterial(pal), materialOpacity));
        DS::strokeBorder(painter, card, cardShape, 1.0, QColor(255, 255, 255, int(255 * 0.08)));
    } else {
        // Cut to shape pixel by pixel: small corners inside an edge line, no steps to see.
        PixelShape::paint(painter, rect(), DS::regularMaterial(pal));
    }

    // The map shares the zones' top-left orientation, so a zone scales straight into it.
    const QRectF map(QPointF((card.width() - mapSize.width()) / 2, verticalPadding), mapSize);
    const DS::Shape zoneShape = DS::Shape::rounded(zoneRadius);
    for (const Zone &zone : m_zones) {
        // Zone rectangles are fractions of the map. On a card 152 wide the map starts at x 28, so
        // a zone with x 0.5 and width 0.5 covers 76 to 124 and is drawn from 77 to 123.
        const QRectF scaled(map.x() + zone.rect.x() * map.width(), map.y() + zone.rect.y() * map.height(),
            zone.rect.width() * map.width(), zone.rect.height() * map.height());
        // The minimum keeps a very narrow zone visible, where the inset would leave a zero or
        // negative size.
        QRectF drawn(0, 0, std::max(zoneMinimum, scaled.width() - zoneInset),
            std::max(zoneMinimum, scaled.height() - zoneInset));
        drawn.moveCenter(scaled.center());
        painter.fillPath(zoneShape.path(drawn), DS::withOpacity(m_accent, 0.55));
        DS::strokeBorder(painter, drawn, zoneShape, 1.0, DS::withOpacity(m_accent, 0.85));
    }

    painter.setFont(nameFont());
    painter.setPen(DS::primary(pal));
    // With a map the name starts at 22 + 60 + 14 = 96, which leaves the bottom padding that
    // sizeHint() counted.
    const QRectF nameRect(horizontalPadding, m_notice ? verticalPadding : map.bottom() + spacing,
        card.width() - 2 * horizontalPadding, QFontMetrics(nameFont()).height());
    painter.drawText(nameRect, Qt::AlignCenter | Qt::TextSingleLine, shownName());
}
