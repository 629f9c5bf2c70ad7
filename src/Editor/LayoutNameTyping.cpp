#include "Editor/LayoutNameTyping.h"

#include "Editor/LayoutIndex.h"
#include "Persistence/LayoutStore.h"

#include <QCoreApplication>

LayoutNameTyping::LayoutNameTyping(LayoutStore &store, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_scheduler(scheduler)
{
    // A name typed just before quitting is saved even when the page outlives the event loop.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &LayoutNameTyping::flush);
}

LayoutNameTyping::~LayoutNameTyping()
{
    flush();
}

QString LayoutNameTyping::name(qsizetype idx) const
{
    const QList<Layout> &layouts = m_store.layouts();
    return LayoutIndex::valid(idx, layouts.size()) ? layouts[idx].name : QString();
}

void LayoutNameTyping::setName(qsizetype idx, const QString &name)
{
    if (!LayoutIndex::valid(idx, m_store.layouts().size()))
        return;
    QList<Layout> layouts = m_store.layouts();
    layouts[idx].name = name;
    m_store.setLayouts(std::move(layouts));
    // A save rewrites the whole library, far slower than a keystroke on a large one: the
    // keystrokes of a burst share one save.
    if (m_saveTimer)
        m_scheduler.cancel(*m_saveTimer);
    m_saveTimer = m_scheduler.after(saveDelay, [this] {
        m_saveTimer.reset();
        m_store.save();
    });
}

void LayoutNameTyping::flush()
{
    if (!m_saveTimer)
        return;
    m_scheduler.cancel(*m_saveTimer);
    m_saveTimer.reset();
    m_store.save();
}
