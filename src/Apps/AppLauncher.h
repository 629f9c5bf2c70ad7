#pragma once

#include "Platform/Applications.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Starts an application by its id. The id is only ever looked up among the desktop entries of
// the XDG application directories (DesktopEntryIndex), never used as a path; the entry's Exec is
// split into an argument vector (DesktopEntries::parseExec) and started directly, without a
// shell, detached from this process. The program must be an absolute path or a name found in
// PATH, as desktop entries require; it is started by its absolute path. Nothing taken from a data file is ever run as a command.
namespace AppLauncher {

using Outcome = Applications::LaunchOutcome;
using Result = Applications::LaunchResult;

// The argument vector that launching `appId` would start, the program as an absolute path;
// absent with `error` (and `installed` false when no entry has the id).
std::optional<QStringList> commandLine(const QString &appId, QString *error = nullptr, bool *installed = nullptr);

Result launch(const QString &appId);

} // namespace AppLauncher
