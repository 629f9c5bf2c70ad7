#pragma once

class ActionRun;

// The handlers of the zone actions: moving the window into a zone by number, by number on a
// given display, stepping to the neighbouring zone (or display) in a direction, growing the window
// over the neighbouring zone and taking the outermost zones on a side away again. Each is the
// handler column of its row in HotkeyAction.cpp.
namespace ZoneHandlers {

void moveToZone(const ActionRun &run);
void moveToZoneOnDisplay(const ActionRun &run);
void stepZone(const ActionRun &run);
void expandZone(const ActionRun &run);
void shrinkZone(const ActionRun &run);

} // namespace ZoneHandlers
