#pragma once

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <optional>

// The program takes no options of its own beyond the two every command answers: --help and
// --version print and end the process before anything starts. Everything else on the command
// line is left to Qt (-platform, -display, ...).
namespace CommandLine {

// Answers the exit status when `arguments` (argv, program name first) asked for help or the
// version, after writing the text to `writeStandardOutput`; none when the program goes on.
std::optional<int> handle(const QStringList &arguments, const QString &version,
    const std::function<void(const QByteArray &)> &writeStandardOutput);

} // namespace CommandLine
