#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Applications as the desktop describes them: the desktop entries ("<id>.desktop" files) in the
// "applications" folders of the XDG data directories. An application's id is its desktop-file
// id without the ".desktop" suffix ("org.gnome.Terminal"; "applications/kde/konsole.desktop"
// gives "kde-konsole"). The id is what rules, scenes and the app picker store.
struct DesktopEntry
{
    QString id;
    QString filePath;
    QString name; // Name, localised for the current locale
    QString icon; // Icon: a theme icon name or an absolute path
    QString exec; // Exec with the general string escapes undone; see DesktopEntries::parseExec
    QString startupWMClass;
    bool noDisplay = false; // present, but not to be listed in menus and pickers
    bool hidden = false; // deleted: the id does not exist
};

namespace DesktopEntries {

// "<dir>/applications" for $XDG_DATA_HOME (default ~/.local/share) and then every entry of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share): the first holds the user's own entries
// and wins over the others.
QStringList applicationDirectories();

// The locale for localised keys, from LC_ALL, LC_MESSAGES or LANG ("de_DE.UTF-8@euro"); empty for
// "C", "POSIX" or nothing.
QString messagesLocale();

// Reads the "[Desktop Entry]" group of an application entry. Absent when the data has no such
// group, its Type is not "Application" or it has no Name.
std::optional<DesktopEntry> parse(const QByteArray &contents, const QString &id, const QString &locale);

// A stored id may be used to find a file only when it is a plain name: not empty, no "/", no
// "..", no NUL and not starting with ".".
bool isValidId(const QString &id);

// Splits an Exec value (general escapes already undone) into an argument vector as the Desktop
// Entry format says: arguments are separated by spaces, a double-quoted argument may hold any
// character with \" \` \$ and \\ escaped; field codes (%f %F %u %U %i %c %k and the deprecated
// ones) are dropped, an argument made only of field codes disappears, and %% is a literal %.
// No shell is involved, so every other character stays as written. Absent, with `error` set, for
// an unknown field code, an unterminated quote or an empty command.
std::optional<QStringList> parseExec(const QString &exec, QString *error = nullptr);

} // namespace DesktopEntries

// The application entries of the application directories, by id, each id taken from the first
// directory that has it (an entry marked Hidden there deletes the id). Reading is lazy and the
// shared index reads the directories again when their list or one of their modification times
// changes.
class DesktopEntryIndex
{
public:
    DesktopEntryIndex() = default;
    DesktopEntryIndex(const QStringList &directories, const QString &locale);

    // The index of the current application directories and locale.
    static const DesktopEntryIndex &shared();

    // The entry of an id, when the id is valid and an entry that is not hidden has it.
    std::optional<DesktopEntry> entry(const QString &id) const;
    // The entries that exist (not hidden), in id order.
    QList<DesktopEntry> entries() const;
    // The one entry whose StartupWMClass is `wmClass` (exactly); absent when none or several.
    std::optional<DesktopEntry> entryWithStartupWMClass(const QString &wmClass) const;
    // The entry whose id equals `name` ignoring case; absent when none or several.
    std::optional<DesktopEntry> entryWithIdIgnoringCase(const QString &name) const;

private:
    void scan(const QString &directory, const QString &prefix, int depth, QSet<QString> &visited);

    QHash<QString, DesktopEntry> m_entries; // by id, hidden ones included
    QString m_locale;
};
