/*
 * Turns launch at login on or off by writing or removing an autostart desktop entry in the user's
 * configuration folder. setEnabled works out the Exec text for this executable, compares it with
 * the entry on disk, and acts only where the resulting status calls for it. The file is the only
 * record of the state, so each call reads it afresh. Failures are logged and not returned to the
 * caller.
 */
#include "Settings/LoginItem.h"

#include "Logging/Log.h"
#include "Persistence/AtomicFile.h"
#include "Persistence/UserFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace LoginItem {
namespace {

// Guards executableOverride, which is read and written under this lock.
QMutex executableMutex;
QString executableOverride;

QString executablePath()
{
    {
        // The inner scope releases the lock before Qt is asked for the path.
        QMutexLocker lock(&executableMutex);
        if (!executableOverride.isEmpty())
            return executableOverride;
    }
    return QCoreApplication::applicationFilePath();
}

QString configHome()
{
    // A relative XDG_CONFIG_HOME is ignored like an unset one, and ~/.config is used.
    const QString env = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return env;
    return QDir::homePath() + QStringLiteral("/.config");
}

enum class Status {
    notRegistered, // no entry
    enabled, // an active entry that runs this executable
    inactive, // an entry the user switched off in the desktop's startup settings
    stale, // an active entry that runs another executable (the program moved)
};

// Raw values as they stand in the file, with escapes left in place; a missing key leaves its
// string empty.
struct EntryKeys
{
    QString exec;
    QString hidden;
    QString autostartEnabled;
};

EntryKeys readEntry(const QByteArray &content)
{
    EntryKeys keys;
    bool inMainGroup = false;
    for (const QByteArray &rawLine : content.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Keys in other groups, such as desktop actions, may have the same names and must not
            // count.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // Splits at the first equals sign only: "Exec=/opt/a=b" gives the value "/opt/a=b". If a
        // key is repeated, the last one wins.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inMainGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Exec"))
            keys.exec = value;
        else if (key == QLatin1String("Hidden"))
            keys.hidden = value;
        else if (key == QLatin1String("X-GNOME-Autostart-enabled"))
            keys.autostartEnabled = value;
    }
    return keys;
}

Status status(const QString &path, const QString &wantedExec)
{
    const UserFile::ReadResult file = UserFile::read(path);
    // A file that can't be read counts as no entry, just like a missing one.
    if (file.status != UserFile::ReadResult::Status::Read)
        return Status::notRegistered;
    const EntryKeys keys = readEntry(file.bytes);
    // Checked before Exec, so a switched-off entry is inactive whichever program it names.
    if (keys.hidden == QLatin1String("true") || keys.autostartEnabled == QLatin1String("false"))
        return Status::inactive;
    // Compares the escaped text, so `wantedExec` must come from execValue and not be a bare path.
    return keys.exec == wantedExec ? Status::enabled : Status::stale;
}

QString escapeStringValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool writeEntry(const QString &path, const QString &exec, QString *error)
{
    const QString content = QStringLiteral("[Desktop Entry]\n"
                                           "Type=Application\n"
                                           "Name=Paneloom\n"
                                           "Exec=%1\n"
                                           "X-GNOME-Autostart-enabled=true\n")
                                .arg(exec);
    // AtomicFile::write returns a value only on failure, so an empty optional means success.
    if (const std::optional<QString> failure = AtomicFile::write(path, content.toUtf8(), 0644)) {
        *error = *failure;
        return false;
    }
    return true;
}

} // namespace

QString entryPath()
{
    return configHome() + QStringLiteral("/autostart/com.orvaneapp.paneloom.desktop");
}

QString execValue(const QString &executable)
{
    static const QString reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
    // An empty path is quoted too, so that it still forms an argument.
    bool needsQuotes = executable.isEmpty();
    for (const QChar c : executable)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString argument;
    if (needsQuotes) {
        argument += QLatin1Char('"');
        // Inside the quotes these four characters need a backslash, and the escaping at the end
        // doubles it. The path /opt/a b$c first becomes "/opt/a b\$c" and is written as "/opt/a
        // b\\$c", quotes included.
        for (const QChar c : executable) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                argument += QLatin1Char('\\');
            argument += c;
        }
        argument += QLatin1Char('"');
    } else {
        argument = executable;
    }
    // A lone % would start a field code.
    argument.replace(QLatin1Char('%'), QLatin1String("%%"));
    // The string-value escapes apply on top of the quoting rule.
    return escapeStringValue(argument);
}

void setExecutablePathForTesting(const QString &path)
{
    QMutexLocker lock(&executableMutex);
    // An empty path brings back the real executable's path.
    executableOverride = path;
}

void setEnabled(bool enabled)
{
    const QString path = entryPath();
    const QString exec = execValue(executablePath());
    const Status current = status(path, exec);
    QString error;
    bool ok = true;
    if (enabled) {
        // Any other status, a stale or switched-off entry included, is overwritten with a fresh
        // active one.
        if (current == Status::enabled)
            return;
        ok = writeEntry(path, exec, &error);
    } else {
        // An entry the user switched off launches nothing; an entry for an older location still
        // would, so it goes too.
        if (current != Status::enabled && current != Status::stale)
            return;
        // Gets here only for an active entry, whether it runs this executable or another.
        QFile file(path);
        ok = file.remove();
        if (!ok)
            error = file.errorString();
    }
    if (!ok)
        Log::app().error(QStringLiteral("Failed to set login item to %1: %2").arg(Log::boolean(enabled), error));
}

} // namespace LoginItem
