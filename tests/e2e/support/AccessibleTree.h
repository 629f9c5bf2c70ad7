#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>

// Reads a running program's accessibility tree over AT-SPI, as a screen reader would: elements
// by name and role, with their extents on the screen. Connects to the accessibility bus of the
// session bus in DBUS_SESSION_BUS_ADDRESS.
namespace AccessibleTree {

struct Element
{
    QString name;
    QString role; // AT-SPI's role name: "push button", "check box", "list item", ...
    QRect extents; // screen coordinates
    // What a combo box shows as its choice (its text); empty for other roles.
    QString value;
    bool checked = false;
    bool focused = false;
};

// Connects once per process; false when there is no accessibility bus.
bool connect();

// The first showing element of the application with that pid, in tree order, that `match`
// accepts; none when there is none within `timeout`.
std::optional<Element> find(pid_t pid, const std::function<bool(const Element &)> &match,
    std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Every showing element of the application with that pid that `match` accepts, in tree order,
// read in one pass.
QList<Element> findAll(pid_t pid, const std::function<bool(const Element &)> &match);

// The element that has the keyboard focus, none when nothing reads as focused. A control and the
// part it passes its focus on to read as focused together (a scroll area and its viewport, a
// search box and its field): this is the deepest of them that has a name, else the deepest.
std::optional<Element> focused(pid_t pid);

// The first showing element with exactly that name (and that role, when one is given).
std::optional<Element> findNamed(pid_t pid, const QString &name, const QString &role = {},
    std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the action named `action` ("Press", "Toggle", ...), or the first one when no name is given,
// of the first showing element that `match` accepts, as a screen reader or voice control does;
// false when no such element or action turns up within `timeout`.
bool doAction(pid_t pid, const std::function<bool(const Element &)> &match, const QString &action = {},
    std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The applications on the bus and the showing tree of the one with that pid, one element a line,
// for failure messages.
QString dump(pid_t pid);

} // namespace AccessibleTree
