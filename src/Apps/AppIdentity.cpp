/*
 * Works out which application a window belongs to, and the name and icon to show for an id.
 * Resolving goes from what the window states outright to matches on its window class, and the
 * first hit wins. Lookups without an explicit index use the shared one.
 */
#include "Apps/AppIdentity.h"

#include <QFileInfo>

namespace AppIdentity {

Applications::Identity resolve(const WindowInfo &window, const DesktopEntryIndex &index)
{
    // The stated id is kept even when no desktop entry has it; only the name then falls back to
    // the window class.
    auto named = [&](const QString &id) {
        const auto entry = index.entry(id);
        return Applications::Identity{id, entry ? entry->name : window.wmClassClass};
    };
    auto fromEntry = [](const DesktopEntry &entry) { return Applications::Identity{entry.id, entry.name}; };

    if (!window.gtkApplicationId.isEmpty())
        return named(window.gtkApplicationId);
    if (!window.kdeDesktopFile.isEmpty()) {
        QString id = window.kdeDesktopFile;
        // The property may carry the file suffix: "org.example.Editor.desktop" loses its 8 last
        // characters and becomes "org.example.Editor".
        if (id.endsWith(QLatin1String(".desktop")))
            id.chop(8);
        return named(id);
    }
    if (auto entry = index.entryWithStartupWMClass(window.wmClassClass))
        return fromEntry(*entry);
    if (auto entry = index.entryWithStartupWMClass(window.wmClassInstance))
        return fromEntry(*entry);
    if (auto entry = index.entryWithIdIgnoringCase(window.wmClassClass))
        return fromEntry(*entry);
    // Nothing matched, so the class serves as both id and name, and both are empty if it is.
    return {window.wmClassClass, window.wmClassClass};
}

Applications::Identity resolve(const WindowInfo &window)
{
    return resolve(window, DesktopEntryIndex::shared());
}

Applications::Resolver resolver()
{
    return [](const WindowInfo &window) { return resolve(window); };
}

QString displayName(const QString &appId)
{
    const auto entry = DesktopEntryIndex::shared().entry(appId);
    return entry ? entry->name : appId;
}

QIcon icon(const QString &appId)
{
    const auto entry = DesktopEntryIndex::shared().entry(appId);
    const QIcon generic = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (!entry || entry->icon.isEmpty())
        return generic;
    // An absolute path is loaded as a file, with the generic icon if it does not exist; anything
    // else is looked up as a theme icon name.
    if (QFileInfo(entry->icon).isAbsolute())
        return QFileInfo::exists(entry->icon) ? QIcon(entry->icon) : generic;
    return QIcon::fromTheme(entry->icon, generic);
}

} // namespace AppIdentity
