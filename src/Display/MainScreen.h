#pragma once

#include "Display/Screen.h"

#include <QList>

#include <optional>

// The "main" screen, where new things go by default: the screen that holds the centre of the
// active window, else the primary screen, else the first; none without screens.
namespace MainScreen {

std::optional<Screen> of(const QList<Screen> &screens);

} // namespace MainScreen
