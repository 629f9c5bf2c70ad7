#pragma once

#include "Platform/DragObserver.h"

#include <QSet>

class SimPlatform;

// The drag observation of the simulated desktop: the window under the simulated pointer, the
// frames the simulated window manager applies, the followed windows that close, and move
// requests scripted with requestMove() (a window that draws its own title bar being grabbed
// there).
class SimDragObserver final : public DragObserver
{
    Q_OBJECT

public:
    explicit SimDragObserver(SimPlatform &sim);

    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }
    std::optional<WindowRef> windowUnderPointer() override;
    // A shown panel that takes the pointer, or a shown pointer area, under the pointer.
    bool isOwnPanelUnderPointer() override;
    std::optional<QRectF> follow(WindowRef window) override;
    void forgetAll() override { m_followed.clear(); }

    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }
    // The window asks the window manager for an interactive move.
    void requestMove(WindowRef window);
    bool isFollowing(WindowRef window) const { return m_followed.contains(window); }

private:
    void frameChanged(WindowRef window);

    SimPlatform &m_sim;
    QSet<WindowRef> m_followed;
    bool m_running = false;
    bool m_unavailable = false;
};
