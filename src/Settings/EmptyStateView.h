#pragma once

#include "Settings/Symbols.h"

#include <QString>

class QWidget;

// The centred symbol, title and explanation a settings page shows while it has nothing to list,
// with the same room around it on every page.
namespace EmptyStateView {

QWidget *make(Symbol symbol, const QString &title, const QString &text, QWidget *parent);

} // namespace EmptyStateView
