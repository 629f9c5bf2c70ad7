#pragma once

#include <QString>

#include <optional>

// Where an export may write. Layouts go to a regular file only, new or replaced, never into a
// device, a pipe or a socket, and never into the system's own folders of devices and processes
// (/dev, /proc, /sys and the kernel's other file systems), whoever runs the program: a user
// running it as root could otherwise leave files among the devices.
namespace ExportDestination {

// Why nothing may be written at `path`, as the export's alert says it; nothing when it may be.
std::optional<QString> refusal(const QString &path);

// The path an export of `typed` (as the user typed it in the panel, absolute) writes: `typed`
// with "." and `suffix` added where its name has none, that path is a regular file or nothing
// yet, and its folder is one the user may write and no system folder. Otherwise `typed` itself,
// so that a name the user gave a device or a system folder is refused rather than written
// beside it.
QString withSuffix(const QString &typed, const QString &suffix);

} // namespace ExportDestination
