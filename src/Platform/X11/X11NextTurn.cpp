#include "Platform/X11/X11NextTurn.h"

#include <QMetaObject>

#include <utility>

X11NextTurn::X11NextTurn(QObject *context, std::function<void()> task)
    : m_context(context)
    , m_task(std::move(task))
{ }

void X11NextTurn::request()
{
    if (m_requested)
        return;
    m_requested = true;
    // Queued calls to a context that is destroyed are dropped with it, and this object goes
    // with its context.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_requested = false;
            m_task();
        },
        Qt::QueuedConnection);
}
