#pragma once

#include "Platform/WindowRef.h"

#include <QObject>
#include <QRectF>

#include <optional>

// What the window manager does with a window while the user drags it: which managed window lies
// under the pointer when a button goes down, the frames the server reports for chosen windows
// afterwards, and the requests of windows that draw their own title bar to be moved by the window
// manager (_NET_WM_MOVERESIZE). It only observes; nothing is grabbed or changed.
//
// Frames are outer frames in window space, as the server reports them (never a request of ours
// that is still pending), so a frame read at the press and a later report compare like for like.
class DragObserver : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts observing; false when the desktop cannot be observed (then nothing is reported).
    // Starting a running observer does nothing.
    virtual bool start() = 0;
    // Stops observing and forgets every followed window.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // The managed window under the pointer now: the client, not the window manager's frame
    // around it. None over the desktop, over a dock and over windows nobody manages (our own
    // panels among them).
    virtual std::optional<WindowRef> windowUnderPointer() = 0;
    // Whether the pointer is over a window of this program that nobody manages (a panel, a seam
    // handle, a place that takes the pointer for a panel): a press there is the program's own,
    // and drags no window of anyone.
    virtual bool isOwnPanelUnderPointer() = 0;
    // Reads the window's frame as the server has it now and, until forgetAll(), reports each new
    // frame of it through frameReported. None when the window is gone.
    virtual std::optional<QRectF> follow(WindowRef window) = 0;
    virtual void forgetAll() = 0;

Q_SIGNALS:
    // The server moved or resized a followed window.
    void frameReported(WindowRef window, const QRectF &frame);
    // A followed window was closed, destroyed or withdrawn: nobody drags it any more.
    void windowGone(WindowRef window);
    // A window asked the window manager to move it interactively, with the pointer or the
    // keyboard (its own title bar was grabbed). Reported for any window.
    void moveRequested(WindowRef window);
};
