/*
 * Loads cursors by shape from the theme through one cursor context and keeps the results in a map,
 * whose cursors the destructor frees on the server. The context is made at the first lookup that
 * needs it. The connection is held by reference and must outlive this object, as the destructor
 * uses it.
 */
#include "Platform/X11/X11Cursors.h"

#include "Platform/X11/X11Connection.h"

#include <xcb/xcb_cursor.h>
#include <xcb/xfixes.h>

#include <QList>

#include <cstring>

namespace {

// The names a theme may give each shape, the toolkit's own first.
QList<const char *> namesOf(Qt::CursorShape shape)
{
    switch (shape) {
    case Qt::SizeHorCursor:
        return {"size_hor", "ew-resize", "sb_h_double_arrow"};
    case Qt::SizeVerCursor:
        return {"size_ver", "ns-resize", "sb_v_double_arrow"};
    default:
        return {"left_ptr", "default"};
    }
}

xcb_screen_t *screenOf(xcb_connection_t *c, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem && i < number; ++i)
        xcb_screen_next(&it);
    return it.rem ? it.data : nullptr;
}

} // namespace

X11Cursors::X11Cursors(X11Connection &connection)
    : m_x(connection)
{ }

X11Cursors::~X11Cursors()
{
    if (!m_x.isConnected())
        return;
    for (const auto &[shape, cursor] : m_loaded) {
        if (cursor != XCB_NONE)
            xcb_free_cursor(m_x.xcb(), cursor);
    }
    if (m_context)
        xcb_cursor_context_free(m_context);
    // Freeing a cursor has no reply, so the buffered requests need this push.
    m_x.flush();
}

xcb_cursor_t X11Cursors::cursor(Qt::CursorShape shape)
{
    if (const auto known = m_loaded.find(shape); known != m_loaded.end())
        return known->second;
    if (!m_x.isConnected())
        return XCB_NONE;
    if (!m_context) {
        xcb_screen_t *screen = screenOf(m_x.xcb(), m_x.screenNumber());
        if (!screen || xcb_cursor_context_new(m_x.xcb(), screen, &m_context) < 0) {
            // Nothing is kept for the shape here, so the next call tries again.
            m_context = nullptr;
            return XCB_NONE;
        }
    }
    xcb_cursor_t cursor = XCB_NONE;
    const QList<const char *> names = namesOf(shape);
    for (const char *name : names) {
        // For the horizontal shape, a theme with just "ew-resize" fails on "size_hor", loads the
        // second name and has it labelled "size_hor".
        cursor = xcb_cursor_load_cursor(m_context, name);
        if (cursor == XCB_NONE)
            continue;
        // Named as the toolkit names the same cursor, for whoever asks the server what it shows.
        const char *first = names.first();
        xcb_xfixes_set_cursor_name(m_x.xcb(), cursor, std::uint16_t(std::strlen(first)), first);
        break;
    }
    // XCB_NONE is kept too: a shape the theme lacks is not looked up again.
    m_loaded[shape] = cursor;
    return cursor;
}
