#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whether the X display can be reached at all, asked before the toolkit starts: the toolkit
// aborts the process on a display it cannot open, which leaves no clear word to the user.
namespace X11DisplayCheck {

// Why the program cannot use `display` (empty: $DISPLAY), in one line; nothing when it can.
std::optional<QString> problem(const QByteArray &display = {});

} // namespace X11DisplayCheck
