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

bool isShowing(AtspiAccessible *element)
{
    AtspiStateSet *states = atspi_accessible_get_state_set(element);
    const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    if (states)
        g_object_unref(states);
    return showing;
}

std::optional<Element> describe(AtspiAccessible *element)
{
    GError *error = nullptr;
    Element e;
    e.name = takeString(atspi_accessible_get_name(element, &error));
    g_clear_error(&error);
    e.role = takeString(atspi_accessible_get_role_name(element, &error));
    g_clear_error(&error);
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

std::optional<Element> search(AtspiAccessible *element, const std::function<bool(const Element &)> &match, int depth)
{
    if (depth > 40)
        return std::nullopt;
    GError *error = nullptr;
    const gint count = atspi_accessible_get_child_count(element, &error);
    g_clear_error(&error);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(element, i, &error);
        g_clear_error(&error);
        if (!child)
            continue;
        std::optional<Element> found;
        if (isShowing(child)) {
            const std::optional<Element> e = describe(child);
            if (e && match(*e))
                found = e;
            else
                found = search(child, match, depth + 1);
        }
        g_object_unref(child);
        if (found)
            return found;
    }
    return std::nullopt;
}

std::optional<Element> searchOnce(pid_t pid, const std::function<bool(const Element &)> &match)
{
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return std::nullopt;
    GError *error = nullptr;
    const gint apps = atspi_accessible_get_child_count(desktop, &error);
    g_clear_error(&error);
    std::optional<Element> found;
    for (gint i = 0; i < apps && !found; ++i) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, &error);
        g_clear_error(&error);
        if (!app)
            continue;
        const guint appPid = atspi_accessible_get_process_id(app, &error);
        g_clear_error(&error);
        if (pid_t(appPid) == pid) {
            // Read afresh on every pass: the tree changes under the test's input.
            atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
            found = search(app, match, 0);
        }
        g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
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
    if (!connect())
        return std::nullopt;
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        if (std::optional<Element> found = searchOnce(pid, match))
            return found;
        QThread::msleep(200);
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

std::optional<Element> findNamed(pid_t pid, const QString &name, const QString &role, std::chrono::milliseconds timeout)
{
    return find(
        pid, [&](const Element &e) { return e.name == name && (role.isEmpty() || e.role == role); }, timeout);
}

} // namespace AccessibleTree
