/*
 * Builds the zone lists offered as starting points for a layout, all in fractions of the frame.
 * Every builder goes through zone(), which gives each rectangle a new identifier, so two calls
 * never yield equal zones. starters() pairs the builders' results with localised names.
 */
#include "Models/LayoutTemplates.h"

#include "Localization/L10n.h"

#include <QUuid>

namespace LayoutTemplates {
namespace {

Zone zone(const QString &name, double x, double y, double width, double height)
{
    return Zone{QUuid::createUuid(), QRectF(x, y, width, height), name};
}

// Rows top to bottom, columns left to right, named "row,column" from 1. One third is the
// constant 1/3 for both positions' steps and sizes, so 3x2 and 3x3 share their columns.
QList<Zone> grid(int columnCount, int rowCount)
{
    // Fits counts of 2 and 3 only: any other count would still get steps of a third.
    const auto step = [](int count) { return count == 2 ? 0.5 : 1.0 / 3.0; };
    const auto position = [](int index, int count) {
        return count == 2 ? index * 0.5 : static_cast<double>(index) / static_cast<double>(count);
    };
    QList<Zone> zones;
    for (int r = 1; r <= rowCount; ++r) {
        for (int c = 1; c <= columnCount; ++c) {
            // In grid(3, 2), row 2 and column 3 give the zone "2,3" at x 2/3, y 0.5, one third
            // wide and half high.
            zones.append(zone(QStringLiteral("%1,%2").arg(r).arg(c), position(c - 1, columnCount),
                position(r - 1, rowCount), step(columnCount), step(rowCount)));
        }
    }
    return zones;
}

} // namespace

QList<Zone> halves()
{
    return {zone(QStringLiteral("Left"), 0, 0, 0.5, 1), zone(QStringLiteral("Right"), 0.5, 0, 0.5, 1)};
}

// The sidebar starts where the main zone ends: 0.7 leaves it 0.3. The share is not clamped, so
// callers keep it between 0 and 1.
QList<Zone> mainWithSidebar(double main)
{
    return {zone(QStringLiteral("Main"), 0, 0, main, 1), zone(QStringLiteral("Sidebar"), main, 0, 1.0 - main, 1)};
}

QList<Zone> columns(qint64 count)
{
    QList<Zone> zones;
    // A count of 0 makes n zero, but the loop that divides by it then never runs.
    const double n = static_cast<double>(count);
    for (qint64 i = 0; i < count; ++i)
        zones.append(zone(QStringLiteral("Col %1").arg(i + 1), static_cast<double>(i) / n, 0, 1.0 / n, 1));
    return zones;
}

QList<Zone> rows(qint64 count)
{
    QList<Zone> zones;
    const double n = static_cast<double>(count);
    for (qint64 i = 0; i < count; ++i)
        zones.append(zone(QStringLiteral("Row %1").arg(i + 1), 0, static_cast<double>(i) / n, 1, 1.0 / n));
    return zones;
}

QList<Zone> centeredColumns(double center)
{
    // A center of 0.5 leaves 0.25 on each side, with the right zone starting at 0.75.
    const double side = (1.0 - center) * 0.5;
    return {zone(QStringLiteral("Left"), 0, 0, side, 1), zone(QStringLiteral("Center"), side, 0, center, 1),
        zone(QStringLiteral("Right"), center + side, 0, side, 1)};
}

QList<Zone> priorityGrid()
{
    return {zone(QStringLiteral("Main"), 0, 0, 0.65, 1), zone(QStringLiteral("Top Right"), 0.65, 0, 0.35, 0.5),
        zone(QStringLiteral("Bottom Right"), 0.65, 0.5, 0.35, 0.5)};
}

QList<Starter> starters()
{
    return {
        {L10n::text("Halves"), halves()},
        {L10n::text("Top & Bottom"), rows(2)},
        {L10n::text("3 Columns"), columns(3)},
        {L10n::text("4 Columns"), columns(4)},
        {L10n::text("3 Rows"), rows(3)},
        {L10n::text("Main + Sidebar"), mainWithSidebar(0.7)},
        {L10n::text("Centered"), centeredColumns(0.5)},
        {L10n::text("Priority"), priorityGrid()},
        {L10n::text("2×2 Grid"), grid(2, 2)},
        {L10n::text("3×2 Grid"), grid(3, 2)},
        {L10n::text("3×3 Grid"), grid(3, 3)},
    };
}

} // namespace LayoutTemplates
