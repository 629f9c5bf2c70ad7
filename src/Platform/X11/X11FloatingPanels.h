#pragma once

#include "Platform/FloatingPanels.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11NextTurn.h"

#include <QList>
#include <QPointer>
#include <QWindow>

#include <cstdint>
#include <memory>

class X11Connection;
class X11Cursors;
class X11PointerArea;
class X11SelectionOwner;

// Floating panels on X11. The widgets make themselves override-redirect windows (the window
// manager never sees them, so they are on every desktop and never take the focus); this keeps
// their order among each other and above every managed window, gives click-through panels an
// empty input shape, and follows the compositing manager: whoever owns _NET_WM_CM_S<screen>,
// watched through its selection.
//
// A window manager may raise a frame above everything when it activates or maps a window; the
// panels are put back on top whenever the managed windows' stacking order changes.
class X11FloatingPanels final : public FloatingPanels
{
    Q_OBJECT

public:
    explicit X11FloatingPanels(X11Connection &connection, QObject *parent = nullptr);
    ~X11FloatingPanels() override;

    void adopt(QWindow &window, const Options &options) override;
    void release(QWindow &window) override;
    void restack(QWindow &window) override;
    bool isCompositorRunning() const override { return m_compositorRunning; }
    bool hasKeyboardFocus(const QWindow &window) const override;
    bool grabKeyboard(QWindow &window) override;
    void releaseKeyboard(QWindow &window) override;
    std::unique_ptr<PointerArea> makePointerArea(Level level, const QString &kind) override;

private:
    struct Panel
    {
        QPointer<QWindow> window;
        Options options;
        int raisedAt = 0;
    };
    struct Area
    {
        QPointer<X11PointerArea> area;
        Level level = Level::Overlay;
        int raisedAt = 0;
    };

    void handleEvent(const void *event);
    void compositorOwnerChanged(std::uint32_t owner);
    void restackAll();
    void restackSoon();
    void makeClickThrough(std::uint32_t xid);

    X11Connection &m_x;
    std::unique_ptr<X11SelectionOwner> m_compositor;
    std::uint32_t m_stackingAtom = 0;
    bool m_compositorRunning = false;
    X11NextTurn m_restackSoon{this, [this] { restackAll(); }};
    QList<Panel> m_panels;
    QList<Area> m_areas;
    std::unique_ptr<X11Cursors> m_cursors;
    int m_raises = 0;
};
