// Actions over all windows of a display or of a zone: tiling them into the layout and cycling
// the focus through the windows that share a zone.
#include "Hotkeys/WindowActions.h"

void WindowActions::tileWindowsIntoActiveLayout(const Screen &)
{
}

void WindowActions::cycleWindowsInZone(WindowRef, Direction)
{
}
