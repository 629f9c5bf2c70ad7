/*
 * Keeps itself one pixel high and takes its colour from the palette at each paint, so no colour is
 * stored.
 */
#include "Settings/DSHairline.h"

#include "Settings/DesignSystem.h"

#include <QPainter>

DSHairline::DSHairline(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DSHairline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), DS::primary(palette(), 0.07));
}
