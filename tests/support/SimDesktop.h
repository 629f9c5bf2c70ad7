#pragma once

#include "Display/DisplayManager.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Sim/FakeScheduler.h"
#include "Platform/Sim/SimPlatform.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "support/FakeReducedMotion.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A simulated desktop on a fake clock, as the overlay, drag and editor tests use it: the simulator,
// whose services the tests hand to the objects they make, preferences in memory that never touch
// the login item, the desktop's wish for less motion (none until a test sets it), and a layout library in a
// private folder. The display manager is made by the test once it
// has added its screens (and made again when they change, as the program's follows them).
//
//     class MyTest : public ::testing::Test, protected SimDesktop {
//         void SetUp() override
//         {
//             sim.addScreen({0, 0, 1920, 1080}, std::nullopt, QStringLiteral("DP-1"), {}, true);
//             displays = std::make_unique<DisplayManager>(sim.displays());
//         }
//     };
struct SimDesktop
{
    QTemporaryDir dir;
    FakeScheduler scheduler;
    SimPlatform sim{scheduler};
    UserDefaults defaults{QString()};
    Preferences preferences{defaults, [](bool) {}};
    FakeReducedMotion reducedMotion;
    std::unique_ptr<LayoutStore> store = std::make_unique<LayoutStore>(dir.filePath(QStringLiteral("library.json")));
    std::unique_ptr<DisplayManager> displays;
};
