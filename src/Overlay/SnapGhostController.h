#pragma once

#include <QObject>
#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

class FloatingPanels;
class Preferences;
class ReducedMotion;
class Scheduler;
class SnapGhostPanel;

// Marks every snap with a ghost: a translucent rounded rectangle in the accent colour that
// springs from the window's old frame to its new one and fades out, all within half a second.
// Purely visual: it never takes the mouse and never touches the window. Several snaps in quick
// succession give several ghosts at once, each with its own panel, removed 0.5 s after it
// appeared.
class SnapGhostController : public QObject
{
    Q_OBJECT

public:
    SnapGhostController(const Preferences &preferences, const ReducedMotion &reducedMotion, FloatingPanels &panels,
        Scheduler &scheduler, QObject *parent = nullptr);
    ~SnapGhostController() override;

    // A window is about to move from `fromAX` to `toAX` (window space). Called by the snap
    // feedback handler inside the mover, so it only makes and queues the ghost; the ghost shows
    // on the next turn of the event loop and never delays the move.
    void animate(const QRectF &fromAX, const QRectF &toAX);

    // The ghosts on screen or about to show, oldest first.
    std::vector<SnapGhostPanel *> inFlight() const;

private:
    void start(SnapGhostPanel *panel);
    void remove(SnapGhostPanel *panel);

    const Preferences &m_preferences;
    const ReducedMotion &m_reducedMotion;
    FloatingPanels &m_panels;
    Scheduler &m_scheduler;
    std::vector<std::unique_ptr<SnapGhostPanel>> m_inFlight;
};
