#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class KeyboardLayout;

// The short text shown for a key: a fixed name for keys without a printable character ("Left",
// "Return", "F1", ...), otherwise what the key produces in the keyboard layout active at that
// moment, upper-cased, and "Num+" in front for the keypad's keys ("Num+1"); "?" when there is
// nothing to show. The layout is the one the caller was given by the desktop (none without a
// keyboard), read afresh on every call so a switch of layout shows at once.
namespace KeyCodeMap {

// Key code to fixed name, in the order the rows are defined.
const std::vector<std::pair<std::uint32_t, QString>> &specialGlyphs();

// Never empty.
QString glyph(const KeyboardLayout *layout, std::uint32_t keyCode);

// Whether the key is on the numeric keypad.
bool isKeypad(std::uint32_t keyCode);

// The key's text through the keyboard layout, upper-cased; none without a layout or when the
// key gives nothing printable.
std::optional<QString> translate(const KeyboardLayout *layout, std::uint32_t keyCode);

} // namespace KeyCodeMap
