#pragma once

#include "App/StatusMenu.h"

#include <QList>
#include <QString>

// The tray menu's rows as the tests look one up.
namespace MenuEntries {

// The first row, at any depth, that runs `command` (and bears `title`, unless it is empty);
// null when the menu has none.
inline const MenuEntry *find(const QList<MenuEntry> &entries, StatusCommand command, const QString &title = {})
{
    for (const MenuEntry &entry : entries) {
        if (entry.command == command && (title.isEmpty() || entry.title == title))
            return &entry;
        if (const MenuEntry *inner = find(entry.children, command, title))
            return inner;
    }
    return nullptr;
}

} // namespace MenuEntries
