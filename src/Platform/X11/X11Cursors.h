#pragma once

#include <Qt>

#include <xcb/xcb.h>

#include <map>

class X11Connection;
struct xcb_cursor_context_t;

// The desktop's cursors by shape, loaded from its cursor theme (as the toolkit loads its own)
// on first use and kept until this goes.
class X11Cursors
{
public:
    explicit X11Cursors(X11Connection &connection);
    ~X11Cursors();
    X11Cursors(const X11Cursors &) = delete;
    X11Cursors &operator=(const X11Cursors &) = delete;

    // XCB_NONE when the theme has none of the shape's names.
    xcb_cursor_t cursor(Qt::CursorShape shape);

private:
    X11Connection &m_x;
    xcb_cursor_context_t *m_context = nullptr;
    std::map<Qt::CursorShape, xcb_cursor_t> m_loaded;
};
