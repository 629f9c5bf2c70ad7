#pragma once

#include <QCoreApplication>
#include <QEvent>

// Lets what the last step posted happen, as a return to the event loop would: first the widgets a
// page retired while one of their own signals was running, then whatever else is waiting.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
