#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The fixed table between macOS virtual key codes (what chords are stored with) and XKB key
// names (the physical key positions of an X keymap): letters, digits, punctuation, editing
// and navigation keys, F1-F15 and the keypad.
namespace X11KeyboardKeyNames {

const std::vector<std::pair<std::uint32_t, const char *>> &table();

std::optional<const char *> xkbName(std::uint32_t macKeyCode);

} // namespace X11KeyboardKeyNames
