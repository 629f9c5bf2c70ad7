#pragma once

#include "Platform/Scheduler.h"

#include <QObject>

#include <chrono>
#include <optional>

class LayoutStore;

// The library save that quick edits put off. A save rewrites the whole library, far slower than
// a keystroke on a large one, so the edits of a burst (the letters typed into a layout's name, a
// run of arrow nudges) are written to the store at once and share one save, made once they pause
// for `delay`, or at once through flush() (the field losing the focus, the page going away,
// quit). A save made by anything else in between covers them.
class DeferredSave : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds delay{300};

    DeferredSave(LayoutStore &store, Scheduler &scheduler, QObject *parent = nullptr);
    ~DeferredSave() override;

    // Puts the save off until the edits pause.
    void later();
    void flush();
    bool pending() const { return m_timer.has_value(); }

private:
    void cancel();

    LayoutStore &m_store;
    Scheduler &m_scheduler;
    std::optional<Scheduler::TimerId> m_timer;
};
