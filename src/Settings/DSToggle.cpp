#include "Settings/DSToggle.h"

#include "Settings/DSAnimation.h"
#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int trackWidth = 34;
constexpr int trackHeight = 20;
constexpr int ringMargin = 2;
} // namespace

DSToggle::DSToggle(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Painted again as the pointer comes and goes.
    setAttribute(Qt::WA_Hover);
}

QSize DSToggle::sizeHint() const
{
    return QSize(trackWidth + 2 * ringMargin, trackHeight + 2 * ringMargin);
}

bool DSToggle::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void DSToggle::checkStateSet()
{
    // Set from code: no animation, so the control shows the value at once.
    if (m_animation)
        m_animation->stop();
    m_knob = isChecked() ? 1.0 : 0.0;
    update();
}

void DSToggle::nextCheckState()
{
    // The user's click: slide from where the knob was.
    const qreal from = m_knob;
    QAbstractButton::nextCheckState();
    m_knob = from;
    moveKnob();
}

void DSToggle::moveKnob()
{
    if (m_animation)
        m_animation->stop();
    const qreal target = isChecked() ? 1.0 : 0.0;
    m_animation = DSAnimation::run(this, m_knob, target, 220, DSAnimation::spring(), [this](double value) {
        m_knob = value;
        update();
    });
}

void DSToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track((width() - trackWidth) / 2.0, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    const QPalette &p = palette();

    QColor off = DS::primary(p, DS::isDark(p) ? 0.22 : 0.16);
    QColor on = DS::accent(p);
    if (!isEnabled()) {
        off = DS::withOpacity(off, 0.5);
        on = DS::withOpacity(on, 0.45);
    }
    QColor fill;
    fill.setRgbF(float(off.redF() + (on.redF() - off.redF()) * m_knob),
        float(off.greenF() + (on.greenF() - off.greenF()) * m_knob),
        float(off.blueF() + (on.blueF() - off.blueF()) * m_knob),
        float(off.alphaF() + (on.alphaF() - off.alphaF()) * m_knob));
    if (underMouse() && isEnabled()) {
        // A switch may stand on a card or on the page: its track steps from how it shows on the
        // ground that leaves it nearest the hover's direction, so the step is clear on either.
        const QColor onCard = DS::over(fill, DS::controlBackground(p));
        const QColor onPage = DS::over(fill, DS::windowBackground(p));
        const QColor toward = DS::primary(p);
        fill = DS::hoverFill(DS::contrast(onCard, toward) <= DS::contrast(onPage, toward) ? onCard : onPage, p);
    }
    painter.fillPath(DS::Shape::capsule().path(track), fill);
    // The track's faint fill alone leaves a switch that is off hard to find: the control edge shows
    // it, and gives way to the accent as the switch turns on.
    QColor edge = DS::mix(DS::controlEdge(p), DS::accent(p), m_knob);
    if (!isEnabled())
        edge = DS::withOpacity(edge, 0.5);
    DS::crispEdge(painter, track, DS::Shape::capsule(), edge);

    const qreal knobSide = trackHeight - 4;
    const qreal travel = trackWidth - 4 - knobSide;
    const QRectF knob(track.left() + 2 + travel * m_knob, track.top() + 2, knobSide, knobSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knob.translated(0, 0.75));
    painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(245, 245, 245));
    painter.drawEllipse(knob);

    DSFocusRing::paint(painter, track, DS::Shape::capsule(), *this);
}
