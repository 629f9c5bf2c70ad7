#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class KeyboardLayout;

// The short text shown for a key: a fixed glyph for keys without a printable character (arrows,
// Return, function keys, ...), otherwise what the key produces in the keyboard layout active at
// that moment, upper-cased; "?" when there is nothing to show.
namespace KeyCodeMap {

// Key code to fixed text, in the order the rows are defined.
const std::vector<std::pair<std::uint32_t, QString>> &specialGlyphs();

// Never empty.
QString glyph(std::uint32_t keyCode);

// The key's text through the current keyboard layout, upper-cased; none without a layout or
// when the key gives nothing printable. Read afresh on every call.
std::optional<QString> translate(std::uint32_t keyCode);

// The layout that translate() reads: the installed platform's live layout.
const KeyboardLayout *keyboardLayout();

} // namespace KeyCodeMap
