#include "Overlay/LayoutHUDPanel.h"

#include "Overlay/LayoutHUDView.h"
#include "Settings/DesignSystem.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr qreal cardRadius = 22;
constexpr qreal shadowRadius = 18;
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
    const int y = displayFrame.y() + std::max(0, displayFrame.height() - card.height()) / 3;
    setGeometry(QRect(QPoint(x, y), card).adjusted(-shadowMargin, -shadowMargin, shadowMargin, shadowMargin));
    m_card->setGeometry(QRect(QPoint(shadowMargin, shadowMargin), card));
    updateShape();
}

QRegion LayoutHUDPanel::opaqueShape() const
{
    const QPainterPath card = DS::Shape::rounded(cardRadius).path(QRectF(m_card->geometry()));
    return QRegion(card.toFillPolygon().toPolygon());
}

void LayoutHUDPanel::paintEvent(QPaintEvent *)
{
    if (!isTranslucent())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // A soft shadow below the card, in rings that thin out towards its edge; the card paints
    // over the middle.
    const QRectF card(m_card->geometry());
    QPainterPath outside;
    outside.addRect(rect());
    painter.setClipPath(outside - DS::Shape::rounded(cardRadius).path(card));
    painter.setPen(Qt::NoPen);
    constexpr int rings = 6;
    for (int i = rings; i >= 1; --i) {
        const qreal spread = shadowRadius * i / rings;
        const QRectF r = card.translated(0, shadowDrop).adjusted(-spread, -spread, spread, spread);
        painter.setBrush(QColor(0, 0, 0, int(255 * shadowOpacity / rings)));
        painter.drawPath(DS::Shape::rounded(cardRadius + spread).path(r));
    }
}
