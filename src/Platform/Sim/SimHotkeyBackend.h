#pragma once

#include "Hotkeys/Hotkey.h"
#include "Platform/GlobalHotkeyBackend.h"

#include <map>
#include <optional>
#include <set>

// Global hot keys in memory. Chords can be marked as owned by another program (refused with
// alreadyTaken) or as missing from the keyboard (refused with noSuchKey); a chord registered
// twice is refused like on X11. press() plays the part of the user.
class SimHotkeyBackend final : public GlobalHotkeyBackend
{
    Q_OBJECT

public:
    int registerHotkey(HotkeyId id, std::uint32_t keyCode, std::uint32_t carbonModifiers) override;
    void unregisterHotkey(HotkeyId id) override;
    bool isHeldElsewhere(std::uint32_t keyCode, std::uint32_t carbonModifiers) override
    {
        return m_ownedElsewhere.contains(Hotkey(keyCode, carbonModifiers));
    }
    void installPressHandler(PressHandler handler) override;
    void removePressHandler() override;

    void setOwnedElsewhere(const Hotkey &hotkey) { m_ownedElsewhere.insert(hotkey); }
    // The other program lets the chord go.
    void releaseElsewhere(const Hotkey &hotkey) { m_ownedElsewhere.erase(hotkey); }
    void setMissingKey(std::uint32_t keyCode) { m_missingKeys.insert(keyCode); }
    // Every registration is refused with `unavailable` (no desktop to register with).
    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }

    // Presses the chord: reports the id of the hot key registered for it, if any and if a
    // handler is installed. Returns whether a registered hot key matched.
    bool press(const Hotkey &hotkey);

    const std::map<HotkeyId, Hotkey> &registered() const { return m_registered; }
    std::optional<HotkeyId> idFor(const Hotkey &hotkey) const;
    bool hasPressHandler() const { return bool(m_handler); }
    int installCount() const { return m_installCount; }
    int registerCalls() const { return m_registerCalls; }

private:
    std::map<HotkeyId, Hotkey> m_registered;
    std::set<Hotkey> m_ownedElsewhere;
    std::set<std::uint32_t> m_missingKeys;
    PressHandler m_handler;
    bool m_unavailable = false;
    int m_installCount = 0;
    int m_registerCalls = 0;
};
