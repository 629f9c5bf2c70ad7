#pragma once

#include "Hotkeys/Hotkey.h"
#include "Hotkeys/HotkeyAction.h"
#include "Hotkeys/HotkeyConflicts.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <set>

class GlobalHotkeyBackend;
class UserDefaults;

// The store of the user's key chords: at most one chord per action, kept in the user defaults
// under "hotkeyBindings.v1" as {storage key: {"keyCode": n, "modifiers": n}}, with the storage
// keys of the actions known at the last launch under "hotkeyBindings.knownActions".
class HotkeyBindings : public QObject
{
    Q_OBJECT
public:
    using Assignments = std::map<HotkeyAction, Hotkey>;

    static inline const QString defaultsKey = QStringLiteral("hotkeyBindings.v1");
    static inline const QString knownActionsKey = QStringLiteral("hotkeyBindings.knownActions");
    // The actions that count as new when no list of known actions is stored.
    static const QSet<QString> &introducedAfterKnownActionsTracking();

    // Loads the stored chords, or the default chords when nothing usable is stored. `desktop`,
    // the desktop's global hot keys, is asked whether another program holds a chord; without
    // it, nobody is asked. It must outlive the store.
    explicit HotkeyBindings(UserDefaults &defaults, GlobalHotkeyBackend *desktop = nullptr, QObject *parent = nullptr);

    const Assignments &assignments() const { return m_assignments; }
    // Replaces the whole map and notifies; saves nothing (call persist() to save).
    void setAssignments(const Assignments &assignments);

    // Saves the assignments, then signals saved().
    void persist();

    std::optional<Hotkey> hotkey(const HotkeyAction &action) const;
    // The action holding `hotkey`, the first in map order should stored data bind it twice.
    std::optional<HotkeyAction> action(const Hotkey &hotkey) const;
    // Binds the chord to the action, taking it from any other action, and saves once.
    void assign(const Hotkey &hotkey, const HotkeyAction &action);
    // Removes the action's chord and saves; nothing happens when it has none.
    void clear(const HotkeyAction &action);
    // Remove the chords of a deleted layout or scene, saving once; nothing happens without any.
    void clearBindingsForLayoutID(const QUuid &layoutID);
    void clearBindingsForSceneID(const QUuid &sceneID);

    // Whether binding `hotkey` to `action` collides with another action (checked first), with
    // a shortcut of the desktop, or with a hot key another program holds now.
    std::optional<HotkeyConflict> assignmentConflict(const Hotkey &hotkey, const HotkeyAction &action) const;

    // Whether another program holds the chord as a global hot key now. The desktop is asked only
    // while the chords are registered (a chord registered here is not another program's).
    bool isHeldElsewhere(const Hotkey &hotkey) const;
    // The actions whose chord could not be registered because another program holds it. Kept
    // for the session only, by whoever registers the chords.
    const std::set<HotkeyAction> &heldElsewhere() const { return m_heldElsewhere; }
    void setHeldElsewhere(const std::set<HotkeyAction> &actions);
    // Asks whoever registers the chords to try the held ones again now: the user is looking at
    // them (the Shortcuts page or a recorder opened).
    void askAgainForHeldChords();
    // Told by whoever registers the chords: whether they are registered now.
    void setRegistered(bool registered) { m_registered = registered; }

Q_SIGNALS:
    void assignmentsChanged();
    // At the end of every save.
    void saved();
    void heldElsewhereChanged();
    void heldChordsAskedFor();

private:
    std::optional<Assignments> load(const QString &key) const;
    void adoptDefaultsForNewActions();
    void clearMatching(const std::function<bool(const HotkeyAction &)> &matches);
    void writeKnownActions(const QStringList &keys);

    UserDefaults &m_defaults;
    GlobalHotkeyBackend *m_desktop;
    bool m_registered = false;
    Assignments m_assignments;
    // The stored shortcuts held something that could not be used; the next persist() drops it,
    // keeping a copy of the file first.
    mutable bool m_unusableStored = false;
    std::set<HotkeyAction> m_heldElsewhere;
};
