#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The keyboard layout that is active at this moment, as far as the hot-key code needs it. Keys
// are named by the position-based key numbers chords are stored with (Hotkeys/Hotkey.h); the
// platform maps them to its own keys.
class KeyboardLayout
{
public:
    virtual ~KeyboardLayout() = default;

    // The text the key produces without modifiers in the current layout (not upper-cased), or
    // none when the layout has no such key or the key produces nothing printable.
    virtual std::optional<QString> keyText(std::uint32_t macKeyCode) const = 0;

    // The stored key number of the key that the platform reports with `nativeScanCode` (on X11
    // the X keycode of a key event), or none for a key that has no number.
    virtual std::optional<std::uint32_t> macKeyCode(std::uint32_t nativeScanCode) const = 0;

    // The name of the key the platform reports with `nativeScanCode`, as its keycap says without
    // modifiers ("Print", "Pause"), also for a key that has no number; none when the layout does
    // not know it.
    virtual std::optional<QString> keyName(std::uint32_t nativeScanCode) const
    {
        (void)nativeScanCode;
        return std::nullopt;
    }
};
