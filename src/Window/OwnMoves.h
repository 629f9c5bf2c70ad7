#pragma once

#include "Platform/WindowRef.h"

#include <QHash>
#include <QObject>
#include <QRectF>

#include <chrono>

class WindowSystem;

// When the program itself last asked the window manager to move or resize each window, as
// WindowMover notes it. The window manager applies a request a little later, sometimes in steps
// (un-maximise, then move, then the size it allows), so the frames the server reports for a window
// in the settle time after such a request are the program's doing: whoever watches windows for the
// user dragging them (the drag monitor) must not read them as the user's. A busy window manager
// may take a good part of a second to answer. Once the window has been seen where it was asked to
// go, the request has landed: what the window does next is someone else's doing, however soon.
//
// One record per WindowSystem, kept by it (as its child) for its life, so that every mover and
// every watcher of the same desktop share it.
class OwnMoves final : public QObject
{
    Q_OBJECT

public:
    using Duration = std::chrono::milliseconds;
    static constexpr Duration settleTime{1000};
    // How far a frame may be from the target and still count as having landed there.
    static constexpr double landingTolerance = 2;

    // The record of `windows`, made on first use.
    static OwnMoves &of(WindowSystem &windows);

    // `now` on a monotonic clock (Scheduler::monotonicNow()). A request for a position only
    // leaves the size to the window.
    void note(WindowRef window, Duration now, const QRectF &target);
    void notePosition(WindowRef window, Duration now, const QPointF &target);
    // Whether a frame of the window reported at `now` may come from a request of ours made at
    // `since` or later that has not landed yet.
    bool explains(WindowRef window, Duration since, Duration now) const;
    // The window was seen at `frame`: a request of ours that this frame fulfils has landed.
    void seen(WindowRef window, const QRectF &frame);

private:
    explicit OwnMoves(WindowSystem &windows);

    struct Request
    {
        Duration at;
        QRectF target;
        bool positionOnly = false;
        bool landed = false;
    };
    void insert(WindowRef window, const Request &request);

    QHash<WindowRef, Request> m_latest;
};
