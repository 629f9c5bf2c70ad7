#pragma once

#include "Models/Zone.h"

#include <QList>
#include <QString>

// Ready-made zone lists for new layouts. Every call builds zones with fresh identifiers. Zone
// names are fixed English texts; only the names of the starter templates are localised.
namespace LayoutTemplates {

struct Starter
{
    QString name; // localised
    QList<Zone> zones;
};

// "Left" and "Right" halves.
QList<Zone> halves();
// "Main" of width `main` at the left, "Sidebar" filling the rest.
QList<Zone> mainWithSidebar(double main);
// "Col 1" ... "Col n", equal widths; an empty list for n <= 0.
QList<Zone> columns(qint64 count);
// "Row 1" ... "Row n", equal heights; an empty list for n <= 0.
QList<Zone> rows(qint64 count);
// "Left", "Center" of width `center`, "Right", the sides sharing the rest equally.
QList<Zone> centeredColumns(double center);
// "Main" (0.65 wide) with "Top Right" and "Bottom Right" stacked beside it.
QList<Zone> priorityGrid();

// The eleven named starters of the editor's templates bar, names looked up anew on every call.
QList<Starter> starters();

} // namespace LayoutTemplates
