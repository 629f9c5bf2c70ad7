/*
 * Decides whether two keymaps are interchangeable by walking them side by side and stopping at the
 * first difference. The cheap checks come first: pointers, keycode range, then the names of
 * layouts, modifiers and indicators. Only then is each keycode compared, down through its layouts
 * and levels. Each step relies on the one before it, because equal counts and equal name order are
 * what let one index mean the same thing in both keymaps.
 */
#include "Platform/X11/X11KeymapComparison.h"

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstring>

namespace {

// Null is a legal value for a missing name: two missing names agree, a missing and a present one
// do not.
bool sameName(const char *a, const char *b)
{
    return a == b || (a && b && std::strcmp(a, b) == 0);
}

// Compares by position, so the same names in another order count as different. Modifier masks and
// group numbers are built on these indices, and a reordering would change their meaning.
template<typename Count, typename Name>
bool sameNames(xkb_keymap *a, xkb_keymap *b, Count count, Name name)
{
    const auto n = count(a);
    if (n != count(b))
        return false;
    for (decltype(count(a)) i = 0; i < n; ++i) {
        if (!sameName(name(a, i), name(b, i)))
            return false;
    }
    return true;
}

bool sameLevel(xkb_keymap *a, xkb_keymap *b, xkb_keycode_t key, xkb_layout_index_t layout, xkb_level_index_t level)
{
    const xkb_keysym_t *symsA = nullptr;
    const xkb_keysym_t *symsB = nullptr;
    const int countA = xkb_keymap_key_get_syms_by_level(a, key, layout, level, &symsA);
    const int countB = xkb_keymap_key_get_syms_by_level(b, key, layout, level, &symsB);
    // The count test comes first so that memcmp reads equally long lists, and a level without
    // symbols never hands it a pointer.
    if (countA != countB || (countA > 0 && std::memcmp(symsA, symsB, std::size_t(countA) * sizeof *symsA) != 0))
        return false;
    // The modifier combinations that reach the level: the key's type.
    std::array<xkb_mod_mask_t, 32> masksA{};
    std::array<xkb_mod_mask_t, 32> masksB{};
    // The return value is the number of masks written, at most the array size, so only that many
    // entries are compared. Their order counts too.
    const std::size_t nA = xkb_keymap_key_get_mods_for_level(a, key, layout, level, masksA.data(), masksA.size());
    const std::size_t nB = xkb_keymap_key_get_mods_for_level(b, key, layout, level, masksB.data(), masksB.size());
    return nA == nB && std::memcmp(masksA.data(), masksB.data(), nA * sizeof masksA[0]) == 0;
}

bool sameKey(xkb_keymap *a, xkb_keymap *b, xkb_keycode_t key)
{
    // Keycodes in the range that no key uses have no name and no layouts on either side, and so
    // compare as equal.
    if (!sameName(xkb_keymap_key_get_name(a, key), xkb_keymap_key_get_name(b, key)))
        return false;
    if (xkb_keymap_key_repeats(a, key) != xkb_keymap_key_repeats(b, key))
        return false;
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(a, key);
    if (layouts != xkb_keymap_num_layouts_for_key(b, key))
        return false;
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(a, key, layout);
        if (levels != xkb_keymap_num_levels_for_key(b, key, layout))
            return false;
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            if (!sameLevel(a, b, key, layout, level))
                return false;
        }
    }
    return true;
}

} // namespace

bool X11KeymapComparison::same(xkb_keymap *a, xkb_keymap *b)
{
    // Null equals nothing, not even another null, so this has to stand before the pointer test.
    if (!a || !b)
        return false;
    if (a == b)
        return true;
    const xkb_keycode_t min = xkb_keymap_min_keycode(a);
    const xkb_keycode_t max = xkb_keymap_max_keycode(a);
    // With equal ranges, one loop over the keycodes of the first keymap covers the second as well.
    if (min != xkb_keymap_min_keycode(b) || max != xkb_keymap_max_keycode(b))
        return false;
    if (!sameNames(a, b, xkb_keymap_num_layouts, xkb_keymap_layout_get_name)
        || !sameNames(a, b, xkb_keymap_num_mods, xkb_keymap_mod_get_name)
        || !sameNames(a, b, xkb_keymap_num_leds, xkb_keymap_led_get_name))
        return false;
    for (xkb_keycode_t key = min; key <= max; ++key) {
        if (!sameKey(a, b, key))
            return false;
        // The last keycode there is would wrap round.
        if (key == max)
            break;
    }
    return true;
}
