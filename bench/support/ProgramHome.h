#pragma once

// A fresh home for one start of the program on a benchmark's X session: a private runtime
// folder, settings that skip the first-run tour, and the session's environment pointed at it.
#include "support/XSession.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

inline std::optional<QStringList> programHome(const QTemporaryDir &home, const XSession &session, QString *error)
{
    QDir(home.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(home.path()).mkpath(QStringLiteral(".config/Paneloom"));
    QDir(home.path()).mkpath(QStringLiteral(".local/share/Paneloom"));
    QFile defaults(home.filePath(QStringLiteral(".config/Paneloom/com.orvaneapp.paneloom.json")));
    if (!defaults.open(QIODevice::WriteOnly) || defaults.write(R"({"hasSeenFirstRunTour": true})") <= 0) {
        *error = QStringLiteral("cannot write the settings");
        return std::nullopt;
    }
    defaults.close();
    QStringList environment;
    for (const QString &entry : session.environment()) {
        const QString key = entry.section(QLatin1Char('='), 0, 0);
        if (key != QLatin1String("HOME") && !key.startsWith(QLatin1String("XDG_")))
            environment << entry;
    }
    environment << QStringLiteral("HOME=") + home.path() << QStringLiteral("XDG_RUNTIME_DIR=") + home.filePath("run")
                << QStringLiteral("QT_QPA_PLATFORM=xcb");
    return environment;
}
