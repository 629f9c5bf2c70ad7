#pragma once

#include <QDir>
#include <QString>

// Where the library and scenes files live: $XDG_DATA_HOME/Paneloom (default ~/.local/share/Paneloom).
namespace DataFolder {

inline QString path()
{
    const QString env = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    const QString base
        = !env.isEmpty() && QDir::isAbsolutePath(env) ? env : QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Paneloom");
}

inline QString libraryFile()
{
    return path() + QStringLiteral("/library.json");
}
inline QString sessionsFile()
{
    return path() + QStringLiteral("/sessions.json");
}

} // namespace DataFolder
