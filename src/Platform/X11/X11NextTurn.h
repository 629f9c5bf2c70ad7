#pragma once

#include <QObject>

#include <functional>

// A task run once on the next turn of the event loop, however often it is asked for until then:
// work that waits for the events in front of it, or that a burst of events asks for many times.
// The task runs in the thread of `context` and not at all once `context` is gone; the owner of a
// member of this kind is usually the context itself.
//
//     X11NextTurn m_restack{this, [this] { restackAll(); }};
//     m_restack.request(); m_restack.request();   // restackAll() runs once, on the next turn
class X11NextTurn
{
public:
    X11NextTurn(QObject *context, std::function<void()> task);
    X11NextTurn(const X11NextTurn &) = delete;
    X11NextTurn &operator=(const X11NextTurn &) = delete;

    void request();
    bool isRequested() const { return m_requested; }

private:
    QObject *m_context;
    std::function<void()> m_task;
    bool m_requested = false;
};
