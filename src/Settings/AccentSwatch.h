#pragma once

#include <QAbstractButton>
#include <QPointer>

class QVariantAnimation;

// One accent colour to choose: a 26 px dot in a 36 × 36 button. The selected swatch glows in its
// colour and wears a ring; an unselected one grows a little under the pointer. Which swatch is
// selected follows the stored accent, so a click only reports itself.
class AccentSwatch : public QAbstractButton
{
    Q_OBJECT
public:
    AccentSwatch(const QColor &color, const QString &name, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);
    qreal scale() const { return m_scale; }

    QSize sizeHint() const override { return QSize(36, 36); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void nextCheckState() override;

private:
    void animateScale();

    QColor m_color;
    bool m_hovering = false;
    qreal m_scale = 1.0;
    QPointer<QVariantAnimation> m_animation;
};
