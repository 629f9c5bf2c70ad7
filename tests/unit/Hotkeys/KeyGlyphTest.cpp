#include "Hotkeys/Hotkey.h"
#include "Hotkeys/KeyCodeMap.h"
#include "Platform/X11/X11KeyboardKeyNames.h"
#include "Platform/X11/X11KeyboardLayout.h"
#include "support/ScopedBackendChange.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Installs a keyboard layout for the glyph lookups of one test.
class InstalledLayout
{
public:
    explicit InstalledLayout(const QString &layout)
        : m_layout(X11KeyboardLayout::fromNames(QStringLiteral("evdev"), QStringLiteral("pc105"), layout))
        , m_install([this](Platform::Backend &backend) { backend.keyboardLayout = m_layout.get(); })
    { }
    X11KeyboardLayout *operator->() const { return m_layout.get(); }
    explicit operator bool() const { return bool(m_layout); }

private:
    std::unique_ptr<X11KeyboardLayout> m_layout;
    ScopedBackendChange m_install;
};

} // namespace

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
        ASSERT_EQ(chord.has_value(), c.mask.has_value());
        if (chord) {
            EXPECT_EQ(chord->keyCode, 18u);
            EXPECT_EQ(chord->carbonModifiers, *c.mask);
        }
    }
}

TEST(Hotkey, FixedGlyphsNeedNoKeyboardLayout)
{
    ScopedBackendChange noLayout([](Platform::Backend &backend) { backend.keyboardLayout = nullptr; });
    const struct
    {
        Hotkey chord;
        const char *text;
    } cases[] = {
        {{123, 0x1A00}, "⌃⌥⇧←"}, {{124, 0x1900}, "⌃⌥⌘→"}, {{126, 0x0100 | 0x1000}, "⌃⌘↑"}, {{49, 0}, "Space"},
        {{49, 0x4000 | 0x0080}, "Space"}, // bits outside the four show nothing
        {{36, 0x0200}, "⇧↩"}, {{76, 0}, "⌤"}, {{117, 0}, "⌦"}, {{53, 0}, "⎋"},
        {{18, 0x1800}, "⌃⌥?"}, // a printable key without any layout
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.chord.displayString(), QString::fromUtf8(c.text)) << c.text;

    const std::uint32_t functionKeys[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(KeyCodeMap::glyph(functionKeys[i]), QStringLiteral("F%1").arg(i + 1));
    EXPECT_EQ(KeyCodeMap::specialGlyphs().size(), 30u);
}

TEST(Hotkey, KeyTextFollowsTheKeyboardLayout)
{
    const struct
    {
        const char *layout;
        std::uint32_t keyCode;
        std::uint32_t mask;
        const char *text;
    } cases[] = {
        {"us", 18, 0x1800, "⌃⌥1"},
        {"us", 0, 0x0100, "⌘A"},
        {"us", 50, 0x1800, "⌃⌥`"},
        {"us", 24, 0x1800, "⌃⌥="},
        {"us", 41, 0, ";"},
        {"us", 123, 0x1A00, "⌃⌥⇧←"},
        {"us", 52, 0x1800, "⌃⌥?"}, // no key has this code
        {"us", 0x12345, 0x1800, "⌃⌥?"}, // nor a code beyond 16 bits
        // The keypad shows its digits and operators, also while NumLock is off.
        {"us", 83, 0, "1"},
        {"us", 82, 0x1800, "⌃⌥0"},
        {"us", 92, 0, "9"},
        {"us", 65, 0, "."},
        {"us", 67, 0, "*"},
        {"us", 69, 0, "+"},
        {"us", 78, 0, "-"},
        {"us", 75, 0, "/"},
        {"us", 81, 0, "="},
        {"us", 76, 0, "⌤"},
        {"de", 65, 0, ","},
        {"de", 87, 0x1800, "⌃⌥5"},
        {"de", 18, 0x1800, "⌃⌥1"},
        {"de", 6, 0x1800, "⌃⌥Y"}, // QWERTZ swaps Y and Z
        {"de", 16, 0, "Z"},
        {"de", 27, 0, "SS"}, // ß upper-cases to two letters
        {"de", 41, 0, "Ö"},
        {"de", 39, 0, "Ä"},
        {"de", 33, 0, "Ü"},
        {"de", 30, 0, "+"},
        // Dead keys show their accent, as printed on the keycap.
        {"de", 50, 0x1800, "⌃⌥^"},
        {"de", 24, 0x1800, "⌃⌥´"},
        {"de", 123, 0x1A00, "⌃⌥⇧←"},
    };
    for (const auto &c : cases) {
        InstalledLayout layout(QString::fromUtf8(c.layout));
        ASSERT_TRUE(layout) << c.layout;
        EXPECT_EQ(Hotkey(c.keyCode, c.mask).displayString(), QString::fromUtf8(c.text)) << c.layout << " " << c.keyCode;
    }
}

TEST(Hotkey, KeyTextUsesTheCurrentGroupOfAMultiLayoutKeymap)
{
    InstalledLayout layout(QStringLiteral("us,de"));
    ASSERT_TRUE(layout);
    const Hotkey z(6, 0x1800);
    EXPECT_EQ(z.displayString(), QString::fromUtf8("⌃⌥Z"));
    layout->setGroup(1);
    EXPECT_EQ(z.displayString(), QString::fromUtf8("⌃⌥Y"));
    layout->setGroup(2); // wraps around like the server does
    EXPECT_EQ(z.displayString(), QString::fromUtf8("⌃⌥Z"));
}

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
