#pragma once

#include <QWidget>

// A 1 px rule in primary 7 %, as wide as it is given.
class DSHairline : public QWidget
{
    Q_OBJECT
public:
    explicit DSHairline(QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(1, 1); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
