/*
 * Answers drag questions from the simulated desktop's own state and turns its window signals into
 * drag reports. Nothing is found, followed or reported until start() succeeds. follow() adds a
 * window to m_followed, and from then on its frame changes and its closing are passed on until
 * stop() or forgetAll() empties the set.
 */
#include "Platform/Sim/SimDragObserver.h"

#include "Platform/Sim/SimFloatingPanels.h"
#include "Platform/Sim/SimPlatform.h"

#include <QWindow>

SimDragObserver::SimDragObserver(SimPlatform &sim)
    : m_sim(sim)
{
    connect(&m_sim.windows(), &WindowSystem::windowFrameChanged, this, &SimDragObserver::frameChanged);
    connect(&m_sim.windows(), &WindowSystem::windowDestroyed, this, [this](WindowRef window) {
        // remove() tells whether the window was followed, so a window that closes is reported at
        // most once and others not at all.
        if (m_followed.remove(window) && m_running)
            Q_EMIT windowGone(window);
    });
}

bool SimDragObserver::start()
{
    if (m_unavailable)
        return false;
    m_running = true;
    return true;
}

void SimDragObserver::stop()
{
    m_running = false;
    m_followed.clear();
}

std::optional<WindowRef> SimDragObserver::windowUnderPointer()
{
    if (!m_running)
        return std::nullopt;
    const QPointF at = m_sim.pointer().state().position;
    // The order comes topmost first, so the first hit is the window the user sees there.
    for (WindowRef window : m_sim.windows().stackingOrder()) {
        const auto info = m_sim.windows().windowInfo(window, WindowInfo::Frame | WindowInfo::State | WindowInfo::Type);
        if (!info || !info->viewable || info->isDesktopElement())
            continue;
        // The frame in info may be one that was only requested; the hit test needs the one the
        // window has now.
        const QRectF frame = m_sim.window(window).frame;
        // Right and bottom edges are excluded: of two windows spanning 0 to 100 and 100 to 200, x
        // = 100 hits only the second.
        if (at.x() >= frame.left() && at.x() < frame.right() && at.y() >= frame.top() && at.y() < frame.bottom())
            return window;
    }
    return std::nullopt;
}

bool SimDragObserver::isOwnPanelUnderPointer()
{
    if (!m_running)
        return false;
    const QPoint at = m_sim.pointer().state().position.toPoint();
    SimFloatingPanels &panels = m_sim.panels();
    for (const SimPointerArea *area : panels.pointerAreas()) {
        if (area->isVisible() && area->geometry().contains(at))
            return true;
    }
    for (const QWindow *window : panels.stack()) {
        const FloatingPanels::Options *options = panels.options(*window);
        if (options && !options->clickThrough && window->geometry().contains(at))
            return true;
    }
    return false;
}

std::optional<QRectF> SimDragObserver::follow(WindowRef window)
{
    if (!m_running || !m_sim.contains(window))
        return std::nullopt;
    m_followed.insert(window);
    return m_sim.window(window).frame;
}

void SimDragObserver::requestMove(WindowRef window)
{
    if (m_running)
        Q_EMIT moveRequested(window);
}

void SimDragObserver::frameChanged(WindowRef window)
{
    if (m_running && m_followed.contains(window) && m_sim.contains(window))
        Q_EMIT frameReported(window, m_sim.window(window).frame);
}
