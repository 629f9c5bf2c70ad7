#pragma once

#include "Settings/Symbols.h"

#include <QMargins>
#include <QString>

#include <optional>

class QWidget;

// The centred symbol, title and explanation a settings page shows while it has nothing to list.
namespace EmptyStateView {

QWidget *make(Symbol symbol, const QString &title, const QString &text, QWidget *parent,
    const std::optional<QMargins> &margins = std::nullopt);

} // namespace EmptyStateView
