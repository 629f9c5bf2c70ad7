#pragma once

#include "App/ShellInterfaces.h"

// Stand-in for focus mode and the snap palette until they exist: focus mode stays off and the
// palette never opens.
class InterimOverlays final : public OverlayControls
{
public:
    bool isFocusModeOn() const override { return false; }
    void toggleFocusMode() override { }
    void showSnapPalette() override { }
    void closeSnapPalette() override { }
};
