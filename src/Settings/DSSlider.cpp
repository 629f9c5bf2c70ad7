/*
 * Maps a range of real numbers onto the toolkit's integer slider, which holds the position as a
 * step from 0 to 1000. Mouse input becomes a step through stepAt and painting turns the step back
 * into a place; both use grooveRect, so the knob lands under the pointer. Changes of step go out
 * as real numbers, except while setRealValue runs.
 */
#include "Settings/DSSlider.h"

#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr int steps = 1000;
constexpr qreal knobSide = 18;
} // namespace

DSSlider::DSSlider(double minimum, double maximum, QWidget *parent)
    : QAbstractSlider(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    setOrientation(Qt::Horizontal);
    setRange(0, steps);
    setSingleStep(10);
    setPageStep(100);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // valueChanged fires inside setValue, so the flag setRealValue holds around that call is still
    // up here and keeps the change silent.
    connect(this, &QAbstractSlider::valueChanged, this, [this] {
        if (!m_settingFromCode)
            Q_EMIT realValueChanged(realValue());
    });
}

double DSSlider::realValue() const
{
    return m_minimum + (m_maximum - m_minimum) * value() / double(steps);
}

void DSSlider::setRealValue(double value)
{
    int step = 0;
    // Not a number fails every comparison below, so it is caught first, together with an empty
    // range, which would divide by zero.
    if (std::isnan(value) || m_maximum <= m_minimum)
        step = 0;
    else if (value >= m_maximum)
        step = steps;
    else if (value > m_minimum)
        step = int(std::lround((value - m_minimum) / (m_maximum - m_minimum) * steps));
    m_settingFromCode = true;
    setValue(step);
    m_settingFromCode = false;
}

QSize DSSlider::sizeHint() const
{
    return QSize(200, 24);
}

QSize DSSlider::minimumSizeHint() const
{
    return QSize(60, 24);
}

QRectF DSSlider::grooveRect() const
{
    // Half a knob plus 2 px, 11 in all, stays free at both ends so the knob fits; the least width
    // of 1 keeps stepAt's division valid.
    const qreal half = knobSide / 2 + 2;
    return QRectF(half, height() / 2.0 - 2, qMax<qreal>(1, width() - 2 * half), 4);
}

int DSSlider::stepAt(qreal x) const
{
    const QRectF groove = grooveRect();
    // In a widget 222 px wide the groove runs from 11 to 211, so x = 61 gives 0.25 and step 250.
    const qreal fraction = qBound<qreal>(0, (x - groove.left()) / groove.width(), 1);
    return int(std::lround(fraction * steps));
}

void DSSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setSliderDown(true);
    setSliderPosition(stepAt(event->position().x()));
    event->accept();
}

void DSSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    setSliderPosition(stepAt(event->position().x()));
}

void DSSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    // Set before letting go: with tracking off, setSliderDown(false) is what commits the position.
    setSliderPosition(stepAt(event->position().x()));
    setSliderDown(false);
}

void DSSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &p = palette();
    const QRectF groove = grooveRect();
    const qreal fraction = sliderPosition() / double(steps);
    const qreal x = groove.left() + groove.width() * fraction;

    painter.fillPath(DS::Shape::capsule().path(groove), DS::primary(p, 0.14));
    QColor fill = DS::accent(p);
    if (!isEnabled())
        fill = DS::tertiary(p);
    painter.fillPath(
        DS::Shape::capsule().path(QRectF(groove.left(), groove.top(), x - groove.left(), groove.height())), fill);

    const QRectF knob(x - knobSide / 2, height() / 2.0 - knobSide / 2, knobSide, knobSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, DS::isDark(p) ? 90 : 45));
    painter.drawEllipse(knob.translated(0, 0.75).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(235, 235, 235));
    painter.drawEllipse(knob);
    DSFocusRing::paint(painter, knob, DS::Shape::capsule(), *this);
}
