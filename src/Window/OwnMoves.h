#pragma once

#include "Platform/WindowInfo.h"
#include "Platform/WindowRef.h"

#include <QHash>
#include <QObject>
#include <QRectF>

#include <chrono>
#include <optional>

class WindowSystem;

// When and where the program itself last asked the window manager to move or resize each window,
// as WindowMover notes it, and whether the window manager has answered.
//
// The window manager applies a request a little later, sometimes in steps (un-maximise, then
// move, then the size it allows), so the frames the server reports for a window in the settle
// time after such a request are the program's doing: whoever watches windows for the user
// dragging them (the drag monitor) must not read them as the user's. A busy window manager may
// take a good part of a second to answer.
//
// The window manager's answer is the frame the program got. Not every window can take every
// frame: a terminal sizes itself in character cells, a fixed-size window keeps its size, a window
// with a large minimum size stays larger than a zone. So a request has landed once the window
// manager has answered it: with the first frame reported after it, or with a frame that is where
// the window was sent as far as the window can go (within its own size steps of the target). What
// the window does after that is someone else's doing, however soon. And as long as the window
// stands where the request landed, it is where it was sent: every action reasons with the frame
// it was sent to (placedFrame), so a terminal one cell short of its zone is in that zone.
//
// One record per WindowSystem, kept by it (as its child) for its life, so that every mover and
// every watcher of the same desktop share it. A window's entry goes when the window does.
class OwnMoves final : public QObject
{
    Q_OBJECT

public:
    using Duration = std::chrono::milliseconds;
    static constexpr Duration settleTime{1000};
    // How far a frame may be from the target, as the window can take it, and still count as
    // having landed there (the server works in whole pixels, targets may not).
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
    // The window was read at `frame`: a request of ours that this frame fulfils, as far as the
    // window can go, has landed.
    void seen(WindowRef window, const QRectF &frame);
    // The server reported `frame` for the window at `now`, after our request: within the settle
    // time that is the window manager's answer, so the request has landed there, whatever frame
    // the window took.
    void answered(WindowRef window, const QRectF &frame, Duration now);

    // Whether the window, at `frame`, has moved since our last request for it landed: someone
    // else (the user dragging it) has it now, and the request is not to be sent again.
    bool movedSinceLanding(WindowRef window, const QRectF &frame) const;

    // Where the window stands as far as placing it goes: the frame it was last sent to while
    // it stands where that request landed (or, not yet answered, where it can take that frame);
    // otherwise the frame read. `read` holds the frame, its extents and the size hints
    // (WindowInfo::Frame).
    QRectF placedFrame(const WindowInfo &read) const;
    // The same, reading the window; none when it is gone.
    std::optional<QRectF> placedFrame(WindowRef window) const;

private:
    explicit OwnMoves(WindowSystem &windows);

    struct Request
    {
        Duration at;
        QRectF target;
        bool positionOnly = false;
        bool landed = false;
        // The frame the window manager answered with, when it was seen.
        std::optional<QRectF> landedAt;
    };
    // Whether the frame is where the request sends the window, as far as the window can go.
    static bool fulfils(const Request &request, const WindowInfo &read);

    WindowSystem &m_windows;
    QHash<WindowRef, Request> m_latest;
};
