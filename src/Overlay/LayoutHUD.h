#pragma once

#include "Display/Screen.h"
#include "Models/Layout.h"

#include <QString>

// The layout HUD as the window actions see it: a brief card on a display that names the layout
// now bound to it and sketches its zones. LayoutHUDController implements it; the application
// shell hands one to WindowActions (or none, and then no HUD is shown).
class LayoutHUD
{
public:
    virtual ~LayoutHUD() = default;

    // Shows `layout` on `screen` (whose display UUID is `displayUUID`) and dismisses it by
    // itself a moment later. Shown whatever the preferences say: callers decide.
    virtual void show(const Layout &layout, const Screen &screen, const QString &displayUUID) = 0;
};

// No HUD (before the application shell made one): nothing is shown.
class NoLayoutHUD final : public LayoutHUD
{
public:
    void show(const Layout &, const Screen &, const QString &) override { }
};
