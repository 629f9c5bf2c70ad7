#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The fixed table between the key numbers chords are stored with (Hotkeys/Hotkey.h) and XKB key
// names, which name the same thing in an X keymap: a key's place on the keyboard (AC01 is the
// key where a US keyboard has A). Letters, digits, punctuation, editing and navigation keys,
// F1-F15 and the keypad. The keymap then gives each name its X keycode on this machine.
namespace X11KeyboardKeyNames {

const std::vector<std::pair<std::uint32_t, const char *>> &table();

std::optional<const char *> xkbName(std::uint32_t macKeyCode);

} // namespace X11KeyboardKeyNames
