#include "Hotkeys/HotkeyManager.h"

#include "Hotkeys/HotkeyBindings.h"
#include "Logging/Log.h"
#include "Platform/Scheduler.h"

#include <QPointer>

HotkeyManager::HotkeyManager(
    HotkeyBindings &bindings, GlobalHotkeyBackend &backend, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_bindings(bindings)
    , m_backend(backend)
    , m_scheduler(scheduler)
{ }

HotkeyManager::~HotkeyManager()
{
    stop();
}

void HotkeyManager::start()
{
    if (!m_handlerInstalled) {
        QPointer<HotkeyManager> self(this);
        m_backend.installPressHandler([self](GlobalHotkeyBackend::HotkeyId id) {
            if (!self)
                return;
            // Acted on in a later turn of the main loop, never inside the backend's event handling.
            self->m_scheduler.after(Scheduler::Duration(0), [self, id] {
                if (self)
                    self->dispatch(id);
            });
        });
        m_handlerInstalled = true;
    }
    reload();
    QPointer<HotkeyManager> self(this);
    m_bindings.onChange = [self] {
        // A save while stopped must not grab keys: nothing would act on their presses, and the
        // desktop would lose those chords until the next start.
        if (self && self->m_handlerInstalled)
            self->reload();
    };
}

void HotkeyManager::stop()
{
    clearAll();
    if (m_handlerInstalled) {
        m_backend.removePressHandler();
        m_handlerInstalled = false;
    }
}

void HotkeyManager::reload()
{
    clearAll();
    for (const auto &[action, hotkey] : m_bindings.assignments())
        registerAction(action, hotkey);
}

void HotkeyManager::registerAction(const HotkeyAction &action, const Hotkey &hotkey)
{
    const std::uint32_t id = m_nextID++;
    const int status = m_backend.registerHotkey(id, hotkey.keyCode, hotkey.carbonModifiers);
    if (status == GlobalHotkeyBackend::noError) {
        m_registered.insert_or_assign(id, Entry{action});
        return;
    }
    if (status == GlobalHotkeyBackend::unavailable) {
        Log::hotkeys().error(QStringLiteral("Failed to register %1 at %2 — global hot keys are unavailable.")
                                 .arg(action.rawKey(), hotkey.displayString()));
        return;
    }
    if (status == GlobalHotkeyBackend::noSuchKey) {
        Log::hotkeys().error(
            QStringLiteral("Failed to register %1 at %2 — the current keyboard layout has no such key.")
                .arg(action.rawKey(), hotkey.displayString()));
        return;
    }
    Log::hotkeys().error(
        QStringLiteral("Failed to register %1 at %2 — X error %3. Chord likely owned by another process.")
            .arg(action.rawKey(), hotkey.displayString())
            .arg(status));
}

void HotkeyManager::clearAll()
{
    for (const auto &[id, entry] : m_registered)
        m_backend.unregisterHotkey(id);
    m_registered.clear();
}

void HotkeyManager::dispatch(std::uint32_t id)
{
    const auto it = m_registered.find(id);
    if (it == m_registered.end())
        return;
    const HotkeyAction action = it->second.action;
    if (action.isApplicationAction()) {
        if (appActionHandler)
            appActionHandler(action);
        return;
    }
    if (windowActionHandler)
        windowActionHandler(action);
}
