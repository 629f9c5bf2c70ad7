#pragma once

struct xkb_keymap;

// Whether two keymaps agree in everything the hot keys and the shortcut glyphs read of them:
// the keycodes with their names, the layouts, modifiers and indicators by name, and each key's
// symbols and modifiers on every level of every layout. Walks the tables rather than comparing
// the keymaps as text, which costs milliseconds each time the server switches between keyboards.
// Which modifier bit a key sets is the server's modifier map; its readers check it themselves.
namespace X11KeymapComparison {

bool same(xkb_keymap *a, xkb_keymap *b);

} // namespace X11KeymapComparison
