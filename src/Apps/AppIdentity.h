#pragma once

#include "Apps/DesktopEntries.h"
#include "Platform/Applications.h"
#include "Platform/WindowInfo.h"

#include <QIcon>
#include <QString>

// The one way to tell which application a window belongs to, for every feature (rules, drag
// ignore, scenes, the app picker). The id is a desktop-file id, found in this order:
// _GTK_APPLICATION_ID; _KDE_NET_WM_DESKTOP_FILE; the one desktop entry whose StartupWMClass is the
// WM_CLASS class, then the one whose StartupWMClass is the instance; the desktop entry whose id is
// the WM_CLASS class ignoring case; else the WM_CLASS class itself. The name is the desktop
// entry's localised Name, else the WM_CLASS class.
namespace AppIdentity {

Applications::Identity resolve(const WindowInfo &window, const DesktopEntryIndex &index);
Applications::Identity resolve(const WindowInfo &window);

// resolve() as the platform's application-id resolver.
Applications::Resolver resolver();

// The application's name: its desktop entry's localised Name, else the id.
QString displayName(const QString &appId);
// The application's icon from the icon theme (or the entry's absolute icon path), else a generic
// application icon.
QIcon icon(const QString &appId);

} // namespace AppIdentity
