/*
 * Reads another program's accessibility tree over AT-SPI and turns its elements into plain values
 * a test can compare. Searches pass through withElement, which polls: each try finds the
 * application by pid, walks its showing elements depth first and hands the first match to a
 * callback. Listings use the same walk once, without waiting. FocusFollower works from events
 * instead, queueing focus moves until the test asks for them. connect() has to succeed before the
 * bus is used, so the entry points call it themselves. The AT-SPI header comes before the Qt ones,
 * whose `signals` macro clashes with a member name in GLib's headers.
 */
#include <atspi/atspi.h>

#include "support/AccessibleTree.h"

#include <QThread>

#include <iostream>

namespace AccessibleTree {

namespace {

// Takes over a string the library allocated and frees it. Null, which a failed call returns,
// becomes an empty string.
QString takeString(gchar *text)
{
    const QString result = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return result;
}

// An element whose states cannot be read counts as not having the state.
bool hasState(AtspiAccessible *element, AtspiStateType state)
{
    AtspiStateSet *states = atspi_accessible_get_state_set(element);
    const bool has = states && atspi_state_set_contains(states, state);
    if (states)
        g_object_unref(states);
    return has;
}

// A program can drop an element while it is being read, so a failed call leaves its field empty
// and the rest is still filled in. The result therefore always holds a value, which walkShowing
// relies on. The error is cleared after each call because GLib expects a null error pointer at the
// start of the next one.
std::optional<Element> describe(AtspiAccessible *element)
{
    GError *error = nullptr;
    Element e;
    e.name = takeString(atspi_accessible_get_name(element, &error));
    g_clear_error(&error);
    e.role = takeString(atspi_accessible_get_role_name(element, &error));
    g_clear_error(&error);
    e.description = takeString(atspi_accessible_get_description(element, &error));
    g_clear_error(&error);
    e.checked = hasState(element, ATSPI_STATE_CHECKED);
    e.focused = hasState(element, ATSPI_STATE_FOCUSED);
    // Only combo boxes get a value, read from their text; the range 0 to -1 means all of it. For
    // other roles the field stays as it was created.
    if (e.role == QLatin1String("combo box")) {
        if (AtspiText *text = atspi_accessible_get_text_iface(element)) {
            e.value = takeString(atspi_text_get_text(text, 0, -1, &error));
            g_clear_error(&error);
            g_object_unref(text);
        }
    }
    if (AtspiComponent *component = atspi_accessible_get_component_iface(element)) {
        if (AtspiRect *rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error)) {
            e.extents = QRect(rect->x, rect->y, rect->width, rect->height);
            g_free(rect);
        }
        g_clear_error(&error);
        g_object_unref(component);
    }
    return e;
}

// Visits the showing elements below `element` (described as `holder`, none for the application)
// in tree order, each described with what holds it, with its depth below it, until `visit`
// answers true; answers whether it did.
bool walkShowing(AtspiAccessible *element,
    const std::function<bool(AtspiAccessible *, const Element &, int depth)> &visit, int depth = 0,
    const Element *holder = nullptr)
{
    // Bounds the recursion should a tree refer back to itself. Direct children have depth 0, so 41
    // levels are visited at most.
    if (depth > 40)
        return false;
    GError *error = nullptr;
    const gint count = atspi_accessible_get_child_count(element, &error);
    g_clear_error(&error);
    bool stopped = false;
    for (gint i = 0; i < count && !stopped; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(element, i, &error);
        g_clear_error(&error);
        // The count was taken before the loop, so a child may have gone by the time it is fetched.
        if (!child)
            continue;
        AtspiStateSet *states = atspi_accessible_get_state_set(child);
        // An element that is not showing is passed over together with everything below it.
        if (states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING)) {
            std::optional<Element> e = describe(child);
            // Names are put in front, so the nearest holder comes first: a button in the group
            // "Keys" of the window "Settings" gets "Keys", "Settings". A holder without a name
            // adds nothing to the list but still gives its role. Children of the application have
            // no holder and keep both fields empty.
            if (holder) {
                e->within = holder->within;
                if (!holder->name.isEmpty())
                    e->within.prepend(holder->name);
                e->parentRole = holder->role;
            }
            // The element itself is visited before its children, and a true answer skips them. The
            // description stays alive in this frame while the deeper calls point to it as their
            // holder.
            stopped = visit(child, *e, depth) || walkShowing(child, visit, depth + 1, &*e);
        }
        if (states)
            g_object_unref(states);
        g_object_unref(child);
    }
    return stopped;
}

// The first showing element below `element` that `match` accepts, with a reference the caller
// releases.
AtspiAccessible *search(AtspiAccessible *element, const std::function<bool(const Element &)> &match)
{
    AtspiAccessible *found = nullptr;
    walkShowing(element, [&](AtspiAccessible *child, const Element &e, int) {
        // The walk releases its own reference to the child after the visit, so a match needs one
        // more to outlive it.
        if (match(e))
            found = static_cast<AtspiAccessible *>(g_object_ref(child));
        return found != nullptr;
    });
    return found;
}

// Runs `use` on the application with that pid, read afresh (the tree changes under the test's
// input), until it answers true.
void withApplication(pid_t pid, const std::function<bool(AtspiAccessible *)> &use)
{
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return;
    GError *error = nullptr;
    const gint apps = atspi_accessible_get_child_count(desktop, &error);
    g_clear_error(&error);
    bool done = false;
    for (gint i = 0; i < apps && !done; ++i) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, &error);
        g_clear_error(&error);
        if (!app)
            continue;
        const guint appPid = atspi_accessible_get_process_id(app, &error);
        g_clear_error(&error);
        if (pid_t(appPid) == pid) {
            // Without the cache, names and states come from the program itself; a cached tree
            // could still show what was there before the last input.
            atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
            // If `use` answers false the loop goes on, so another application entry with the same
            // pid would get its turn.
            done = use(app);
        }
        g_object_unref(app);
    }
    g_object_unref(desktop);
}

AtspiAccessible *searchOnce(pid_t pid, const std::function<bool(const Element &)> &match)
{
    AtspiAccessible *found = nullptr;
    withApplication(pid, [&](AtspiAccessible *app) { return bool(found = search(app, match)); });
    return found;
}

// Polls for the element until `use` accepts it or the time is up; a search that gives up prints
// the tree it last read, so a failure on a busy machine says what was there instead.
bool withElement(pid_t pid, const std::function<bool(const Element &)> &match,
    const std::function<bool(AtspiAccessible *)> &use, std::chrono::milliseconds timeout)
{
    // Without a bus no amount of waiting helps, so this fails at once.
    if (!connect())
        return false;
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The search runs at least once, even with a timeout of zero.
    do {
        // Each round searches from the top again, so an element that was replaced, or that `use`
        // turned down, is looked up afresh and not reused.
        if (AtspiAccessible *found = searchOnce(pid, match)) {
            const bool used = use(found);
            g_object_unref(found);
            if (used)
                return true;
        }
        QThread::msleep(200);
    } while (std::chrono::steady_clock::now() < end);
    std::cerr << "An accessibility search found nothing it could use within " << timeout.count()
              << " ms; what the bus showed:\n"
              << dump(pid).toStdString();
    return false;
}

// The visitor answers false throughout, so the whole showing tree is written. Depth 0 is indented
// by two spaces and depth 1 by four, which puts them under the application's own line in dump().
void dumpInto(AtspiAccessible *element, QString &out)
{
    walkShowing(element, [&](AtspiAccessible *, const Element &e, int depth) {
        out += QString((depth + 1) * 2, QLatin1Char(' '))
            + QStringLiteral("%1 \"%2\" %3,%4 %5x%6%7\n")
                  .arg(e.role, e.name)
                  .arg(e.extents.x())
                  .arg(e.extents.y())
                  .arg(e.extents.width())
                  .arg(e.extents.height())
                  .arg(e.description.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(e.description));
        return false;
    });
}

} // namespace

QString dump(pid_t pid)
{
    if (!connect())
        return QStringLiteral("no accessibility bus\n");
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return QStringLiteral("no desktop\n");
    QString out;
    GError *error = nullptr;
    const gint apps = atspi_accessible_get_child_count(desktop, &error);
    g_clear_error(&error);
    for (gint i = 0; i < apps; ++i) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, &error);
        g_clear_error(&error);
        if (!app)
            continue;
        const guint appPid = atspi_accessible_get_process_id(app, &error);
        g_clear_error(&error);
        // Every application on the bus gets a line, but only the one asked for gets its tree. That
        // tells a program that never appeared on the bus from one whose element is missing.
        out += QStringLiteral("application %1 (pid %2)\n").arg(describe(app)->name).arg(appPid);
        if (pid_t(appPid) == pid) {
            atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
            dumpInto(app, out);
        }
        g_object_unref(app);
    }
    g_object_unref(desktop);
    return out;
}

bool connect()
{
    // The initialisation runs once in the process and its outcome is kept, failure included. The
    // environment that leads to the bus has to be set before the first call, as
    // startAccessibleSession does.
    static const bool connected = [] {
        const int result = atspi_init();
        return result == 0 || result == 1; // 1: already initialised
    }();
    return connected;
}

std::optional<Element> find(
    pid_t pid, const std::function<bool(const Element &)> &match, std::chrono::milliseconds timeout)
{
    std::optional<Element> element;
    withElement(
        pid,
        [&](const Element &e) {
            const bool matched = match(e);
            // The description is copied at the moment it matches. Reading the element again
            // afterwards could give other values than the ones `match` accepted.
            if (matched)
                element = e;
            return matched;
        },
        [](AtspiAccessible *) { return true; }, timeout);
    return element;
}

bool doAction(pid_t pid, const std::function<bool(const Element &)> &match, const QString &action,
    std::chrono::milliseconds timeout)
{
    return withElement(
        pid, match,
        [&](AtspiAccessible *found) {
            AtspiAction *actions = atspi_accessible_get_action_iface(found);
            // False sends withElement back to search again, so an element that offers no actions
            // yet gets more tries until the time is up.
            if (!actions)
                return false;
            GError *error = nullptr;
            const gint count = atspi_action_get_n_actions(actions, &error);
            g_clear_error(&error);
            bool done = false;
            for (gint i = 0; i < count && !done; ++i) {
                const QString name = takeString(atspi_action_get_action_name(actions, i, &error));
                g_clear_error(&error);
                // An empty `action` accepts any name, so the actions are tried in order until one
                // succeeds. With a name given, only actions called that are tried.
                if (action.isEmpty() || name == action) {
                    done = atspi_action_do_action(actions, i, &error);
                    g_clear_error(&error);
                }
            }
            g_object_unref(actions);
            return done;
        },
        timeout);
}

// Reads the tree once and does not wait, so an empty list may just mean that the elements have not
// appeared yet.
QList<Element> findAll(pid_t pid, const std::function<bool(const Element &)> &match)
{
    QList<Element> found;
    if (connect()) {
        withApplication(pid, [&](AtspiAccessible *app) {
            walkShowing(app, [&](AtspiAccessible *, const Element &e, int) {
                if (match(e))
                    found.append(e);
                return false;
            });
            return true;
        });
    }
    return found;
}

// Fills in what holds `element`, by its parents up to the application, as a screen reader names
// them when the focus arrives.
static void holders(AtspiAccessible *element, Element &e)
{
    GError *error = nullptr;
    AtspiAccessible *parent = atspi_accessible_get_parent(element, &error);
    g_clear_error(&error);
    for (int depth = 0; parent && depth < 40; ++depth) {
        const QString role = takeString(atspi_accessible_get_role_name(parent, &error));
        g_clear_error(&error);
        // Stopping here keeps the application's name out of `within`, as in walkShowing. The
        // reference to it is still held and is released after the loop.
        if (role == QLatin1String("application"))
            break;
        if (depth == 0)
            e.parentRole = role;
        const QString name = takeString(atspi_accessible_get_name(parent, &error));
        g_clear_error(&error);
        // Going outwards and appending gives the same order as in walkShowing, nearest holder
        // first.
        if (!name.isEmpty())
            e.within.append(name);
        // The next parent is fetched before the reference to the current one is given up.
        AtspiAccessible *next = atspi_accessible_get_parent(parent, &error);
        g_clear_error(&error);
        g_object_unref(parent);
        parent = next;
    }
    if (parent)
        g_object_unref(parent);
}

// The library's callback gets a bare pointer to this object, so it lives on the heap at a fixed
// address for as long as the follower does.
struct FocusFollower::Listener
{
    pid_t pid;
    AtspiEventListener *listener = nullptr;
    QList<Element> moves;

    static void onFocus(AtspiEvent *event, void *data)
    {
        auto *self = static_cast<Listener *>(data);
        GError *error = nullptr;
        // detail1 is 1 when an element gains the focus and 0 when it loses it. Events come from
        // every program on the bus, so the pid is compared too.
        if (event->detail1 == 1 && event->source
            && pid_t(atspi_accessible_get_process_id(event->source, &error)) == self->pid) {
            if (std::optional<Element> e = describe(event->source)) {
                // The holders are read when the event is handled, because an event names only the
                // element itself.
                holders(event->source, *e);
                self->moves.append(*e);
            }
        }
        g_clear_error(&error);
        // The callback owns the event and has to free it, also when it was not of interest.
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    // Lets the events that arrived so far reach onFocus.
    static void deliver()
    {
        // FALSE keeps each iteration from blocking, so this returns as soon as nothing is pending.
        while (g_main_context_iteration(nullptr, FALSE)) { }
    }
};

FocusFollower::FocusFollower(pid_t pid)
    : m_listener(std::make_unique<Listener>())
{
    m_listener->pid = pid;
    // With no bus the listener stays null: next() then waits out its time and returns nothing, and
    // the destructor has nothing to undo.
    if (!connect())
        return;
    m_listener->listener = atspi_event_listener_new(&Listener::onFocus, m_listener.get(), nullptr);
    GError *error = nullptr;
    atspi_event_listener_register(m_listener->listener, "object:state-changed:focused", &error);
    g_clear_error(&error);
}

FocusFollower::~FocusFollower()
{
    if (!m_listener->listener)
        return;
    GError *error = nullptr;
    // The event name has to be the one used to register. This comes before the Listener is
    // destroyed, since a later event would reach onFocus with a dangling pointer.
    atspi_event_listener_deregister(m_listener->listener, "object:state-changed:focused", &error);
    g_clear_error(&error);
    g_object_unref(m_listener->listener);
}

void FocusFollower::forget()
{
    // Events that have arrived but were not handled yet are brought in first; otherwise they would
    // turn up after the clearing as if they were new.
    Listener::deliver();
    m_listener->moves.clear();
}

std::optional<Element> FocusFollower::next(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        Listener::deliver();
        // The oldest move is handed out and the others stay queued, so repeated calls replay the
        // focus in the order it moved.
        if (!m_listener->moves.isEmpty())
            return m_listener->moves.takeFirst();
        QThread::msleep(10);
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

std::optional<Element> findNamed(pid_t pid, const QString &name, const QString &role, std::chrono::milliseconds timeout)
{
    // The name has to match exactly, while an empty role accepts any.
    return find(
        pid, [&](const Element &e) { return e.name == name && (role.isEmpty() || e.role == role); }, timeout);
}

} // namespace AccessibleTree
