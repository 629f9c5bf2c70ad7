#pragma once

#include <QList>

class QWidget;

// Rows that show the first of their arrangements that fits the width they are given measure a
// candidate row with this: the preferred widths of its items, the spacing between them and the
// flexible gaps at their least.
namespace FirstThatFits {

int rowWidth(const QList<QWidget *> &items, int spacing, int flexibleGaps = 0, int gapWidth = 8);

} // namespace FirstThatFits
