/*
 * Holds one fixed list that pairs stored key numbers with XKB key names, and a lookup over it by
 * number. X11KeyboardLayout::setKeymap walks the whole list once per keymap to find the keycode of
 * each name, while xkbName answers for a single number. Nothing here depends on a keymap or a
 * server, so the answers stay the same for the life of the program.
 */
#include "Platform/X11/X11KeyboardKeyNames.h"

namespace X11KeyboardKeyNames {

const std::vector<std::pair<std::uint32_t, const char *>> &table()
{
    // Built on the first call and kept from then on; the names are string literals, so a pointer
    // taken from a row stays valid. A key number stands in one row only and so does a name: the
    // layout fills its maps with emplace, which would silently ignore a second row for the same
    // number.
    static const std::vector<std::pair<std::uint32_t, const char *>> rows = {
        // Letters.
        {0, "AC01"},
        {11, "AB05"},
        {8, "AB03"},
        {2, "AC03"},
        {14, "AD03"},
        {3, "AC04"},
        {5, "AC05"},
        {4, "AC06"},
        {34, "AD08"},
        {38, "AC07"},
        {40, "AC08"},
        {37, "AC09"},
        {46, "AB07"},
        {45, "AB06"},
        {31, "AD09"},
        {35, "AD10"},
        {12, "AD01"},
        {15, "AD04"},
        {1, "AC02"},
        {17, "AD05"},
        {32, "AD07"},
        {9, "AB04"},
        {13, "AD02"},
        {7, "AB02"},
        {16, "AD06"},
        {6, "AB01"},
        // Digits.
        {18, "AE01"},
        {19, "AE02"},
        {20, "AE03"},
        {21, "AE04"},
        {23, "AE05"},
        {22, "AE06"},
        {26, "AE07"},
        {28, "AE08"},
        {25, "AE09"},
        {29, "AE10"},
        // Punctuation; 10 is the extra key of ISO keyboards (beside the left shift on PCs).
        {27, "AE11"},
        {24, "AE12"},
        {33, "AD11"},
        {30, "AD12"},
        {41, "AC10"},
        {39, "AC11"},
        {42, "BKSL"},
        {43, "AB08"},
        {47, "AB09"},
        {44, "AB10"},
        {50, "TLDE"},
        {10, "LSGT"},
        // Whitespace and editing; 114 is Insert.
        {36, "RTRN"},
        {48, "TAB"},
        {49, "SPCE"},
        {51, "BKSP"},
        {53, "ESC"},
        {117, "DELE"},
        {114, "INS"},
        // Navigation.
        {115, "HOME"},
        {119, "END"},
        {116, "PGUP"},
        {121, "PGDN"},
        {123, "LEFT"},
        {124, "RGHT"},
        {125, "DOWN"},
        {126, "UP"},
        // Function keys.
        {122, "FK01"},
        {120, "FK02"},
        {99, "FK03"},
        {118, "FK04"},
        {96, "FK05"},
        {97, "FK06"},
        {98, "FK07"},
        {100, "FK08"},
        {101, "FK09"},
        {109, "FK10"},
        {103, "FK11"},
        {111, "FK12"},
        {105, "FK13"},
        {107, "FK14"},
        {113, "FK15"},
        // Keypad.
        {82, "KP0"},
        {83, "KP1"},
        {84, "KP2"},
        {85, "KP3"},
        {86, "KP4"},
        {87, "KP5"},
        {88, "KP6"},
        {89, "KP7"},
        {91, "KP8"},
        {92, "KP9"},
        {65, "KPDL"},
        {67, "KPMU"},
        {69, "KPAD"},
        {75, "KPDV"},
        {76, "KPEN"},
        {78, "KPSU"},
        {81, "KPEQ"},
    };
    return rows;
}

std::optional<const char *> xkbName(std::uint32_t macKeyCode)
{
    // A linear scan, as the rows are grouped by kind of key and not sorted by number.
    for (const auto &[code, name] : table()) {
        if (code == macKeyCode)
            return name;
    }
    // Absence needs its own value because 0 is a real key number: xkbName(0) gives "AC01".
    return std::nullopt;
}

} // namespace X11KeyboardKeyNames
