#pragma once

// The platform layer: how the core reaches the desktop.
//
// The core never talks to the X server. It goes through a few small interfaces, each in its own
// header: WindowSystem (managed windows, their frames, titles, pids, states and types, the
// stacking order, the active window, frame/full-screen/activation requests, and the
// window-created/destroyed/list-changed events plus the trust check isWindowManagerRunning()),
// DisplaySystem (monitors with their visible frames and EDID), DesktopSystem (virtual desktops),
// GlobalHotkeyBackend and KeyboardLayout (global hot keys and the live layout), PointerMonitor
// (buttons, motion and modifiers anywhere), DragObserver (what the window manager does with a
// dragged window), FloatingPanels (panels above every window), the application-id resolver and
// the Scheduler (every delay). A Backend gathers one desktop's services: main.cpp makes the X11
// one (Platform/X11/X11Platform.h) and hands it to the application assembly, which gives every
// object the services it uses through its constructor; tests build their objects on the
// in-memory simulator (Platform/Sim/SimPlatform.h) on a FakeScheduler the same way. There is no
// process-wide platform: whatever reaches the desktop was handed what it reaches it through, so
// a reader sees where each service comes from and a test hands in its own. AXWindow
// (Window/AXWindow.h) reads windows from a WindowSystem, WindowMover (Window/WindowMover.h) writes
// frames through a WindowSystem and re-checks on a Scheduler, ZoneGeometry (Window/ZoneGeometry.h)
// converts between window space (X root, top-left, y down) and screen space (bottom-left, y up,
// flipped against the first screen's height of a DisplaySystem), and Applications
// (Platform/Applications.h) groups a WindowSystem's windows into running applications.
// DisplayManager (Display/DisplayManager.h) keeps the Screens and their display UUIDs from the
// DisplaySystem it is given. Windows are named by WindowRef (the XID), which may be kept in maps
// and pruned on windowDestroyed.

#include "Platform/Applications.h"
#include "Platform/DesktopSystem.h"
#include "Platform/DisplaySystem.h"
#include "Platform/DragObserver.h"
#include "Platform/FloatingPanels.h"
#include "Platform/GlobalHotkeyBackend.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/PointerMonitor.h"
#include "Platform/Scheduler.h"
#include "Platform/WindowSystem.h"

namespace Platform {

// Everything the program reaches the desktop through. X11Platform and SimPlatform each fill in
// all of it; the application-id resolver comes from the application, once, at start.
struct Backend
{
    WindowSystem *windows = nullptr;
    DisplaySystem *displays = nullptr;
    DesktopSystem *desktops = nullptr;
    Scheduler *scheduler = nullptr;
    GlobalHotkeyBackend *hotkeys = nullptr;
    const KeyboardLayout *keyboardLayout = nullptr;
    PointerMonitor *pointer = nullptr;
    FloatingPanels *panels = nullptr;
    // Unset: the WM_CLASS class serves as both id and name.
    Applications::Resolver appIds;
    DragObserver *dragObserver = nullptr;
};

} // namespace Platform
