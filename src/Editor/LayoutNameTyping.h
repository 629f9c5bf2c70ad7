#pragma once

#include "Platform/Scheduler.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class LayoutStore;

// The header's name field writes every keystroke into the store at once, never as an undo step;
// the save follows once typing pauses for saveDelay, or at once through flush (Return, focus
// leaving the field, the page going away, quit).
class LayoutNameTyping : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds saveDelay{300};

    LayoutNameTyping(LayoutStore &store, Scheduler &scheduler, QObject *parent = nullptr);
    ~LayoutNameTyping() override;

    // Empty for an index that is no longer valid, which a write ignores.
    QString name(qsizetype idx) const;
    void setName(qsizetype idx, const QString &name);
    void flush();
    bool savePending() const { return m_saveTimer.has_value(); }

private:
    LayoutStore &m_store;
    Scheduler &m_scheduler;
    // The save that typing has put off.
    std::optional<Scheduler::TimerId> m_saveTimer;
};
