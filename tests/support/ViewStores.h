#pragma once

#include "Display/DisplayManager.h"
#include "Display/SpaceTracker.h"
#include "Hotkeys/HotkeyBindings.h"
#include "Permissions/AccessibilityPermission.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Platform/Sim/FakeScheduler.h"
#include "Platform/Sim/SimPlatform.h"
#include "Settings/MainNavigation.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"

#include <QTemporaryDir>

// Everything the main window's views read, on a simulated desktop with a window manager, a fake
// clock and stores in a private folder.
struct ViewStores
{
    QTemporaryDir dir;
    FakeScheduler scheduler;
    SimPlatform sim{scheduler};
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    Preferences preferences{defaults};
    AccessibilityPermission permission{sim.windows(), scheduler};
    LayoutStore store{dir.filePath(QStringLiteral("library.json"))};
    DisplayManager displays{sim.displays()};
    HotkeyBindings hotkeys{defaults};
    SessionStore sessions{dir.filePath(QStringLiteral("sessions.json"))};
    SpaceTracker spaceTracker{sim.desktops(), scheduler};
    MainNavigation nav;

    // Starts or stops the window manager and lets the permission notice.
    void setTrusted(bool trusted)
    {
        trusted ? sim.startWindowManager() : sim.stopWindowManager();
        permission.refresh();
    }
};
