#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The keyboard layout that is active at this moment, as far as the hot-key code needs it. Keys
// are named by macOS virtual key codes (the position-based codes chords are stored with); the
// platform maps them to its own keys.
class KeyboardLayout
{
public:
    virtual ~KeyboardLayout() = default;

    // The text the key produces without modifiers in the current layout (not upper-cased), or
    // none when the layout has no such key or the key produces nothing printable.
    virtual std::optional<QString> keyText(std::uint32_t macKeyCode) const = 0;

    // The macOS virtual key code of the key that the platform reports with `nativeScanCode`
    // (on X11 the X keycode of a key event), or none for a key that has no such code.
    virtual std::optional<std::uint32_t> macKeyCode(std::uint32_t nativeScanCode) const = 0;
};
