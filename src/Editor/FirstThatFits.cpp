#include "Editor/FirstThatFits.h"

#include <QWidget>

namespace FirstThatFits {

int rowWidth(const QList<QWidget *> &items, int spacing, int flexibleGaps, int gapWidth, Hidden hidden)
{
    int width = 0;
    int count = 0;
    for (QWidget *item : items) {
        // Hidden on purpose (not merely not shown yet): takes no room.
        if (hidden == Hidden::skipped && item->testAttribute(Qt::WA_WState_ExplicitShowHide) && item->isHidden())
            continue;
        width += qMax(item->sizeHint().width(), item->minimumWidth());
        ++count;
    }
    // A flexible gap takes its least width; a box layout puts no spacing around it.
    width += flexibleGaps * gapWidth;
    return width + qMax(0, count - 1) * spacing;
}

} // namespace FirstThatFits
