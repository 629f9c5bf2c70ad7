#pragma once

#include "Hotkeys/HotkeyAction.h"
#include "Platform/GlobalHotkeyBackend.h"
#include "Platform/Scheduler.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

class HotkeyBindings;
class KeyboardLayout;
class Scheduler;

// Turns the chords of the bindings store into system-wide hot keys and their presses back into
// actions: a press comes from the backend's pressed signal and is acted on in the next turn of
// the main loop, the three application actions as applicationActionPressed, every other action
// as windowActionPressed. While started, every save of the store re-registers all hot keys; the
// store learns which chords another program holds (the ones refused), and that its chords are
// registered, so that it asks the desktop about a chord while recording.
//
// A start after the window manager changed (trust regained) registers, and so asks, anew.
//
// A chord another program holds starts working once that program lets it go: while any is held,
// the manager tries them again whenever that could have changed (the keyboard mapping or the
// window manager changed, the user opened the Shortcuts page or a recorder) and every
// `heldRetryInterval` besides; the store hears of every chord that came free. With none held,
// nothing is tried and no timer runs.
//
// The backend and the scheduler must outlive the manager.
class HotkeyManager : public QObject
{
    Q_OBJECT
public:
    struct Entry
    {
        HotkeyAction action;
        Hotkey hotkey;
    };

    static constexpr Scheduler::Duration heldRetryInterval = std::chrono::seconds(5);

    HotkeyManager(
        HotkeyBindings &bindings, GlobalHotkeyBackend &backend, Scheduler &scheduler,
        const KeyboardLayout *keyboardLayout = nullptr, QObject *parent = nullptr);
    // Unregisters everything that is still registered.
    ~HotkeyManager() override;

    // Listens to the backend's presses (once), registers all bindings and follows the store's
    // saves.
    void start();
    // Unregisters all hot keys and stops listening to presses; saves of the store no longer
    // register anything until the next start().
    void stop();

    bool isStarted() const { return m_started; }
    // The hot keys registered now, by identifier.
    const std::map<std::uint32_t, Entry> &registered() const { return m_registered; }
    // The identifier the next registration receives; identifiers are never reused.
    std::uint32_t nextID() const { return m_nextID; }

    // Tries the chords another program held again (while started); the ones that register now
    // leave the store's held set.
    void retryHeldElsewhere();

Q_SIGNALS:
    // runScene, showSnapPalette and toggleFocusMode.
    void applicationActionPressed(const HotkeyAction &action);
    // Every other action (the window actions).
    void windowActionPressed(const HotkeyAction &action);

private:
    struct Refusal
    {
        QString why;
        bool heldElsewhere = false;
    };

    void reload();
    // Registers the chord for the action; why it was refused, if it was.
    std::optional<Refusal> registerAction(const HotkeyAction &action, const Hotkey &hotkey);
    void logRefusal(const HotkeyAction &action, const Hotkey &hotkey, const Refusal &refusal) const;
    // Tells the store, and keeps the retry timer running exactly while some chord is held.
    void setHeldElsewhere(const std::set<HotkeyAction> &actions);
    void clearAll();
    // The backend reported a press of hot key `id`; dispatch(id) runs on the next turn.
    void pressed(std::uint32_t id);
    void dispatch(std::uint32_t id);

    HotkeyBindings &m_bindings;
    // Names the keys in the log; none: the log shows the keys without fixed names as "?".
    const KeyboardLayout *m_keyboardLayout;
    GlobalHotkeyBackend &m_backend;
    Scheduler &m_scheduler;
    std::map<std::uint32_t, Entry> m_registered;
    // Listening to the backend's presses: between start() and stop().
    QMetaObject::Connection m_presses;
    bool m_started = false;
    std::uint32_t m_nextID = 1;
    std::optional<Scheduler::TimerId> m_retryTimer;
};
