/*
 * Feeds hand-made portal settings to DesktopMotion in two steps, without a bus. The first test
 * checks the pure reading from group, key and value; the second passes finished readings to one
 * object and counts its signals, so its calls depend on their order.
 */
#include "App/DesktopMotion.h"

#include <QDBusVariant>

#include <gtest/gtest.h>

TEST(DesktopMotion, ReadsTheTwoPortalSettingsHoweverTheyAreWrapped)
{
    const QString appearance = QStringLiteral("org.freedesktop.appearance");
    const QString gnome = QStringLiteral("org.gnome.desktop.interface");
    const QString reduced = QStringLiteral("reduced-motion");
    const QString animations = QStringLiteral("enable-animations");
    struct Case
    {
        const char *name;
        QString group;
        QString key;
        QVariant value;
        std::optional<bool> portal; // none: not read at all
        bool isReduced = false;
    };
    const Case cases[] = {
        {"reduced", appearance, reduced, QVariant(1u), true, true},
        {"no preference", appearance, reduced, QVariant(0u), true, false},
        {"as Read wraps it", appearance, reduced, QVariant::fromValue(QDBusVariant(QVariant(1u))), true, true},
        {"animations off", gnome, animations, QVariant(false), false, true},
        {"animations on", gnome, animations, QVariant(true), false, false},
        {"a string", appearance, reduced, QVariant(QStringLiteral("1")), std::nullopt},
        {"another setting", appearance, QStringLiteral("color-scheme"), QVariant(1u), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto reading = DesktopMotion::fromPortal(c.group, c.key, c.value);
        // Whether anything was read is asserted first, because the two values behind it exist only
        // for a recognised setting of the right type.
        ASSERT_EQ(reading.has_value(), c.portal.has_value());
        if (!reading)
            continue;
        EXPECT_EQ(reading->portal, *c.portal);
        EXPECT_EQ(reading->reduced, c.isReduced);
    }
}

TEST(DesktopMotion, IsReducedWhileEitherSettingAsksAndReportsOnlyChangesOfThat)
{
    DesktopMotion motion(false);
    int changes = 0;
    QObject::connect(&motion, &DesktopMotion::changed, [&] { ++changes; });
    EXPECT_FALSE(motion.isReduced());
    // Both sources now ask for less motion, yet the signal comes once: the second reading leaves
    // the combined answer at true.
    motion.take({true, true});
    motion.take({false, true});
    EXPECT_TRUE(motion.isReduced());
    EXPECT_EQ(changes, 1);
    // Only one source withdraws, so the answer stays true and nothing is signalled; the next call
    // withdraws the other, which makes the second change.
    motion.take({true, false});
    EXPECT_TRUE(motion.isReduced()) << "animations are still off";
    motion.take({false, false});
    EXPECT_FALSE(motion.isReduced());
    EXPECT_EQ(changes, 2);
}
