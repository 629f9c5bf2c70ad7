/*
 * Fits the panel around its card and paints the shadow that surrounds the card. place() has to run
 * after the card's content is set, because it asks the card for its size and derives the panel's
 * geometry from that. The card is a child widget that draws itself; this code paints only around
 * it, and only while the panel is translucent.
 */
#include "Overlay/LayoutHUDPanel.h"

#include "Overlay/LayoutHUDView.h"
#include "Overlay/PixelShape.h"
#include "Settings/DSShadow.h"
#include "Settings/DesignSystem.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr qreal cardRadius = 22;
// How far the blur spreads the shadow's edge.
constexpr qreal shadowBlur = 18;
// Blur and drop add up to 24, which is shadowMargin: raising either alone would cut the shadow off
// at the panel's lower edge.
constexpr qreal shadowDrop = 6;
constexpr qreal shadowOpacity = 0.25;

} // namespace

LayoutHUDPanel::LayoutHUDPanel(FloatingPanels &panels, Scheduler &scheduler, QWidget *parent)
    : FloatingPanel(panels, scheduler,
        FloatingPanels::Options{FloatingPanels::Level::Overlay, true, QStringLiteral("Layout HUD")}, parent)
    , m_card(new LayoutHUDView(this))
{
    m_card->setTranslucent(isTranslucent());
    connect(this, &FloatingPanel::translucencyChanged, m_card, &LayoutHUDView::setTranslucent);
}

void LayoutHUDPanel::place(const QRect &displayFrame)
{
    m_card->setMaximumCardWidth(displayFrame.width() - 2 * shadowMargin);
    const QSize card = m_card->sizeHint();
    const int x = displayFrame.x() + (displayFrame.width() - card.width()) / 2;
    // A 200 × 120 card on a 1920 × 1080 display at the origin lands at x 860, y (1080 - 120) / 3 =
    // 320. A card taller than the display starts at its top.
    const int y = displayFrame.y() + std::max(0, displayFrame.height() - card.height()) / 3;
    const QRect cardFrame(QPoint(x, y), card);
    setPanelGeometry(cardFrame.adjusted(-shadowMargin, -shadowMargin, shadowMargin, shadowMargin));
    m_card->setGeometry(cardFrame.translated(-geometry().topLeft()));
    // opaqueShape() reads the card's geometry, so this comes after the card has moved.
    updateShape();
}

QRegion LayoutHUDPanel::opaqueShape() const
{
    return PixelShape::rounded(m_card->geometry());
}

void LayoutHUDPanel::paintEvent(QPaintEvent *)
{
    if (!isTranslucent())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Source mode replaces the old pixels; blending a transparent fill over them would change
    // nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // A soft shadow below the card, drawn once for each size of the card; the card paints over
    // the middle.
    const QRectF card(m_card->geometry());
    const QSize key = m_card->size();
    if (m_shadow.isNull() || m_shadowFor != key || m_shadow.size() != size()) {
        const QPainterPath shape = DS::Shape::rounded(cardRadius).path(card.translated(0, shadowDrop));
        m_shadow = DS::softShadow(size(), shape, QColor(0, 0, 0, qRound(255 * shadowOpacity)), shadowBlur);
        m_shadowFor = key;
    }
    QPainterPath outside;
    outside.addRect(rect());
    // The card's own fill lets a little through, so the shadow is clipped out from under it.
    painter.setClipPath(outside - DS::Shape::rounded(cardRadius).path(card));
    painter.drawImage(QPointF(0, 0), m_shadow);
}
