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
        m_askedAboutElsewhere.insert(Hotkey(keyCode, carbonModifiers));
        return m_ownedElsewhere.contains(Hotkey(keyCode, carbonModifiers));
    }

    void setOwnedElsewhere(const Hotkey &hotkey) { m_ownedElsewhere.insert(hotkey); }
    // The other program lets the chord go.
    void releaseElsewhere(const Hotkey &hotkey) { m_ownedElsewhere.erase(hotkey); }
    void setMissingKey(std::uint32_t keyCode) { m_missingKeys.insert(keyCode); }
    // Every registration is refused with `unavailable` (no desktop to register with).
    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }

    // Presses the chord: reports the id of the hot key registered for it, if any. Returns
    // whether a registered hot key matched.
    bool press(const Hotkey &hotkey);

    const std::map<HotkeyId, Hotkey> &registered() const { return m_registered; }
    std::optional<HotkeyId> idFor(const Hotkey &hotkey) const;
    // How many listen to the presses now.
    int pressListeners() const;
    int registerCalls() const { return m_registerCalls; }
    // The chords isHeldElsewhere() was asked about.
    const std::set<Hotkey> &askedAboutElsewhere() const { return m_askedAboutElsewhere; }

private:
    std::map<HotkeyId, Hotkey> m_registered;
    std::set<Hotkey> m_ownedElsewhere;
    std::set<Hotkey> m_askedAboutElsewhere;
    std::set<std::uint32_t> m_missingKeys;
    bool m_unavailable = false;
    int m_registerCalls = 0;
};
