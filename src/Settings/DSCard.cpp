/*
 * Paints a rounded panel around a vertical layout and keeps the area around it clean as it
 * changes. The shadow is a graphics effect that draws outside the widget's bounds, so resizing,
 * moving and hiding each ask the parent to repaint the area the card had. A highlighted row is
 * only remembered by the setter; painting works out where it lies.
 */
#include "Settings/DSCard.h"

#include "Settings/DSCardShadow.h"
#include "Settings/DesignSystem.h"

#include <QMoveEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Has to cover the shadow set in the constructor: a blur of 14 and an offset of 4 reach 18 below
// the card. Raise it if those grow.
constexpr int shadowReach = 24;
constexpr qreal cornerRadius = 16;

} // namespace

DSCard::DSCard(qreal padding, QWidget *parent)
    : QFrame(parent)
    , m_padding(padding)
    , m_content(new QVBoxLayout(this))
{
    const int inset = qRound(padding);
    m_content->setContentsMargins(inset, inset, inset, inset);
    m_content->setSpacing(0);
    m_content->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Maximum keeps the card from being stretched taller than its content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    setGraphicsEffect(new DSCardShadow(cornerRadius, 14, QPointF(0, 4), QColor(0, 0, 0, qRound(255 * 0.05)), this));
}

namespace {

// The shadow reaches beyond the card; the toolkit repaints only the card's own old bounds when
// the card shrinks, moves or goes, and would leave the rest of its old outline and shadow behind.
void repaintAround(QWidget &card, const QRect &bounds)
{
    if (QWidget *parent = card.parentWidget())
        parent->update(bounds.adjusted(-shadowReach, -shadowReach, shadowReach, shadowReach));
}

} // namespace

void DSCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The position is the current one; only the size is old, as a move has its own event.
    repaintAround(*this, QRect(pos(), event->oldSize()));
}

void DSCard::moveEvent(QMoveEvent *event)
{
    QFrame::moveEvent(event);
    repaintAround(*this, QRect(event->oldPos(), size()));
}

void DSCard::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    repaintAround(*this, geometry());
}

void DSCard::setHighlightedRow(QWidget *row, qreal strength)
{
    m_highlighted = row;
    // Strength is clamped, so 1.5 counts as 1, and no row means 0.
    m_highlightStrength = row ? qBound<qreal>(0, strength, 1) : 0;
    update();
}

void DSCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const DS::Shape shape = DS::Shape::rounded(cornerRadius);
    painter.fillPath(shape.path(bounds), DS::controlBackground(palette()));
    DS::strokeBorder(painter, bounds, shape, 1.0, DS::primary(palette(), 0.07));

    // The row may have been deleted, which empties the QPointer, or moved out of the card; mapTo
    // needs the card to be its ancestor.
    if (m_highlighted && m_highlightStrength > 0 && isAncestorOf(m_highlighted)) {
        const QRect row(m_highlighted->mapTo(this, QPoint(0, 0)), m_highlighted->size());
        const QRectF area = QRectF(row).adjusted(-6, -3, 6, 3);
        painter.fillPath(DS::Shape::rounded(6).path(area), DS::accent(palette(), 0.18 * m_highlightStrength));
    }
}
