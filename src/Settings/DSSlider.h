#pragma once

#include <QAbstractSlider>

// A horizontal slider over a range of real numbers, moved in 1000 steps. A value set from code
// that is out of range or not a number is shown clamped; the slider never writes it back.
class DSSlider : public QAbstractSlider
{
    Q_OBJECT
public:
    DSSlider(double minimum, double maximum, QWidget *parent = nullptr);

    double minimumValue() const { return m_minimum; }
    double maximumValue() const { return m_maximum; }
    // The value the knob shows.
    double realValue() const;
    // Shows `value` without reporting it.
    void setRealValue(double value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user moved the knob (mouse or keyboard).
    void realValueChanged(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF grooveRect() const;
    int stepAt(qreal x) const;

    double m_minimum;
    double m_maximum;
    bool m_settingFromCode = false;
};
