#pragma once

class ActionRun;

// The handlers of the actions that size and place the window against its display rather than a
// zone: fill (a toggle), centre, almost maximise, maximise height or width, the thirds, the
// half/third/two-thirds cycle, make larger or smaller, moving to the previous or next display, and
// going back to the restore point. Each is the handler column of its row in HotkeyAction.cpp.
namespace DisplayHandlers {

void fillDisplay(const ActionRun &run);
void centerOnDisplay(const ActionRun &run);
void almostMaximize(const ActionRun &run);
void maximizeHeight(const ActionRun &run);
void maximizeWidth(const ActionRun &run);
void firstThird(const ActionRun &run);
void centerThird(const ActionRun &run);
void lastThird(const ActionRun &run);
void sizeCycle(const ActionRun &run);
void makeLarger(const ActionRun &run);
void makeSmaller(const ActionRun &run);
void moveToDisplay(const ActionRun &run);
void restoreLastPosition(const ActionRun &run);

} // namespace DisplayHandlers
