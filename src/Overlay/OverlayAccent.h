#pragma once

#include <QColor>

class Preferences;

// The accent the panels drawn over other windows paint with: the custom accent while the user
// turned it on, else the desktop's (the application palette's highlight). Read at every use, so
// a changed accent shows on the next panel.
namespace OverlayAccent {

QColor color(const Preferences &preferences);

} // namespace OverlayAccent
