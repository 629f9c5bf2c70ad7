#pragma once

#include "Display/Screen.h"

#include <QList>

#include <optional>

class DisplaySystem;
class WindowSystem;

// The "main" screen, where new things go by default: the screen that holds the centre of the
// active window, else the primary screen, else the first; none without screens. The active
// window is read from `windows`, and placed on the screens in the space `displays` defines.
namespace MainScreen {

std::optional<Screen> of(const QList<Screen> &screens, const WindowSystem &windows, const DisplaySystem &displays);

} // namespace MainScreen
