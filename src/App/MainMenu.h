#pragma once

#include <QList>

#include <functional>

class QAction;
class QMenuBar;
class QObject;

// The menu bar of the main window: the application, Edit, Window and Help menus. The edit
// commands act on the focused widget and the window commands on the active window, so the
// same actions serve every window of the program.
namespace MainMenu {

struct Commands
{
    std::function<void()> about;
    std::function<void()> checkForUpdates;
    std::function<void()> openSettings;
    std::function<void()> closeAllWindows;
    std::function<void()> quit;
    std::function<void()> openDocumentation;
    std::function<void()> showTips;
    std::function<void()> reportBug;
    std::function<void()> requestFeature;
    std::function<void()> bringAllToFront;
    std::function<void()> openEditor;
};

// The actions of the four menus, in menu order, separators included (owned by `parent`).
struct Menus
{
    QList<QAction *> application;
    QList<QAction *> edit;
    QList<QAction *> window;
    QList<QAction *> help;
    // Chords the program's windows answer that no menu of the bar lists: the status menu's
    // "Edit Layouts…" hint works in them too.
    QList<QAction *> unlisted;
};
Menus makeActions(const Commands &commands, QObject *parent);

// Adds the four menus to the bar.
void fill(QMenuBar &bar, const Menus &menus);

// Undo, redo, cut, copy, paste, delete and select all: for the focused widget or the nearest
// ancestor that has the command as a slot, else for the active window's widget marked with the
// "editCommandTarget" property.
void sendToFocusWidget(const char *command);

} // namespace MainMenu
