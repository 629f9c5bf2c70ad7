#pragma once

#include <QString>

// Starting the program at login, through an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/com.orvaneapp.paneloom.desktop) that runs this executable.
namespace LoginItem {

// Registers (writes the entry) or unregisters (removes it). Does nothing when the state
// already matches. Failures are logged, never reported.
void setEnabled(bool enabled);

// Where the autostart entry lives.
QString entryPath();

// The value of the entry's Exec key for `executable`: quoted and escaped as desktop entries
// require, so that any path runs as exactly one argument.
QString execValue(const QString &executable);

// The executable the entry runs; empty (the default) means the running program's own.
void setExecutablePathForTesting(const QString &path);

} // namespace LoginItem
