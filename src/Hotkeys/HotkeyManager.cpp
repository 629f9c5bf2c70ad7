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
{
    connect(&m_bindings, &HotkeyBindings::saved, this, [this] {
        // A save while stopped must not grab keys: nothing would act on their presses, and the
        // desktop would lose those chords until the next start.
        if (m_started)
            reload();
    });
}

HotkeyManager::~HotkeyManager()
{
    // The store may be gone already; only the backend is let go of. The press connection goes
    // with this object.
    clearAll();
}

void HotkeyManager::start()
{
    if (!m_started) {
        m_presses = connect(&m_backend, &GlobalHotkeyBackend::pressed, this, &HotkeyManager::pressed);
        m_started = true;
    }
    reload();
    m_bindings.setRegistered(true);
}

void HotkeyManager::stop()
{
    clearAll();
    // Nothing is registered now, so nothing is refused either; the next start asks again.
    m_bindings.setHeldElsewhere({});
    m_bindings.setRegistered(false);
    if (m_started) {
        disconnect(m_presses);
        m_started = false;
    }
}

void HotkeyManager::reload()
{
    clearAll();
    std::set<HotkeyAction> heldElsewhere;
    for (const auto &[action, hotkey] : m_bindings.assignments()) {
        if (registerAction(action, hotkey))
            heldElsewhere.insert(action);
    }
    m_bindings.setHeldElsewhere(heldElsewhere);
}

bool HotkeyManager::registerAction(const HotkeyAction &action, const Hotkey &hotkey)
{
    const std::uint32_t id = m_nextID++;
    const auto fail = [&](const QString &why) {
        Log::hotkeys().error(
            QStringLiteral("Failed to register %1 at %2 — %3").arg(action.rawKey(), hotkey.displayString(), why));
    };
    // Two actions stored with one chord: the desktop would refuse the second grab as if another
    // program held it, which sends the user looking in the wrong place.
    for (const auto &[otherID, entry] : m_registered) {
        if (entry.hotkey == hotkey) {
            fail(QStringLiteral("the chord is already bound to %1.").arg(entry.action.rawKey()));
            return false;
        }
    }
    const int status = m_backend.registerHotkey(id, hotkey.keyCode, hotkey.carbonModifiers);
    if (status == GlobalHotkeyBackend::noError)
        m_registered.insert_or_assign(id, Entry{action, hotkey});
    else if (status == GlobalHotkeyBackend::unavailable)
        fail(QStringLiteral("global hot keys are unavailable."));
    else if (status == GlobalHotkeyBackend::noSuchKey)
        fail(QStringLiteral("the current keyboard layout has no such key."));
    else if (status == GlobalHotkeyBackend::alreadyTaken)
        fail(QStringLiteral("another program holds this chord (X error %1).").arg(status));
    else
        fail(QStringLiteral("X error %1.").arg(status));
    return status == GlobalHotkeyBackend::alreadyTaken;
}

void HotkeyManager::clearAll()
{
    for (const auto &[id, entry] : m_registered)
        m_backend.unregisterHotkey(id);
    m_registered.clear();
}

void HotkeyManager::pressed(std::uint32_t id)
{
    // Acted on in a later turn of the main loop, never inside the backend's event handling.
    QPointer<HotkeyManager> self(this);
    m_scheduler.after(Scheduler::Duration(0), [self, id] {
        if (self)
            self->dispatch(id);
    });
}

void HotkeyManager::dispatch(std::uint32_t id)
{
    const auto it = m_registered.find(id);
    if (it == m_registered.end())
        return;
    const HotkeyAction action = it->second.action;
    if (action.isApplicationAction())
        Q_EMIT applicationActionPressed(action);
    else
        Q_EMIT windowActionPressed(action);
}
