#pragma once

#include "Hotkeys/HotkeyAction.h"
#include "Platform/GlobalHotkeyBackend.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>

class HotkeyBindings;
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

    HotkeyManager(
        HotkeyBindings &bindings, GlobalHotkeyBackend &backend, Scheduler &scheduler, QObject *parent = nullptr);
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

Q_SIGNALS:
    // runScene, showSnapPalette and toggleFocusMode.
    void applicationActionPressed(const HotkeyAction &action);
    // Every other action (the window actions).
    void windowActionPressed(const HotkeyAction &action);

private:
    void reload();
    // Answers whether the chord was refused because another program holds it.
    bool registerAction(const HotkeyAction &action, const Hotkey &hotkey);
    void clearAll();
    // The backend reported a press of hot key `id`; dispatch(id) runs on the next turn.
    void pressed(std::uint32_t id);
    void dispatch(std::uint32_t id);

    HotkeyBindings &m_bindings;
    GlobalHotkeyBackend &m_backend;
    Scheduler &m_scheduler;
    std::map<std::uint32_t, Entry> m_registered;
    // Listening to the backend's presses: between start() and stop().
    QMetaObject::Connection m_presses;
    bool m_started = false;
    std::uint32_t m_nextID = 1;
};
