#pragma once

#include "Hotkeys/ActionRun.h"

// The handlers of the actions on a display's layout or on all windows of a display or zone:
// cycling and switching the layout, tiling the display's windows into it, and cycling the focus
// through the windows that share a zone. Each is the handler column of its row in
// HotkeyAction.cpp. Tiling, and gathering the windows that lie on no display, are the shell's
// commands too.
namespace LayoutHandlers {

void cycleLayout(const ActionRun &run);
void switchToLayout(const ActionRun &run);
void tileWindowsIntoLayout(const ActionRun &run);
void cycleWindowsInZone(const ActionRun &run);

// Places the windows of the active desktop on `on` into the zones of its layout, in tiling order.
void tileWindowsIntoActiveLayout(const ActionRun::Services &services, const Screen &on);
// Brings windows that lie on no display onto `onto`; returns how many were moved.
int gatherOffScreenWindows(const ActionRun::Services &services, const Screen &onto);

} // namespace LayoutHandlers
