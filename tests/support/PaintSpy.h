#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>

#include <algorithm>

// Collects the regions a widget repaints, once installed as its event filter.
class PaintSpy final : public QObject
{
public:
    QList<QRegion> regions;

    // The repaints that touched `area`.
    qsizetype countTouching(const QRect &area) const
    {
        return std::count_if(regions.cbegin(), regions.cend(), [&](const QRegion &r) { return r.intersects(area); });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions << static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};
