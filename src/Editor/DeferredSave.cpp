/*
 * Keeps at most one timer, whose presence means a save is owed; every path clears it before
 * saving.
 */
#include "Editor/DeferredSave.h"

#include "Persistence/LayoutStore.h"

#include <QCoreApplication>

DeferredSave::DeferredSave(LayoutStore &store, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_scheduler(scheduler)
{
    // An edit made just before quitting is saved even when the page outlives the event loop.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &DeferredSave::flush);
    connect(&m_store, &LayoutStore::saved, this, &DeferredSave::cancel);
}

DeferredSave::~DeferredSave()
{
    // This also cancels the timer, whose callback uses this object.
    flush();
}

void DeferredSave::later()
{
    // Each edit restarts the wait: edits at 0 and 200 ms give one save at 500 ms.
    cancel();
    m_timer = m_scheduler.after(delay, [this] {
        m_timer.reset();
        m_store.save();
    });
}

void DeferredSave::flush()
{
    if (!m_timer)
        return;
    cancel();
    m_store.save();
}

void DeferredSave::cancel()
{
    if (!m_timer)
        return;
    m_scheduler.cancel(*m_timer);
    m_timer.reset();
}
