#include <atspi/atspi.h>

#include "support/AccessibleTree.h"

#include <QThread>

namespace AccessibleTree {

namespace {

QString takeString(gchar *text)
{
    const QString result = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return result;
}

bool hasState(AtspiAccessible *element, AtspiStateType state)
{
    AtspiStateSet *states = atspi_accessible_get_state_set(element);
    const bool has = states && atspi_state_set_contains(states, state);
    if (states)
        g_object_unref(states);
    return has;
}

bool isShowing(AtspiAccessible *element)
{
    return hasState(element, ATSPI_STATE_SHOWING);
}

std::optional<Element> describe(AtspiAccessible *element)
{
    GError *error = nullptr;
    Element e;
    e.name = takeString(atspi_accessible_get_name(element, &error));
    g_clear_error(&error);
    e.role = takeString(atspi_accessible_get_role_name(element, &error));
    g_clear_error(&error);
    e.checked = hasState(element, ATSPI_STATE_CHECKED);
    e.focused = hasState(element, ATSPI_STATE_FOCUSED);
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

// The first showing element below `element` that `match` accepts, with a reference the caller
// releases.
AtspiAccessible *search(AtspiAccessible *element, const std::function<bool(const Element &)> &match, int depth)
{
    if (depth > 40)
        return nullptr;
    GError *error = nullptr;
    const gint count = atspi_accessible_get_child_count(element, &error);
    g_clear_error(&error);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(element, i, &error);
        g_clear_error(&error);
        if (!child)
            continue;
        AtspiAccessible *found = nullptr;
        if (isShowing(child)) {
            const std::optional<Element> e = describe(child);
            if (e && match(*e))
                found = static_cast<AtspiAccessible *>(g_object_ref(child));
            else
                found = search(child, match, depth + 1);
        }
        g_object_unref(child);
        if (found)
            return found;
    }
    return nullptr;
}

// The showing elements below `element` that read as focused, in tree order, each with a
// reference the caller releases.
void collectFocused(AtspiAccessible *element, int depth, QList<AtspiAccessible *> &found)
{
    if (depth > 40)
        return;
    GError *error = nullptr;
    const gint count = atspi_accessible_get_child_count(element, &error);
    g_clear_error(&error);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(element, i, &error);
        g_clear_error(&error);
        if (!child)
            continue;
        AtspiStateSet *states = atspi_accessible_get_state_set(child);
        const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
        const bool focused = showing && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
        if (states)
            g_object_unref(states);
        if (focused)
            found.append(static_cast<AtspiAccessible *>(g_object_ref(child)));
        if (showing)
            collectFocused(child, depth + 1, found);
        g_object_unref(child);
    }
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
            atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
            done = use(app);
        }
        g_object_unref(app);
    }
    g_object_unref(desktop);
}

AtspiAccessible *searchOnce(pid_t pid, const std::function<bool(const Element &)> &match)
{
    AtspiAccessible *found = nullptr;
    withApplication(pid, [&](AtspiAccessible *app) { return bool(found = search(app, match, 0)); });
    return found;
}

void collect(AtspiAccessible *element, const std::function<bool(const Element &)> &match, int depth,
    QList<Element> &found)
{
    if (depth > 40)
        return;
    GError *error = nullptr;
    const gint count = atspi_accessible_get_child_count(element, &error);
    g_clear_error(&error);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(element, i, &error);
        g_clear_error(&error);
        if (!child)
            continue;
        if (isShowing(child)) {
            const std::optional<Element> e = describe(child);
            if (e && match(*e))
                found.append(*e);
            collect(child, match, depth + 1, found);
        }
        g_object_unref(child);
    }
}

// Polls for the element until `use` accepts it or the time is up.
bool withElement(pid_t pid, const std::function<bool(const Element &)> &match,
    const std::function<bool(AtspiAccessible *)> &use, std::chrono::milliseconds timeout)
{
    if (!connect())
        return false;
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        if (AtspiAccessible *found = searchOnce(pid, match)) {
            const bool used = use(found);
            g_object_unref(found);
            if (used)
                return true;
        }
        QThread::msleep(200);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

void dumpInto(AtspiAccessible *element, int depth, QString &out)
{
    if (depth > 40)
        return;
    GError *error = nullptr;
    const gint count = atspi_accessible_get_child_count(element, &error);
    g_clear_error(&error);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(element, i, &error);
        g_clear_error(&error);
        if (!child)
            continue;
        if (isShowing(child)) {
            const std::optional<Element> e = describe(child);
            out += QString(depth * 2, QLatin1Char(' '))
                + QStringLiteral("%1 \"%2\" %3,%4 %5x%6\n")
                      .arg(e->role, e->name)
                      .arg(e->extents.x())
                      .arg(e->extents.y())
                      .arg(e->extents.width())
                      .arg(e->extents.height());
            dumpInto(child, depth + 1, out);
        }
        g_object_unref(child);
    }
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
        out += QStringLiteral("application %1 (pid %2)\n").arg(describe(app)->name).arg(appPid);
        if (pid_t(appPid) == pid) {
            atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
            dumpInto(app, 1, out);
        }
        g_object_unref(app);
    }
    g_object_unref(desktop);
    return out;
}

bool connect()
{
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
        pid, match, [&](AtspiAccessible *found) { return bool(element = describe(found)); }, timeout);
    return element;
}

bool doAction(
    pid_t pid, const std::function<bool(const Element &)> &match, const QString &action, std::chrono::milliseconds timeout)
{
    return withElement(
        pid, match,
        [&](AtspiAccessible *found) {
            AtspiAction *actions = atspi_accessible_get_action_iface(found);
            if (!actions)
                return false;
            GError *error = nullptr;
            const gint count = atspi_action_get_n_actions(actions, &error);
            g_clear_error(&error);
            bool done = false;
            for (gint i = 0; i < count && !done; ++i) {
                const QString name = takeString(atspi_action_get_action_name(actions, i, &error));
                g_clear_error(&error);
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

QList<Element> findAll(pid_t pid, const std::function<bool(const Element &)> &match)
{
    QList<Element> found;
    if (connect()) {
        withApplication(pid, [&](AtspiAccessible *app) {
            collect(app, match, 0, found);
            return true;
        });
    }
    return found;
}

std::optional<Element> focused(pid_t pid)
{
    std::optional<Element> element;
    if (!connect())
        return element;
    withApplication(pid, [&](AtspiAccessible *app) {
        QList<AtspiAccessible *> chain;
        collectFocused(app, 0, chain);
        // A control and the part its focus is passed on to read as focused together (a scroll area
        // and its viewport, a search box and its field): the one with the keyboard is the deepest
        // that has a name, else the deepest.
        for (qsizetype i = chain.size() - 1; i >= 0 && !(element && !element->name.isEmpty()); --i) {
            const std::optional<Element> e = describe(chain[i]);
            if (e && (!element || !e->name.isEmpty()))
                element = e;
        }
        for (AtspiAccessible *e : chain)
            g_object_unref(e);
        return true;
    });
    return element;
}

std::optional<Element> findNamed(pid_t pid, const QString &name, const QString &role, std::chrono::milliseconds timeout)
{
    return find(
        pid, [&](const Element &e) { return e.name == name && (role.isEmpty() || e.role == role); }, timeout);
}

} // namespace AccessibleTree
