#pragma once

#include "Platform/PointerArea.h"
#include "Platform/X11/X11Connection.h"

#include <xcb/xcb.h>

class X11Cursors;

// A pointer area on X11: an input-only window (it has no pixels at all) that the window manager
// never sees, with the cursor of the shape asked for. A press on it grabs the pointer for it
// until the release, so the motion in between reaches it wherever the pointer goes. The floating
// panels keep it in its place among themselves.
class X11PointerArea final : public PointerArea
{
    Q_OBJECT

public:
    X11PointerArea(X11Connection &connection, X11Cursors &cursors, const QString &kind);
    ~X11PointerArea() override;

    xcb_window_t window() const { return m_window; }

    QRect geometry() const override { return m_geometry; }
    void setGeometry(const QRect &frame) override;
    void setCursor(Qt::CursorShape cursor) override;
    void show() override;
    void hide() override;
    bool isVisible() const override { return m_visible; }

Q_SIGNALS:
    // After it was mapped: the panels put it in its place.
    void shown();

private:
    void handleEvent(const xcb_generic_event_t *event);

    X11Connection &m_x;
    X11Cursors &m_cursors;
    xcb_window_t m_window = XCB_NONE;
    QRect m_geometry{0, 0, 1, 1};
    bool m_visible = false;
    bool m_held = false;
};
