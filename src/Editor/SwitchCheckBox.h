#pragma once

#include <QCheckBox>

// A check box drawn as a small on/off switch followed by its text. It stays a check box for
// keyboard and assistive technology (Space toggles it; it reads as a check box with its text).
class SwitchCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit SwitchCheckBox(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};
