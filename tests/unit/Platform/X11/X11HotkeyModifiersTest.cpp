/*
 * Checks how the X11 hot key backend works out which X modifier bits mean Alt, Super and Num Lock,
 * and how it turns a Carbon modifier mask into X modifiers. The first test passes hand-written
 * modifier map rows and a small keycode table to fromRows(); the second passes ready masks to
 * xModifiers(). Both work on plain data and need no X server.
 */
#include "Hotkeys/Hotkey.h"
#include "Platform/X11/X11HotkeyBackend.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

#include <map>

namespace {

using Rows = std::array<std::vector<std::uint32_t>, 8>;
using Masks = X11ModifierMasks;

// X orders the rows Shift, Lock, Control, Mod1 to Mod5, and row n stands for bit 1 << n: row 3 is
// 0x08 and row 7 is 0x80.
constexpr std::uint16_t mod1 = 0x08, mod2 = 0x10, mod3 = 0x20, mod4 = 0x40, mod5 = 0x80;

// Keycodes: 64 Alt_L, 108 Alt_R, 133 Super_L, 77 Num_Lock, 92 ISO_Level3_Shift, 204 Alt_L+Meta_L.
const std::map<std::uint32_t, std::vector<std::uint32_t>> keysyms = {
    {64, {XKB_KEY_Alt_L, XKB_KEY_Meta_L}},
    {108, {XKB_KEY_Alt_R}},
    {133, {XKB_KEY_Super_L}},
    {77, {XKB_KEY_Num_Lock}},
    {92, {XKB_KEY_ISO_Level3_Shift}},
    {37, {XKB_KEY_Control_L}},
};

std::vector<std::uint32_t> symsOf(std::uint32_t keycode)
{
    // A keycode the table lacks, such as 50 or 66, gives an empty list, so it counts as no
    // modifier key.
    const auto it = keysyms.find(keycode);
    return it == keysyms.end() ? std::vector<std::uint32_t>{} : it->second;
}

} // namespace

TEST(X11HotkeyModifiers, AltSuperAndNumLockAreFoundInTheModifierMap)
{
    const struct
    {
        const char *name;
        Rows rows;
        // The order is Alt, Super, Num Lock. With 64 in row 3 and 108 in row 5, Alt becomes 0x08 |
        // 0x20 = 0x28.
        Masks expected;
    } cases[] = {
        {"the usual map", Rows{{{50}, {66}, {37}, {64, 108}, {77}, {}, {133}, {92}}}, {mod1, mod4, mod2}},
        {"keys moved to other modifiers", Rows{{{}, {}, {}, {133}, {}, {64}, {77}, {}}}, {mod3, mod1, mod4}},
        {"Alt on two modifiers", Rows{{{}, {}, {}, {64}, {77}, {108}, {133}, {}}}, {mod1 | mod3, mod4, mod2}},
        {"Shift, Lock and Control rows are never taken", Rows{{{64}, {77}, {133}, {}, {}, {}, {}, {92}}},
            {mod1, mod4, mod2}},
        {"nothing mapped: the usual bits", Rows{}, {mod1, mod4, mod2}},
        {"keycode 0 fills empty slots", Rows{{{}, {}, {}, {0, 64}, {0}, {}, {0}, {0, 133}}}, {mod1, mod5, mod2}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(X11ModifierMasks::fromRows(c.rows, symsOf), c.expected) << c.name;
}

TEST(X11HotkeyModifiers, CarbonMasksBecomeXModifiers)
{
    // Alt sits on Mod3 and Super on Mod5 here, so a conversion that hard-coded Mod1 and Mod4 would
    // fail: 0x1800 must give 0x04 | 0x20 = 0x24.
    const Masks masks{mod3, mod5, mod2};
    const struct
    {
        std::uint32_t carbon;
        std::uint16_t x;
    } cases[] = {
        {0, 0}, {Hotkey::shiftMask, 0x01}, {Hotkey::controlMask, 0x04}, {Hotkey::optionMask, mod3},
        {Hotkey::commandMask, mod5}, {0x1800, 0x04 | mod3}, {0x1B00, 0x01 | 0x04 | mod3 | mod5},
        {0x4000 | 0x0080, 0}, // bits outside the four are ignored
    };
    for (const auto &c : cases)
        EXPECT_EQ(X11HotkeyBackend::xModifiers(c.carbon, masks), c.x) << c.carbon;
}
