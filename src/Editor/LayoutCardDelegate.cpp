/*
 * Paints each row of the layout list as a card with its name, zone count, display badges and zone
 * preview, and shows tooltips for the badges. Painting and tooltips take their rectangles from the
 * same static helpers, which work from the item rectangle alone, so a tooltip answers exactly
 * where its badge was drawn. The row height is summed from the same fonts and constants, and a
 * change to one must be carried through to the others. The model must be a LayoutListModel itself:
 * behind a proxy model the cards would stay blank.
 */
#include "Editor/LayoutCardDelegate.h"

#include "Editor/LayoutListModel.h"
#include "Editor/ZoneShapePreview.h"
#include "Localization/L10n.h"
#include "Localization/PlainText.h"
#include "Settings/DesignSystem.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHash>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QToolTip>

namespace {

// Measured from the font that paint() uses, so the row height follows the text that is drawn.
int nameHeight()
{
    return QFontMetrics(DS::headline()).height();
}

int countHeight()
{
    return QFontMetrics(DS::caption()).height();
}

int topRowHeight()
{
    // The badge side is the lower limit even for a layout with no bound display, so all cards are
    // equally high and do not jump when a display is bound.
    return std::max(nameHeight() + 2 + countHeight(), LayoutCardDelegate::badgeSide);
}

int cardHeight()
{
    using D = LayoutCardDelegate;
    // previewRect() measures from the card's bottom, so the 8 here is what separates the preview
    // from the text.
    return D::contentInset + topRowHeight() + 8 + D::previewHeight + D::contentInset;
}

// The bound display's number: small print, no smaller than any text.
QFont badgeFont()
{
    return DS::systemFont(DS::smallPrintPixels, QFont::Bold);
}

// The card's fill and border, kept as an image by size, state and colours: the card of the layout
// being edited repaints at every step of a zone drag, and stroking a large rounded outline costs
// more than the rest of the card together.
const QImage &chrome(const QSizeF &size, qreal ratio, bool selected, bool hovered, const QPalette &pal)
{
    static QHash<QString, QImage> cache;
    // At least one pixel each way, as a painter cannot open on an empty image.
    const QSize pixels(std::max(1, qRound(size.width() * ratio)), std::max(1, qRound(size.height() * ratio)));
    // The ratio is part of the key because the same pixel size at another ratio covers a different
    // area: 400 pixels are 400 units wide at 1 but 200 at 2.
    const QString key = QStringLiteral("%1x%2@%3/%4/%5/%6/%7")
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(ratio)
                            .arg(int(selected))
                            .arg(int(hovered))
                            .arg(DS::primary(pal).rgba())
                            .arg(DS::accent(pal).rgba());
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    // Checked before inserting, so the cache can reach 65 images and the next miss empties it.
    // Emptying it invalidates references returned earlier, so callers should draw the image at
    // once and not keep the reference.
    if (cache.size() > 64)
        cache.clear();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Worked back from the rounded pixels so that the outline meets the image's edge: 215 at a
    // ratio of 1.5 is 323 pixels, which gives a card 215.33 wide.
    const QRectF card(QPointF(0, 0), QSizeF(pixels) / ratio);
    const DS::Shape shape = DS::Shape::rounded(12);
    // Under the pointer a card's fill deepens a little and its edge clearly: the edge is what
    // reads on a surface this large.
    if (selected) {
        p.fillPath(shape.path(card), DS::accent(pal, hovered ? 0.16 : 0.10));
        DS::strokeBorder(p, card, shape, hovered ? 2 : 1.5, DS::accent(pal));
    } else {
        // The fill stays a wash, so the sidebar's tint shows through.
        p.fillPath(shape.path(card), DS::primary(pal, hovered ? 0.06 : 0.03));
        const QColor edge = DS::over(DS::primary(pal, 0.13), DS::windowBackground(pal));
        if (hovered)
            DS::strokeBorder(p, card, shape, 1.5, DS::stepped(edge, DS::primary(pal), DS::pressStep));
        else
            DS::strokeBorder(p, card, shape, 1, DS::primary(pal, 0.10));
    }
    // The painter has to let go of the image before it is moved into the cache.
    p.end();
    return *cache.insert(key, std::move(image));
}

} // namespace

LayoutCardDelegate::LayoutCardDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

QSize LayoutCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Falls back to 240 while the view has not given the item a width. The added gap is what
    // cardRect() takes off again.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 240, cardHeight() + cardGap);
}

QRectF LayoutCardDelegate::cardRect(const QRect &itemRect)
{
    // Each row gives up half the gap above and half below, so neighbouring cards end up one full
    // gap apart.
    return QRectF(itemRect).adjusted(listInset, cardGap / 2.0, -listInset, -cardGap / 2.0);
}

QRectF LayoutCardDelegate::previewRect(const QRect &itemRect)
{
    const QRectF content = cardRect(itemRect).adjusted(contentInset, contentInset, -contentInset, -contentInset);
    // Placed from the bottom up, so the preview does not depend on the text heights above it.
    return QRectF(content.left(), content.bottom() - previewHeight, content.width(), previewHeight);
}

QRectF LayoutCardDelegate::badgeRect(const QRect &itemRect, int i, int count)
{
    const QRectF content = cardRect(itemRect).adjusted(contentInset, contentInset, -contentInset, -contentInset);
    // Right-aligned: n badges have n - 1 gaps between them. With three, the first starts three
    // sides and two gaps before the right edge, and the last ends exactly on it.
    const qreal left = content.right() - (count * badgeSide + (count - 1) * badgeGap);
    return QRectF(left + i * (badgeSide + badgeGap), content.top(), badgeSide, badgeSide);
}

void LayoutCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const LayoutListModel *>(index.model());
    // Leaves before save(), so the painter's state stack stays balanced.
    if (!model)
        return;
    const QPalette &pal = option.palette;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QRectF card = cardRect(option.rect);
    const DS::Shape shape = DS::Shape::rounded(12);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // A disabled item can still lie under the pointer, but it must not light up.
    const bool hovered
        = option.state.testFlag(QStyle::State_MouseOver) && option.state.testFlag(QStyle::State_Enabled);
    // Comes first because it fills the card; the ring, text, badges and preview go on top.
    DS::drawKeptImage(*painter, card.topLeft(), chrome(card.size(), ratio, selected, hovered, pal));
    // The ring appears only when the keyboard moved the focus, not after a click.
    if (option.state.testFlag(QStyle::State_HasFocus) && option.state.testFlag(QStyle::State_KeyboardFocusChange))
        DS::paintFocusRing(*painter, card, shape, pal);

    const Layout &layout = model->layoutAt(index.row());
    const QList<int> bound = model->boundDisplays(index.row());
    const QRectF content = card.adjusted(contentInset, contentInset, -contentInset, -contentInset);
    const int count = int(bound.size());
    // The 4 keeps the text off the first badge. Without badges the width is set to 0, as the
    // formula would count minus one gap.
    const qreal badgesWidth = count > 0 ? count * badgeSide + (count - 1) * badgeGap + 4 : 0;
    // Many badges on a narrow card could make this negative, so it stops at zero and the text
    // gives way to the badges.
    const qreal textWidth = std::max<qreal>(0, content.width() - badgesWidth);

    painter->setFont(DS::headline());
    painter->setPen(DS::primary(pal));
    // The cast drops the fraction, so the shortened name never exceeds its rectangle: 120.7 is
    // elided to 120.
    const QString name = QFontMetrics(DS::headline()).elidedText(layout.name, Qt::ElideRight, int(textWidth));
    painter->drawText(QRectF(content.left(), content.top(), textWidth, nameHeight()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    painter->setFont(DS::caption());
    painter->setPen(DS::secondary(pal, DS::caption()));
    // The 2 px between the lines is the same 2 that topRowHeight() counts.
    painter->drawText(QRectF(content.left(), content.top() + nameHeight() + 2, textWidth, countHeight()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        L10n::plural("%n zone", "%n zones", layout.zones.size()));

    painter->setFont(badgeFont());
    for (int i = 0; i < count; ++i) {
        const QRectF badge = badgeRect(option.rect, i, count);
        painter->setPen(Qt::NoPen);
        painter->setBrush(DS::accentFill(pal));
        painter->drawEllipse(badge);
        painter->setPen(Qt::white);
        // Display indices start at zero; the badge and its tooltip both add one, so they name the
        // same number.
        painter->drawText(badge, Qt::AlignCenter, QString::number(bound[i] + 1));
    }

    ZoneShapePreview::paint(*painter, previewRect(option.rect), layout.zones, false, pal);
    painter->restore();
}

bool LayoutCardDelegate::helpEvent(
    QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const auto *model = qobject_cast<const LayoutListModel *>(index.model());
    if (event->type() == QEvent::ToolTip && model) {
        const QList<int> bound = model->boundDisplays(index.row());
        for (int i = 0; i < bound.size(); ++i) {
            // Needs the same index and count as paint(), because the count decides where the row
            // of badges starts.
            if (badgeRect(option.rect, i, int(bound.size())).contains(event->pos())) {
                // Given the badge's rectangle, Qt takes the tip away once the pointer leaves it.
                QToolTip::showText(event->globalPos(),
                    PlainText::toolTip(L10n::text("Bound to display %1").arg(bound[i] + 1)), view,
                    badgeRect(option.rect, i, int(bound.size())).toRect());
                return true;
            }
        }
        // Away from the badges a card has no tip. Returning true keeps the base class from showing
        // a tooltip of its own.
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
