#pragma once

#include <QEasingCurve>

#include <functional>

class QObject;
class QVariantAnimation;

// The one way the design-system controls animate: a value from `from` to `to`, handed to `step`
// on every frame. Tests switch animations off so every change lands at once.
namespace DSAnimation {

void setEnabled(bool enabled);
bool enabled();

// The spring the controls use for their knobs and selections.
QEasingCurve spring();

// Starts an animation owned by `owner` and deleted when it ends. With animations off, `step`
// gets `to` at once and no animation is made (the answer is then null).
QVariantAnimation *run(QObject *owner, double from, double to, int milliseconds, const QEasingCurve &curve,
    std::function<void(double)> step);

} // namespace DSAnimation
