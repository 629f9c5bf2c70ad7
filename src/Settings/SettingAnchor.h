#pragma once

#include <QString>

class QWidget;

// Marks a settings control so the settings search can bring it into view and highlight it.
namespace SettingAnchor {

void mark(QWidget &widget, const QString &id);
// The id a widget was marked with; empty for none.
QString id(const QWidget &widget);
// The first widget under `root` (or `root` itself) marked with `id`; null for none.
QWidget *find(QWidget &root, const QString &id);

} // namespace SettingAnchor
