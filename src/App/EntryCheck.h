#pragma once

#include "Settings/MainBundle.h"

#include <QByteArray>

#include <functional>
#include <optional>

// The first thing the program does: refuse to run outside its application bundle, which carries
// the desktop entry and icons that identify the program to the desktop.
namespace EntryCheck {

// The bundle check alone: an identifier, and a path that ends exactly in ".app".
bool bundleCheckPasses(const BundleInfo &bundle);

// The texts written to standard error.
QByteArray errorText();
QByteArray debuggerWarningText();

// Logs the entry, checks the bundle and, when the check fails, asks `debuggerAttached` and writes
// to `writeStandardError` (one call per text). Answers the exit status the process must end with,
// or none when it goes on.
std::optional<int> run(const BundleInfo &bundle, qint64 pid, const std::function<bool()> &debuggerAttached,
    const std::function<void(const QByteArray &)> &writeStandardError);

// True when `procStatus` (the text of /proc/<pid>/status) names a tracer ("TracerPid:" other
// than 0).
bool tracedIn(const QByteArray &procStatus);

// True when a debugger traces this process; false whenever that cannot be read.
bool isDebuggerAttached();

} // namespace EntryCheck
