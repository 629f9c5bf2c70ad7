#pragma once

#include "Models/Zone.h"

#include <QAbstractButton>
#include <QList>

// A starter in the empty state's grid: its shape in colour above its name. The zones are only a
// picture; what a press creates is read afresh by the grid.
class QuickStartTile : public QAbstractButton
{
    Q_OBJECT
public:
    QuickStartTile(const QString &name, QList<Zone> zones, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Zone> m_zones;
};
