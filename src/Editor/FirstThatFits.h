#pragma once

#include <QList>

class QWidget;

// Rows that show the first of their arrangements that fits the width they are given measure a
// candidate row with this: the preferred widths of its items, the spacing between them and the
// flexible gaps at their least.
namespace FirstThatFits {

// Items hidden on purpose take no room, unless they are `counted`: a row measured for a state it
// is not in yet shows them then.
enum class Hidden { skipped, counted };

int rowWidth(const QList<QWidget *> &items, int spacing, int flexibleGaps = 0, int gapWidth = 8,
    Hidden hidden = Hidden::skipped);

} // namespace FirstThatFits
