/*
 * Works out which modifier bits mean Alt, Super and NumLock. read fetches the server's modifier
 * map and splits it into eight rows of keycodes; fromRows looks up the symbols of those keys and
 * collects the bits, filling in defaults for roles not found.
 */
#include "Platform/X11/X11ModifierMasks.h"

#include "Platform/X11/X11Reply.h"

#include <xkbcommon/xkbcommon-keysyms.h>

X11ModifierMasks X11ModifierMasks::fromRows(const std::array<std::vector<std::uint32_t>, 8> &rows, const Keysyms &keysyms)
{
    X11ModifierMasks masks;
    // Rows 3 to 7 are Mod1 to Mod5; Shift, Lock and Control have fixed meanings.
    for (int row = 3; row < 8; ++row) {
        // The row number is the bit position: row 3 gives 8 (Mod1), row 6 gives 64 (Mod4). A role
        // found on several rows collects all their bits.
        const auto bit = std::uint16_t(1u << row);
        for (std::uint32_t keycode : rows[row]) {
            // Zero marks an unused slot in a row.
            if (keycode == 0)
                continue;
            for (std::uint32_t sym : keysyms(keycode)) {
                if (sym == XKB_KEY_Alt_L || sym == XKB_KEY_Alt_R)
                    masks.alt |= bit;
                else if (sym == XKB_KEY_Super_L || sym == XKB_KEY_Super_R)
                    masks.super |= bit;
                else if (sym == XKB_KEY_Num_Lock)
                    masks.numLock |= bit;
            }
        }
    }
    if (!masks.alt)
        masks.alt = XCB_MOD_MASK_1;
    if (!masks.numLock)
        masks.numLock = XCB_MOD_MASK_2;
    if (!masks.super)
        masks.super = XCB_MOD_MASK_4;
    return masks;
}

X11ModifierMasks X11ModifierMasks::read(xcb_connection_t *connection, const Keysyms &keysyms)
{
    const auto mapping = takeReply<xcb_get_modifier_mapping_reply_t>(
        connection, xcb_get_modifier_mapping_reply, xcb_get_modifier_mapping(connection));
    std::array<std::vector<std::uint32_t>, 8> rows;
    // Without a reply the rows stay empty, and fromRows returns just the defaults.
    if (mapping) {
        const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        for (int row = 0; row < 8; ++row) {
            // The reply is one flat array, row after row: with four keycodes per modifier, row 3
            // is entries 12 to 15.
            for (int i = 0; i < perModifier; ++i)
                rows[row].push_back(keycodes[row * perModifier + i]);
        }
    }
    return fromRows(rows, keysyms);
}
