#pragma once

#include <QHashFunctions>
#include <QString>

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>

class KeyboardLayout;

// A key chord: a key number and a modifier mask, the two numbers the settings file stores.
//
// The key number names a key by its place on the keyboard, not by what it types and not by the X
// server's keycode: 0 is the key where a US keyboard has A, 18 the key of 1, 49 the space bar, 53
// Escape, 123 to 126 the arrows (X11KeyboardKeyNames lists them all). So a stored chord stays on
// the same key under another layout, keymap or keyboard driver, where X keycodes and symbols
// differ; the platform looks the key up in the keymap it runs with.
//
// The mask names modifiers by their role, one bit each: Super 0x0100 (`commandMask`), Shift
// 0x0200, Alt 0x0800 (`optionMask`), Control 0x1000. X's own modifier bits are not stored, since
// which of Mod1 to Mod5 holds Alt or Super depends on the modifier map of the moment. Both fields
// are kept exactly as given; mask bits other than the four travel along and are ignored.
struct Hotkey
{
    static constexpr std::uint32_t commandMask = 0x0100;
    static constexpr std::uint32_t shiftMask = 0x0200;
    static constexpr std::uint32_t optionMask = 0x0800;
    static constexpr std::uint32_t controlMask = 0x1000;

    std::uint32_t keyCode = 0;
    std::uint32_t carbonModifiers = 0;

    Hotkey() = default;
    Hotkey(std::uint32_t keyCode, std::uint32_t carbonModifiers)
        : keyCode(keyCode)
        , carbonModifiers(carbonModifiers)
    { }

    // The chord of a key event: the key's code with the mask of the held modifiers; none when
    // none of command, option, shift and control is held.
    static std::optional<Hotkey> fromEvent(std::uint32_t keyCode, bool command, bool option, bool shift, bool control);

    // The chord as Linux desktops write it: the modifiers in the fixed order Ctrl, Alt, Shift,
    // Super, then the key text in the keyboard layout (none: only the keys with fixed names
    // read), joined by "+": "Ctrl+Alt+1". Display only: chords are stored by their two fields.
    QString displayString(const KeyboardLayout *layout) const;

    friend bool operator==(const Hotkey &, const Hotkey &) = default;
    friend auto operator<=>(const Hotkey &, const Hotkey &) = default;
};

inline size_t qHash(const Hotkey &hotkey, size_t seed = 0) noexcept
{
    return qHashMulti(seed, hotkey.keyCode, hotkey.carbonModifiers);
}

template<>
struct std::hash<Hotkey>
{
    size_t operator()(const Hotkey &hotkey) const noexcept { return qHash(hotkey); }
};
