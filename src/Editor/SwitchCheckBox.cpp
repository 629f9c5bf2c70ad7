/*
 * Replaces a check box's drawing with a track, a sliding knob and a label, and keeps the base
 * class's checked state and toggling. The size hint and the painting add up the same constants, so
 * a change to one must be made in the other or the text is cut off.
 */
#include "Editor/SwitchCheckBox.h"

#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int trackWidth = 26;
constexpr int trackHeight = 15;
constexpr int ringMargin = 2;
constexpr int spacing = 6;
} // namespace

SwitchCheckBox::SwitchCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
    setFont(DS::systemFont(12, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchCheckBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The fixed parts come to 38 px beside the text; the height is at least 19, the track with
    // room for the focus ring above and below.
    return QSize(ringMargin + trackWidth + ringMargin + spacing + metrics.horizontalAdvance(text()) + ringMargin,
        std::max(trackHeight + 2 * ringMargin, metrics.height()));
}

bool SwitchCheckBox::hitButton(const QPoint &pos) const
{
    // The whole widget takes the click, because the base class goes by the style's own check box
    // layout, which this drawing does not follow.
    return rect().contains(pos);
}

void SwitchCheckBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const QRectF track(ringMargin, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    QColor fill = isChecked() ? DS::accent(pal) : DS::primary(pal, DS::isDark(pal) ? 0.22 : 0.16);
    if (!isEnabled())
        fill = DS::withOpacity(fill, 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(DS::Shape::capsule().path(track));
    // Shown by its edge while off, as every switch is.
    if (!isChecked())
        DS::crispEdge(p, track, DS::Shape::capsule(), isEnabled() ? DS::controlEdge(pal) : DS::withOpacity(DS::controlEdge(pal), 0.5));
    const qreal knob = trackHeight - 4;
    // The 11 px knob keeps 2 px from the track's edge: its left side is at 4 when off and at 28 -
    // 2 - 11 = 15 when on.
    const qreal knobX = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(knobX, track.top() + 2, knob, knob));
    DSFocusRing::paint(p, track, DS::Shape::capsule(), *this);

    const QRectF label(
        track.right() + ringMargin + spacing, 0, width() - track.right() - ringMargin - spacing, height());
    p.setPen(DS::primary(pal));
    p.setFont(font());
    p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}
