#pragma once

#include <QString>

class DeferredSave;
class LayoutStore;

// The header's name field writes every keystroke into the store at once, never as an undo step;
// the keystrokes of a burst share one deferred save.
class LayoutNameTyping
{
public:
    LayoutNameTyping(LayoutStore &store, DeferredSave &save);

    // Empty for an index that is no longer valid, which a write ignores.
    QString name(qsizetype idx) const;
    void setName(qsizetype idx, const QString &name);

private:
    LayoutStore &m_store;
    DeferredSave &m_save;
};
