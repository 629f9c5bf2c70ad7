/*
 * Runs short value animations behind one process-wide switch, which is read only when an animation
 * starts, so switching off leaves running ones alone.
 */
#include "Settings/DSAnimation.h"

#include <QVariantAnimation>

namespace DSAnimation {

namespace {
bool s_enabled = true;
}

void setEnabled(bool enabled)
{
    s_enabled = enabled;
}

bool enabled()
{
    return s_enabled;
}

QEasingCurve spring()
{
    return QEasingCurve(QEasingCurve::OutCubic);
}

QVariantAnimation *run(QObject *owner, double from, double to, int milliseconds, const QEasingCurve &curve,
    std::function<void(double)> step)
{
    // Here step runs before run() returns, so whatever it uses must be ready before the call.
    if (!s_enabled || milliseconds <= 0) {
        step(to);
        return nullptr;
    }
    // As the owner's child the animation dies with it, and step is called no more.
    auto *animation = new QVariantAnimation(owner);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(milliseconds);
    animation->setEasingCurve(curve);
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
        [step](const QVariant &value) { step(value.toDouble()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

} // namespace DSAnimation
