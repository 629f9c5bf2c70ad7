#include "Platform/X11/X11KeyboardLayout.h"
#include "Platform/X11/X11KeymapComparison.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Names
{
    const char *layout;
    const char *variant = "";
    const char *options = "";
};

std::unique_ptr<X11KeyboardLayout> compiled(const Names &names)
{
    return X11KeyboardLayout::fromNames(QStringLiteral("evdev"), QStringLiteral("pc105"),
        QString::fromUtf8(names.layout), QString::fromUtf8(names.variant), QString::fromUtf8(names.options));
}

} // namespace

// The server announces a new keyboard each time input moves to another device, mostly with the
// keymap unchanged: the hot keys must then stay as they are, and any change that moves a key's
// symbols, its levels or the layouts must be seen.
TEST(X11KeymapComparison, TellsChangedKeymapsFromRebuiltOnes)
{
    const struct
    {
        const char *name;
        Names a, b;
        bool same;
    } cases[] = {
        {"the same layout compiled twice", {"us"}, {"us"}, true},
        {"two layouts compiled twice", {"us,de"}, {"us,de"}, true},
        {"another layout", {"us"}, {"de"}, false},
        {"a second layout added", {"us"}, {"us,de"}, false},
        {"the layouts in another order", {"us,de"}, {"de,us"}, false},
        {"a variant", {"us"}, {"us", "dvorak"}, false},
        {"Caps Lock made a Control key", {"us"}, {"us", "", "ctrl:nocaps"}, false},
        {"right Alt as the third level", {"us"}, {"us", "", "lv3:ralt_switch"}, false},
        {"Alt and Win swapped", {"us"}, {"us", "", "altwin:swap_alt_win"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = compiled(c.a);
        const auto b = compiled(c.b);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(X11KeymapComparison::same(a->keymap(), b->keymap()), c.same);
        EXPECT_EQ(X11KeymapComparison::same(b->keymap(), a->keymap()), c.same);
    }
}

TEST(X11KeymapComparison, AKeymapIsItselfAndAMissingOneIsNeverTheSame)
{
    const auto us = compiled({"us,de", "", "grp:alt_shift_toggle"});
    ASSERT_TRUE(us);
    EXPECT_TRUE(X11KeymapComparison::same(us->keymap(), us->keymap()));
    EXPECT_FALSE(X11KeymapComparison::same(us->keymap(), nullptr));
    EXPECT_FALSE(X11KeymapComparison::same(nullptr, us->keymap()));
    EXPECT_FALSE(X11KeymapComparison::same(nullptr, nullptr));
}
