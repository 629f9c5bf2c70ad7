#pragma once

#include "Display/DisplayManager.h"
#include "Models/Layout.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Scheduler.h"
#include "Platform/X11/X11Platform.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "support/XSession.h"

#include <QMargins>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>
#include <optional>

// What a benchmark on an X session builds the program's objects on, as the program's assembly
// does: the X11 platform on the session, a real scheduler, a library in a folder of its own, the
// displays read from the platform and preferences kept in memory. Each object is handed the
// services it uses from here.
struct ProgramParts
{
    UserDefaults defaults{QString()};
    Preferences preferences{defaults, [](bool) {}};
    QtScheduler scheduler;
    QTemporaryDir dir;
    std::unique_ptr<X11Platform> platform;
    std::unique_ptr<LayoutStore> store;
    std::unique_ptr<DisplayManager> displays;

    // Connects to the session and opens an empty library; the displays are read now.
    void open(const XSession &x)
    {
        platform = std::make_unique<X11Platform>(x.display().toLocal8Bit());
        store = std::make_unique<LayoutStore>(dir.filePath(QStringLiteral("Paneloom/library.json")));
        displays = std::make_unique<DisplayManager>(platform->displays());
    }
};

// A benchmark's own X session, started before the program's parts connect and stopped after
// they are gone: list it before ProgramParts among the bases.
struct OwnSession
{
    XSession x;
};

// Starts an xlogo at `geometry` and reads the extents of the frame the window manager puts around
// it; an empty string, or what went wrong.
inline QString startFramedXlogo(XSession &x, std::optional<XSession::Client> &logo, std::optional<QMargins> &extents,
    const QString &geometry = QStringLiteral("300x200+40+40"))
{
    logo = x.startXlogo(geometry);
    if (!logo)
        return QStringLiteral("xlogo did not start");
    extents = x.frameExtents(logo->window);
    if (!extents)
        return QStringLiteral("no frame extents");
    return {};
}
