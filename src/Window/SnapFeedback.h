#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QRectF>

// Where the placements that want the snap animation report the windows they move: each window's
// old frame and the frame it was sent to (window space). Whoever plays the animation listens;
// with nobody listening nothing animates.
class SnapFeedback final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void report(const QRectF &from, const QRectF &to) { Q_EMIT snapAnimated(from, to); }
    // Whether anyone listens: when nobody does, a mover need not read the window's old frame.
    bool isHeard() const { return isSignalConnected(QMetaMethod::fromSignal(&SnapFeedback::snapAnimated)); }

Q_SIGNALS:
    void snapAnimated(const QRectF &from, const QRectF &to);
};
