#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Which of the X modifier bits stand for Alt, Super and NumLock. X fixes only Shift, Lock and
// Control; the modifier map puts keys on Mod1 to Mod5 as the keymap likes, and the symbols of
// those keys say which bit is which. The hot-key grabs and the pointer's modifier state both read
// it here, each again after the keyboard mapping changes.
struct X11ModifierMasks
{
    std::uint16_t alt = 0;
    std::uint16_t super = 0;
    std::uint16_t numLock = 0;
    friend bool operator==(const X11ModifierMasks &, const X11ModifierMasks &) = default;

    using Keysyms = std::function<std::vector<std::uint32_t>(std::uint32_t keycode)>;

    // The masks of the eight rows of a modifier map (the keycodes on each modifier bit), with the
    // symbols of each keycode. A role that no key holds falls back to the usual bit (Alt Mod1,
    // NumLock Mod2, Super Mod4).
    static X11ModifierMasks fromRows(const std::array<std::vector<std::uint32_t>, 8> &rows, const Keysyms &keysyms);
    // Reads the server's modifier map (one round trip) and finds the roles with `keysyms`, the
    // symbols of a key in the keymap the caller keeps.
    static X11ModifierMasks read(xcb_connection_t *connection, const Keysyms &keysyms);
};
