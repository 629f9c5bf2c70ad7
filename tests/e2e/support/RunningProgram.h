#pragma once

#include "support/ChildProcess.h"
#include "support/XSession.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The built program started in an X session with a private home folder, and what the tests read
// back from the session about its windows.
namespace RunningProgram {

// The executable inside the built bundle.
QString bundledExecutable();

// A private home with a user-only runtime folder; Qt draws on the session's X server; no
// session bus.
bool makeHome(const QTemporaryDir &home);
// The first start's tips already seen, so they do not lie over the main window.
bool markTourSeen(const QTemporaryDir &home);
QStringList environment(const XSession &x, const QTemporaryDir &home);

// Starts the program, logging to <home>/paneloom.log, with `more` added to its environment.
std::unique_ptr<ChildProcess> start(
    const XSession &x, const QTemporaryDir &home, QString *error, const QStringList &more = {});
QString log(const QTemporaryDir &home);
// The file's text, empty when it cannot be read (a log not written yet).
QString readFile(const QString &path);

// Polls `condition` every 100 ms until it holds or the time is up; a wait that gives up prints
// what the sessions and the started processes show (WaitReport).
bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout);

// The visible windows whose title is exactly `title`.
QList<std::uint32_t> visibleWindows(const XSession &x, const QString &title);
// The frames of the shown children of the root titled exactly `title`: the program's panels,
// which bypass the window manager. Read on a connection of its own, quick enough to catch a
// panel that shows for half a second.
QList<QRect> panelFrames(const XSession &x, const QString &title);
// The window's size as the server has it (xwininfo).
std::optional<QSize> windowSize(const XSession &x, std::uint32_t window);
// The window's pixels as the server holds them (parts covered by other windows are undefined).
QImage grab(const XSession &x, std::uint32_t window);

// trayer docked at the top right; its panel window id once it shows.
std::unique_ptr<ChildProcess> startTray(const XSession &x, const QTemporaryDir &home, QString *error);
std::optional<QString> trayPanel(const XSession &x);
// The program's icon window inside trayer's panel, with its root position and size.
std::optional<QRect> trayIcon(const XSession &x, const QString &panel);
// Right-clicks the tray icon until the program's menu shows (the first click into a fresh server
// can be lost on its way); the menu's root rectangle, or none after three tries.
std::optional<QRect> openTrayMenu(const XSession &x, const QRect &icon);
// One pixel of the window as the server holds it; for the root window with a compositor
// running, what the screen shows.
std::optional<QColor> pixel(const XSession &x, std::uint32_t window, const QPoint &at);
// One row of the window's pixels from `from`, `width` long.
QList<QColor> row(const XSession &x, std::uint32_t window, const QPoint &from, int width);
// The root window.
std::uint32_t root(const XSession &x);
// The modifiers and buttons the server holds down now (the key and button mask of a pointer
// query: XCB_MOD_MASK_SHIFT, XCB_BUTTON_MASK_1, ...), as any client asking sees them.
std::uint16_t heldMask(const XSession &x);

} // namespace RunningProgram
