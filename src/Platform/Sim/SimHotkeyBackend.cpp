/*
 * Plays the desktop's side of global hot keys with a map from id to chord. Registration may refuse
 * a chord, and press() looks the chord up and emits the id it was registered under.
 */
#include "Platform/Sim/SimHotkeyBackend.h"

int SimHotkeyBackend::registerHotkey(HotkeyId id, std::uint32_t keyCode, std::uint32_t carbonModifiers)
{
    // Counted before the checks, so refused calls count too.
    ++m_registerCalls;
    const Hotkey hotkey(keyCode, carbonModifiers);
    if (m_unavailable)
        return unavailable;
    if (m_missingKeys.count(keyCode))
        return noSuchKey;
    // A chord held under the same id is refused as well; it has to be unregistered first.
    if (m_ownedElsewhere.count(hotkey) || idFor(hotkey))
        return alreadyTaken;
    m_registered.insert_or_assign(id, hotkey);
    return noError;
}

void SimHotkeyBackend::unregisterHotkey(HotkeyId id)
{
    m_registered.erase(id);
}

int SimHotkeyBackend::pressListeners() const
{
    return receivers(SIGNAL(pressed(GlobalHotkeyBackend::HotkeyId)));
}

bool SimHotkeyBackend::press(const Hotkey &hotkey)
{
    const std::optional<HotkeyId> id = idFor(hotkey);
    if (!id)
        return false;
    Q_EMIT pressed(*id);
    return true;
}

std::optional<GlobalHotkeyBackend::HotkeyId> SimHotkeyBackend::idFor(const Hotkey &hotkey) const
{
    for (const auto &[id, registered] : m_registered) {
        if (registered == hotkey)
            return id;
    }
    return std::nullopt;
}
