#include "Hotkeys/HotkeyManager.h"

#include "Hotkeys/HotkeyBindings.h"
#include "Logging/Log.h"
#include "Platform/Scheduler.h"

#include <QPointer>

HotkeyManager::HotkeyManager(
    HotkeyBindings &bindings, GlobalHotkeyBackend &backend, Scheduler &scheduler,
    const KeyboardLayout *keyboardLayout, QObject *parent)
    : QObject(parent)
    , m_bindings(bindings)
    , m_keyboardLayout(keyboardLayout)
    , m_backend(backend)
    , m_scheduler(scheduler)
{
    connect(&m_bindings, &HotkeyBindings::saved, this, [this] {
        // A save while stopped must not grab keys: nothing would act on their presses, and the
        // desktop would lose those chords until the next start.
        if (m_started)
            reload();
    });
    connect(&m_bindings, &HotkeyBindings::heldChordsAskedFor, this, &HotkeyManager::retryHeldElsewhere);
    connect(&m_backend, &GlobalHotkeyBackend::keyboardChanged, this, &HotkeyManager::retryHeldElsewhere);
}

HotkeyManager::~HotkeyManager()
{
    // The store may be gone already; only the backend and the scheduler are let go of. The press
    // connection goes with this object.
    if (m_retryTimer)
        m_scheduler.cancel(*m_retryTimer);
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
    setHeldElsewhere({});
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
        const std::optional<Refusal> refusal = registerAction(action, hotkey);
        // Every chord says how it fared, so "why does my chord do nothing" has its answer under
        // the hot keys' debug rule.
        Log::hotkeys().debug([&] {
            const QString chord = QStringLiteral("%1 at %2").arg(action.rawKey(), hotkey.displayString(m_keyboardLayout));
            return refusal ? QStringLiteral("%1 refused: %2").arg(chord, refusal->why)
                           : QStringLiteral("%1 registered").arg(chord);
        });
        if (!refusal)
            continue;
        logRefusal(action, hotkey, *refusal);
        if (refusal->heldElsewhere)
            heldElsewhere.insert(action);
    }
    setHeldElsewhere(heldElsewhere);
}

void HotkeyManager::retryHeldElsewhere()
{
    if (!m_started || m_bindings.heldElsewhere().empty())
        return;
    std::set<HotkeyAction> stillHeld;
    for (const HotkeyAction &action : m_bindings.heldElsewhere()) {
        const std::optional<Hotkey> hotkey = m_bindings.hotkey(action);
        if (!hotkey)
            continue;
        const std::optional<Refusal> refusal = registerAction(action, *hotkey);
        if (!refusal) {
            Log::hotkeys().info(QStringLiteral("%1 at %2 works now: the program that held it let it go.")
                                    .arg(action.rawKey(), hotkey->displayString(m_keyboardLayout)));
        } else if (refusal->heldElsewhere) {
            // Said once, when it was first refused; every try is not news.
            Log::hotkeys().debug([&] {
                return QStringLiteral("%1 at %2 is still held by another program.")
                    .arg(action.rawKey(), hotkey->displayString(m_keyboardLayout));
            });
            stillHeld.insert(action);
        } else {
            logRefusal(action, *hotkey, *refusal);
        }
    }
    setHeldElsewhere(stillHeld);
}

void HotkeyManager::setHeldElsewhere(const std::set<HotkeyAction> &actions)
{
    m_bindings.setHeldElsewhere(actions);
    const bool retrying = !actions.empty() && m_started;
    if (retrying && !m_retryTimer) {
        QPointer<HotkeyManager> self(this);
        m_retryTimer = m_scheduler.every(heldRetryInterval, [self] {
            if (self)
                self->retryHeldElsewhere();
        });
    } else if (!retrying && m_retryTimer) {
        m_scheduler.cancel(*m_retryTimer);
        m_retryTimer.reset();
    }
}

std::optional<HotkeyManager::Refusal> HotkeyManager::registerAction(const HotkeyAction &action, const Hotkey &hotkey)
{
    const std::uint32_t id = m_nextID++;
    // Two actions stored with one chord: the desktop would refuse the second grab as if another
    // program held it, which sends the user looking in the wrong place.
    for (const auto &[otherID, entry] : m_registered) {
        if (entry.hotkey == hotkey)
            return Refusal{QStringLiteral("the chord is already bound to %1.").arg(entry.action.rawKey())};
    }
    const int status = m_backend.registerHotkey(id, hotkey.keyCode, hotkey.carbonModifiers);
    if (status == GlobalHotkeyBackend::noError) {
        m_registered.insert_or_assign(id, Entry{action, hotkey});
        return std::nullopt;
    }
    if (status == GlobalHotkeyBackend::unavailable)
        return Refusal{QStringLiteral("global hot keys are unavailable.")};
    if (status == GlobalHotkeyBackend::noSuchKey)
        return Refusal{QStringLiteral("the current keyboard layout has no such key.")};
    if (status == GlobalHotkeyBackend::alreadyTaken)
        return Refusal{QStringLiteral("another program holds this chord (X error %1).").arg(status), true};
    return Refusal{QStringLiteral("X error %1.").arg(status)};
}

void HotkeyManager::logRefusal(const HotkeyAction &action, const Hotkey &hotkey, const Refusal &refusal) const
{
    Log::hotkeys().error(
        QStringLiteral("Failed to register %1 at %2 — %3").arg(action.rawKey(), hotkey.displayString(m_keyboardLayout), refusal.why));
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
