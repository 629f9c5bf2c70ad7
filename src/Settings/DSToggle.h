#pragma once

#include <QAbstractButton>
#include <QPointer>

class QVariantAnimation;

// An on/off switch: a 34 × 20 capsule track, accent when on, with a sliding white knob. The focus
// ring is drawn in a 2 px margin around the track.
class DSToggle : public QAbstractButton
{
    Q_OBJECT
public:
    explicit DSToggle(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Where the knob is drawn, 0 (off) … 1 (on).
    qreal knobPosition() const { return m_knob; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void moveKnob();

    qreal m_knob = 0;
    QPointer<QVariantAnimation> m_animation;
};
