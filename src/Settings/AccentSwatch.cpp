/*
 * Draws a round colour button and animates its size. Hover and selection changes both go through
 * animateScale(), which moves m_scale towards its target and repaints at each step; paintEvent()
 * only reads the state.
 */
#include "Settings/AccentSwatch.h"

#include "Localization/PlainText.h"
#include "Settings/DSAnimation.h"
#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"

#include <QPainter>
#include <QRadialGradient>
#include <QVariantAnimation>

AccentSwatch::AccentSwatch(const QColor &color, const QString &name, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setCheckable(true);
    setFixedSize(36, 36);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name);
    setToolTip(PlainText::toolTip(name));
}

void AccentSwatch::setSelected(bool selected)
{
    // setChecked() does not go through nextCheckState(), so this works although clicks leave the
    // state alone.
    setChecked(selected);
    animateScale();
}

void AccentSwatch::nextCheckState()
{
    // The stored accent decides the selection, not the click.
}

void AccentSwatch::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    animateScale();
}

void AccentSwatch::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    animateScale();
}

void AccentSwatch::animateScale()
{
    // Selecting a swatch under the pointer shrinks it back to 1.0, as the ring and glow take over.
    const qreal target = m_hovering && !isChecked() ? 1.08 : 1.0;
    // Stopped before the comparison, or a running animation could carry the scale away from a
    // target it is just passing.
    if (m_animation)
        m_animation->stop();
    if (qFuzzyCompare(m_scale, target))
        return;
    // Starts from the current scale, so a reversal halfway does not jump.
    m_animation = DSAnimation::run(this, m_scale, target, 250, DSAnimation::spring(), [this](double value) {
        m_scale = value;
        update();
    });
}

void AccentSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();

    if (isChecked()) {
        // The glow: the colour at 45 % fading out around the dot.
        QRadialGradient glow(centre, 18);
        // 0.6 of 18 is 10.8 px, inside the 13 px dot, so the glow is already fading where it
        // emerges, at about 31 %.
        glow.setColorAt(0.6, DS::withOpacity(m_color, 0.45));
        glow.setColorAt(1.0, DS::withOpacity(m_color, 0.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, 18, 18);
    }

    // At scale 1.08 the radius is 14.04 px, which still fits the 36 px button.
    const qreal radius = 13 * m_scale;
    const QRectF dot(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(dot);
    DS::strokeBorder(painter, dot, DS::Shape::capsule(), 0.5, QColor(0, 0, 0, qRound(255 * 0.2)));

    if (isChecked())
        DS::strokeBorder(painter, QRectF(1, 1, 34, 34), DS::Shape::capsule(), 2.0, DS::primary(palette(), 0.85));
    DSFocusRing::paint(painter, dot, DS::Shape::capsule(), *this);
}
