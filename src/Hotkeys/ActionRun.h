#pragma once

#include "Hotkeys/HotkeyAction.h"
#include "Hotkeys/PlacementModel.h"
#include "Platform/Applications.h"
#include "Platform/WindowRef.h"

#include <QRectF>
#include <QSizeF>

#include <optional>

class DesktopSystem;
class DisplayManager;
class LayoutHUD;
class LayoutStore;
class Preferences;
class RestorePoints;
class SnapFeedback;
class WindowMover;
class WindowSystem;

// One run of a hot-key action on one window: what the action's handler (the handler column of
// HotkeyAction's table) is given. It reads the window's frame once per question and sends every
// move through move(), so the moves of an animating action reach the snap feedback.
class ActionRun
{
public:
    // What every handler may use. WindowActions owns them; they outlive every run.
    struct Services
    {
        LayoutStore &layoutStore;
        DisplayManager &displayManager;
        Preferences &preferences;
        WindowSystem &windows;
        // Names the applications whose windows are cycled through.
        Applications::Resolver appIds;
        const DesktopSystem &desktops;
        const WindowMover &mover;
        const PlacementModel &model;
        RestorePoints &restorePoints;
        LayoutHUD *layoutHUD; // none: no HUD is shown
    };

    // `animation` receives the moves for the snap animation; none: nothing animates.
    ActionRun(const Services &services, const HotkeyAction &action, WindowRef window, SnapFeedback *animation)
        : services(services)
        , action(action)
        , window(window)
        , animation(animation)
    { }

    const Services &services;
    const HotkeyAction &action;
    const WindowRef window;
    SnapFeedback *const animation;

    // Where the window stands as far as placing it goes (OwnMoves::placedFrame): the frame the
    // program last sent it to while it stands where that request landed, so a terminal a cell
    // short of its zone, or a fixed-size window, is in the zone it was sent to; otherwise the
    // frame read. None when the window is gone.
    std::optional<QRectF> frame() const;
    // The window's situation in its display's layout, from frame(); none when the window or
    // either is missing.
    std::optional<PlacementModel::Context> context() const;
    // The window's frame (as frame()) and screen; none when either is missing.
    std::optional<PlacementModel::Placement> placement() const;

    void move(const QRectF &toAXRect) const;
    void place(const Zone &zone, const Screen &on) const;
    // Centres the window in the visible frame of `on` at the size it really has.
    void centre(const Screen &on) const;
};
