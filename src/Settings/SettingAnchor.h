#pragma once

#include <QString>

#include <optional>

class QWidget;

// Marks a settings control so the settings search can bring it into view and highlight it. A
// pane marks the row a search entry names:
//
//     SettingAnchor::mark(zoneGapRow, QStringLiteral("zoneGap"));
//
// The highlight is painted by the card that holds the row, behind it, so no widget paints outside
// its own area.
namespace SettingAnchor {

void mark(QWidget &widget, const QString &id);
// The id a widget was marked with; empty for none.
QString id(const QWidget &widget);
// The first widget under `root` (or `root` itself) marked with `id`; null for none.
QWidget *find(QWidget &root, const QString &id);

// Fades the highlight in behind the rows under `root` marked with `id` and out behind every
// other marked row; none fades all out.
void setHighlight(QWidget &root, const std::optional<QString> &id);

} // namespace SettingAnchor
