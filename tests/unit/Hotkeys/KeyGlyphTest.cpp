/*
 * Checks how a chord, stored as a Mac key code plus a modifier mask, is built from a key event and
 * turned into readable text. The modifiers become a prefix in a fixed order; the key itself is
 * either a named key, which needs no layout, or a printable one looked up in an X11 keyboard
 * layout. The first tests pass a null layout to exercise the fixed names alone, the later ones
 * build real layouts by name. The last test checks the mapping between Mac key codes and X
 * keycodes that the lookup of printable keys rests on.
 */
#include "Hotkeys/Hotkey.h"
#include "Hotkeys/KeyCodeMap.h"
#include "Platform/X11/X11KeyboardKeyNames.h"
#include "Platform/X11/X11KeyboardLayout.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A keyboard layout by its names, for the glyph lookups of one test.
std::unique_ptr<X11KeyboardLayout> layoutNamed(const QString &layout)
{
    // Rules and model stay fixed so that only the layout varies between cases. The caller owns the
    // result and asserts that it is not null before using it.
    return X11KeyboardLayout::fromNames(QStringLiteral("evdev"), QStringLiteral("pc105"), layout);
}

} // namespace

// Without a modifier there is no chord at all, rather than one with an empty mask. Otherwise each
// held modifier adds its own bit: Alt and Ctrl give 0x0800 + 0x1000 = 0x1800, and all four give
// 0x1B00.
TEST(Hotkey, ChordFromKeyEventNeedsOneOfTheFourModifiers)
{
    const struct
    {
        bool command, option, shift, control;
        std::optional<std::uint32_t> mask;
    } cases[] = {
        {false, false, false, false, std::nullopt},
        {false, false, true, false, 0x0200},
        {true, false, false, false, 0x0100},
        {false, true, false, true, 0x1800},
        {true, true, true, true, 0x1B00},
    };
    for (const auto &c : cases) {
        const std::optional<Hotkey> chord = Hotkey::fromEvent(18, c.command, c.option, c.shift, c.control);
        // This has to be a fatal check: once both sides agree, a present chord guarantees that the
        // expected mask below can be dereferenced.
        ASSERT_EQ(chord.has_value(), c.mask.has_value());
        if (chord) {
            EXPECT_EQ(chord->keyCode, 18u);
            EXPECT_EQ(chord->carbonModifiers, *c.mask);
        }
    }
}

TEST(Hotkey, ModifiersReadAsLinuxDesktopsWriteThemInOneFixedOrder)
{
    // Every combination of the four modifier bits, on a key whose name needs no layout.
    const struct
    {
        std::uint32_t mask;
        const char *text;
    } cases[] = {
        {0x0000, "Left"},
        {0x1000, "Ctrl+Left"},
        {0x0800, "Alt+Left"},
        {0x0200, "Shift+Left"},
        {0x0100, "Super+Left"},
        {0x1800, "Ctrl+Alt+Left"},
        {0x1200, "Ctrl+Shift+Left"},
        {0x1100, "Ctrl+Super+Left"},
        {0x0A00, "Alt+Shift+Left"},
        {0x0900, "Alt+Super+Left"},
        {0x0300, "Shift+Super+Left"},
        {0x1A00, "Ctrl+Alt+Shift+Left"},
        {0x1900, "Ctrl+Alt+Super+Left"},
        {0x1300, "Ctrl+Shift+Super+Left"},
        {0x0B00, "Alt+Shift+Super+Left"},
        {0x1B00, "Ctrl+Alt+Shift+Super+Left"},
        // Bits outside the four show nothing.
        {0x4000 | 0x0080, "Left"},
        {0x1800 | 0x4000, "Ctrl+Alt+Left"},
    };
    // The prefix order is Ctrl, Alt, Shift, Super, which is not the numeric order of the bits. For
    // example 0x1300 = 0x1000 + 0x0200 + 0x0100 reads "Ctrl+Shift+Super+Left".
    for (const auto &c : cases) {
        const QString text = Hotkey(123, c.mask).displayString(nullptr);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.mask;
        // The Mac modifier symbols must not slip into the text.
        for (const char16_t sign : {u'\u2303', u'\u2325', u'\u21E7', u'\u2318'})
            EXPECT_FALSE(text.contains(QChar(sign))) << c.mask;
    }
}

TEST(Hotkey, KeysWithoutACharacterHaveFixedNames)
{
    const struct
    {
        Hotkey chord;
        const char *text;
    } cases[] = {
        {{124, 0x1900}, "Ctrl+Alt+Super+Right"}, {{126, 0x1100}, "Ctrl+Super+Up"}, {{125, 0}, "Down"},
        {{49, 0}, "Space"}, {{36, 0x0200}, "Shift+Return"}, {{76, 0}, "Num+Enter"}, {{48, 0x0800}, "Alt+Tab"},
        {{51, 0}, "Backspace"}, {{117, 0x1800}, "Ctrl+Alt+Del"}, {{114, 0}, "Ins"}, {{53, 0}, "Esc"},
        {{115, 0}, "Home"}, {{119, 0}, "End"}, {{116, 0}, "PgUp"}, {{121, 0}, "PgDown"},
        {{18, 0x1800}, "Ctrl+Alt+?"}, // a printable key without any layout
        {{83, 0x1800}, "Ctrl+Alt+Num+?"}, // and one of the keypad
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.chord.displayString(nullptr), QString::fromUtf8(c.text)) << c.text;

    // The key codes of the function keys follow no sequence, so the position in this array gives
    // the number: index 0 holds 122 for F1, index 14 holds 113 for F15.
    const std::uint32_t functionKeys[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(KeyCodeMap::glyph(nullptr, functionKeys[i]), QStringLiteral("F%1").arg(i + 1));
}

// The same key code may read differently per layout: 6 is "Y" and 16 is "Z" under "de". Codes that
// yield no character end in "?" but keep their modifiers, so the text never comes out empty. Shift
// in the mask only adds its prefix and does not pick the shifted character: "de" 24 with 0x0300
// still shows the plain accent.
TEST(Hotkey, KeyTextFollowsTheKeyboardLayout)
{
    const struct
    {
        const char *layout;
        std::uint32_t keyCode;
        std::uint32_t mask;
        const char *text;
    } cases[] = {
        {"us", 18, 0x1800, "Ctrl+Alt+1"},
        {"us", 25, 0x0100, "Super+9"},
        {"us", 14, 0x1200, "Ctrl+Shift+E"},
        {"us", 0, 0x0100, "Super+A"},
        {"us", 50, 0x1800, "Ctrl+Alt+`"},
        {"us", 24, 0x1800, "Ctrl+Alt+="},
        {"us", 27, 0x1000, "Ctrl+-"},
        {"us", 41, 0, ";"},
        {"us", 123, 0x1A00, "Ctrl+Alt+Shift+Left"},
        {"us", 52, 0x1800, "Ctrl+Alt+?"}, // no key has this code
        {"us", 0x12345, 0x1800, "Ctrl+Alt+?"}, // nor a code beyond 16 bits
        // The keypad shows its digits and signs, also while NumLock is off, apart from the main
        // row's.
        {"us", 83, 0, "Num+1"},
        {"us", 82, 0x1800, "Ctrl+Alt+Num+0"},
        {"us", 92, 0, "Num+9"},
        {"us", 65, 0, "Num+."},
        {"us", 67, 0, "Num+*"},
        {"us", 69, 0x1000, "Ctrl+Num++"},
        {"us", 78, 0, "Num+-"},
        {"us", 75, 0, "Num+/"},
        {"us", 81, 0, "Num+="},
        {"us", 76, 0x0200, "Shift+Num+Enter"},
        {"de", 65, 0, "Num+,"},
        {"de", 87, 0x1800, "Ctrl+Alt+Num+5"},
        {"de", 18, 0x1800, "Ctrl+Alt+1"},
        {"de", 6, 0x1800, "Ctrl+Alt+Y"}, // QWERTZ swaps Y and Z
        {"de", 16, 0, "Z"},
        {"de", 27, 0, "SS"}, // ß upper-cases to two letters
        {"de", 41, 0, "Ö"},
        {"de", 39, 0, "Ä"},
        {"de", 33, 0, "Ü"},
        {"de", 30, 0x1000, "Ctrl++"},
        // Dead keys show their accent, as printed on the keycap.
        {"de", 50, 0x1800, "Ctrl+Alt+^"},
        {"de", 24, 0x1800, "Ctrl+Alt+´"},
        {"de", 24, 0x0300, "Shift+Super+´"},
        {"de", 123, 0x1A00, "Ctrl+Alt+Shift+Left"},
    };
    for (const auto &c : cases) {
        const auto layout = layoutNamed(QString::fromUtf8(c.layout));
        ASSERT_TRUE(layout) << c.layout;
        EXPECT_EQ(Hotkey(c.keyCode, c.mask).displayString(layout.get()), QString::fromUtf8(c.text)) << c.layout << " " << c.keyCode;
    }
}

// A keymap built from "us,de" holds two groups, and the text follows whichever is current at the
// time of the call, so one chord object reads differently after setGroup. With two groups, index 2
// wraps to 2 mod 2 = 0, which is "us" again.
TEST(Hotkey, KeyTextUsesTheCurrentGroupOfAMultiLayoutKeymap)
{
    const auto layout = layoutNamed(QStringLiteral("us,de"));
    ASSERT_TRUE(layout);
    const Hotkey z(6, 0x1800);
    EXPECT_EQ(z.displayString(layout.get()), QStringLiteral("Ctrl+Alt+Z"));
    layout->setGroup(1);
    EXPECT_EQ(z.displayString(layout.get()), QStringLiteral("Ctrl+Alt+Y"));
    layout->setGroup(2); // wraps around like the server does
    EXPECT_EQ(z.displayString(layout.get()), QStringLiteral("Ctrl+Alt+Z"));
}

// The round trip over the whole table shows that no two of its Mac codes share an X keycode; if
// they did, the way back could return just one of them. The fixed numbers afterwards pin the
// mapping to real evdev keycodes, which a round trip alone would not notice if both directions
// were shifted alike.
TEST(X11KeyboardLayout, EveryTableKeyMapsToAnXKeycodeAndBack)
{
    for (const char *name : {"us", "de"}) {
        const auto layout
            = X11KeyboardLayout::fromNames(QStringLiteral("evdev"), QStringLiteral("pc105"), QString::fromUtf8(name));
        ASSERT_TRUE(layout);
        for (const auto &[mac, xkbName] : X11KeyboardKeyNames::table()) {
            const std::optional<std::uint32_t> x = layout->xKeycode(mac);
            ASSERT_TRUE(x) << name << " " << xkbName;
            EXPECT_EQ(layout->macKeyCode(*x), mac) << name << " " << xkbName;
        }
        // evdev keycodes: AE01 is 10, AC01 is 38, LEFT is 113.
        EXPECT_EQ(layout->macKeyCode(10), 18u);
        EXPECT_EQ(layout->macKeyCode(38), 0u);
        EXPECT_EQ(layout->macKeyCode(113), 123u);
        EXPECT_FALSE(layout->macKeyCode(37)); // left Control is a modifier, never a chord key
    }
}
