#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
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
    // What the element says beyond its name, as a screen reader reads it after the role.
    QString description;
    // The names of the elements that hold it and have one, nearest first, up to the application:
    // what a screen reader says as the focus enters them ("Morning, panel").
    QStringList within;
    // The role of the element that holds it ("popup menu" for an item of an open menu, "menu
    // bar" for one of the menu bar).
    QString parentRole;
};

// Connects once per process; false when there is no accessibility bus.
bool connect();

// The first showing element of the application with that pid, in tree order, that `match`
// accepts; none when there is none within `timeout`.
std::optional<Element> find(pid_t pid, const std::function<bool(const Element &)> &match,
    std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Every showing element of the application with that pid that `match` accepts, in tree order,
// read in one pass.
QList<Element> findAll(pid_t pid, const std::function<bool(const Element &)> &match);

// Follows the keyboard focus of the application with that pid by the focus events it sends, as a
// screen reader does: each names the element the focus went to (a control that passes its focus
// on to a part of it sends the part's) and what holds it.
class FocusFollower
{
public:
    explicit FocusFollower(pid_t pid);
    ~FocusFollower();
    FocusFollower(const FocusFollower &) = delete;
    FocusFollower &operator=(const FocusFollower &) = delete;

    // Forgets the moves of the focus so far.
    void forget();
    // The element the focus moved to next; none when it did not move within `timeout`.
    std::optional<Element> next(std::chrono::milliseconds timeout = std::chrono::seconds(20));

private:
    struct Listener;
    std::unique_ptr<Listener> m_listener;
};

// The first showing element with exactly that name (and that role, when one is given).
std::optional<Element> findNamed(pid_t pid, const QString &name, const QString &role = {},
    std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Runs the action named `action` ("Press", "Toggle", ...), or the first one when no name is given,
// of the first showing element that `match` accepts, as a screen reader or voice control does;
// false when no such element or action turns up within `timeout`.
bool doAction(pid_t pid, const std::function<bool(const Element &)> &match, const QString &action = {},
    std::chrono::milliseconds timeout = std::chrono::seconds(30));

// The applications on the bus and the showing tree of the one with that pid, one element a line,
// for failure messages.
QString dump(pid_t pid);

} // namespace AccessibleTree
