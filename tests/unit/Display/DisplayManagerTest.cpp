/*
 * Builds hand-made monitor descriptions and simulated display systems to pin down how a display
 * gets its stable identity and how the screen list follows the platform. The identity tests call
 * static functions on plain PlatformScreen values, so only the connector name and the EDID bytes
 * vary. The manager tests add screens to a SimPlatform, build a DisplayManager on its displays,
 * then change the platform and read the manager back. Input rectangles have y growing downwards,
 * while the manager answers in screen space, where y grows upwards from the bottom of the first
 * screen.
 */
#include "Display/DisplayIdentity.h"
#include "Display/DisplayManager.h"
#include "Platform/Sim/SimPlatform.h"

#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A 128-byte EDID base block with the given identity and monitor name.
QByteArray edid(const char vendor[3], quint16 product, quint32 serial, const QByteArray &monitorName = {})
{
    // Starts all zero, so without a monitor name the second descriptor stays blank.
    QByteArray b(128, '\0');
    const char header[8] = {0, char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), 0};
    // The length is given because the pattern starts with a zero byte, where a plain C string
    // would end.
    b.replace(0, 8, QByteArray(header, 8));
    // EDID packs three letters into 15 bits, five each with 'A' as 1, high byte first. "DEL" is 4,
    // 5, 12, giving 0x10AC, so byte 8 is 0x10 and byte 9 is 0xAC.
    const unsigned v = ((vendor[0] - '@') << 10) | ((vendor[1] - '@') << 5) | (vendor[2] - '@');
    b[8] = char(v >> 8);
    b[9] = char(v & 0xFF);
    // Product and serial are low byte first, unlike the vendor: 0x40F1 is stored as F1 40, and
    // 123456 (0x0001E240) as 40 E2 01 00.
    b[10] = char(product & 0xFF);
    b[11] = char(product >> 8);
    for (int i = 0; i < 4; ++i)
        b[12 + i] = char((serial >> (8 * i)) & 0xFF);
    b[54] = char(0x10); // a detailed timing first, as monitors have
    if (!monitorName.isEmpty()) {
        // The second 18-byte descriptor starts at byte 72; its tag at byte 75 marks a monitor
        // name, and the text fills bytes 77 to 89.
        b[75] = char(0xFC);
        QByteArray text = monitorName.left(13) + '\n';
        // Always exactly 13 bytes, so replace() cannot change the block's length. "DELL U2720Q" is
        // 11 characters, plus a newline and one space; a 13-character name loses its newline to
        // the cut.
        text = text.leftJustified(13, ' ', true);
        b.replace(77, 13, text);
    }
    return b;
}

PlatformScreen screen(const QString &name, const QByteArray &edidBytes = {})
{
    PlatformScreen s;
    s.name = name;
    s.frame = QRectF(0, 0, 1920, 1080);
    s.visibleFrame = s.frame;
    s.edid = edidBytes;
    return s;
}

} // namespace

TEST(DisplayIdentity, TheSameMonitorHasTheSameUUIDOnAnyConnectorAndDifferentMonitorsDiffer)
{
    const QByteArray dell = edid("DEL", 0x40F1, 123456, "DELL U2720Q");
    const auto onDP1 = DisplayIdentity::uuid(screen(QStringLiteral("DP-1"), dell));
    const auto onHDMI = DisplayIdentity::uuid(screen(QStringLiteral("HDMI-1"), dell));
    // Stops the test here when there is no UUID, since the lines below dereference it.
    ASSERT_TRUE(onDP1);
    EXPECT_EQ(onDP1, onHDMI);
    // 32 hexadecimal digits and four hyphens, without the braces QUuid would add by default.
    EXPECT_EQ(onDP1->size(), 36);
    EXPECT_EQ(*onDP1, onDP1->toUpper());
    EXPECT_FALSE(QUuid::fromString(*onDP1).isNull());

    // The serial, the product and the vendor change in turn; the last screen has no EDID and falls
    // back to its connector name.
    const QStringList others = {
        *DisplayIdentity::uuid(screen(QStringLiteral("DP-1"), edid("DEL", 0x40F1, 123457))),
        *DisplayIdentity::uuid(screen(QStringLiteral("DP-1"), edid("DEL", 0x40F2, 123456))),
        *DisplayIdentity::uuid(screen(QStringLiteral("DP-1"), edid("GSM", 0x40F1, 123456))),
        *DisplayIdentity::uuid(screen(QStringLiteral("DP-1"))),
    };
    for (const QString &other : others)
        EXPECT_NE(other, *onDP1);
    EXPECT_EQ(DisplayIdentity::name(screen(QStringLiteral("DP-1"), dell)), QStringLiteral("DELL U2720Q"));
}

TEST(DisplayIdentity, WithoutAUsableEDIDTheMonitorNameIdentifiesTheDisplay)
{
    QByteArray damaged = edid("DEL", 1, 2);
    // Zeroes one of the 0xFF header bytes. The vendor, product and serial are still readable, but
    // must not be used.
    damaged[3] = 0;
    const auto virtualLeft = DisplayIdentity::uuid(screen(QStringLiteral("PL-LEFT")));
    EXPECT_EQ(virtualLeft, DisplayIdentity::uuid(screen(QStringLiteral("PL-LEFT"), damaged)));
    EXPECT_EQ(virtualLeft, DisplayIdentity::uuid(screen(QStringLiteral("PL-LEFT"), QByteArray(40, 'x'))));
    EXPECT_NE(virtualLeft, DisplayIdentity::uuid(screen(QStringLiteral("PL-RIGHT"))));
    // With neither an EDID nor a name there is nothing to derive an identity from.
    EXPECT_EQ(DisplayIdentity::uuid(screen(QString())), std::nullopt);
    EXPECT_EQ(DisplayIdentity::name(screen(QStringLiteral("PL-LEFT"))), QStringLiteral("PL-LEFT"));
}

TEST(DisplayIdentity, UUIDsDoNotChangeBetweenReleases)
{
    // Stored bindings name displays by these strings; a change here orphans every user's layouts.
    EXPECT_EQ(DisplayIdentity::uuid(screen(QStringLiteral("PL-LEFT"))).value_or(QString()).toStdString(),
        "2CFC230A-6BC9-5228-874B-DA4AF9D94FF0");
    // The EDID path is pinned apart from the name path, as either could change alone.
    EXPECT_EQ(DisplayIdentity::uuid(screen(QStringLiteral("DP-1"), edid("DEL", 0x40F1, 123456)))
                  .value_or(QString())
                  .toStdString(),
        "7C4219A0-3C03-5094-9381-57791E7CD618");
}

class DisplayManagerTest : public ::testing::Test
{
protected:
    FakeScheduler scheduler;
    // Constructed from scheduler, which therefore has to be declared first.
    SimPlatform sim{scheduler};
};

TEST_F(DisplayManagerTest, ScreenAtAPointUsesHalfOpenFramesInListOrder)
{
    sim.addScreen({0, 0, 1000, 800}, std::nullopt, QStringLiteral("left"));
    sim.addScreen({1000, 0, 1000, 800}, std::nullopt, QStringLiteral("right"));
    sim.addScreen({2500, 0, 500, 800}, std::nullopt, QStringLiteral("far"));
    // Covers the same area as "left", so only list order decides between the two.
    sim.addScreen({0, 0, 1000, 800}, std::nullopt, QStringLiteral("mirror"));
    DisplayManager manager(sim.displays());
    struct Case
    {
        QPointF point;
        const char *screen;
    };
    // On the x axis "left" holds 0 up to but not including 1000, and "right" ends at 2000, so 2200
    // falls before "far" at 2500.
    const Case cases[] = {
        {{0, 0}, "left"},
        {{999.5, 400}, "left"},
        {{1000, 400}, "right"}, // the right edge of "left" is not on it
        {{500, 800}, nullptr}, // top edge (screen space)
        {{2200, 100}, nullptr}, // the gap
        {{500, 400}, "left"}, // mirrored: the earlier screen
        {{2999, 799}, "far"},
    };
    for (const Case &c : cases) {
        const auto found = manager.screen(c.point);
        // The message in the else branch dereferences found, which is fine because gtest evaluates
        // it only on failure, when found holds a screen.
        if (c.screen)
            EXPECT_EQ(found ? found->outputName : QStringLiteral("none"), QString::fromLatin1(c.screen));
        else
            EXPECT_EQ(found, std::nullopt) << found->outputName.toStdString();
    }
}

TEST_F(DisplayManagerTest, NotifiesOnlyWhenTheScreenListReallyChanges)
{
    sim.addScreen({0, 0, 1920, 1080}, std::nullopt, QStringLiteral("one"));
    DisplayManager manager(sim.displays());
    QSignalSpy spy(&manager, &DisplayManager::screensChanged);
    ASSERT_EQ(manager.screens().size(), 1);

    Q_EMIT sim.displays().screensChanged(); // a notification that changes nothing
    EXPECT_EQ(spy.count(), 0);

    sim.addScreen({1920, 0, 1280, 1024}, QRectF(1920, 0, 1280, 1000), QStringLiteral("two"));
    EXPECT_EQ(spy.count(), 1);
    ASSERT_EQ(manager.screens().size(), 2);
    // The area reaches down to 1000 on a first screen 1080 high, so its lower edge flips to 80.
    // The whole screen would start at 1080 - 1024 = 56, which leaves 24 below the visible part.
    EXPECT_EQ(manager.screens()[1].visibleFrame, QRectF(1920, 1080 - 1000, 1280, 1000));

    // Clearing is one change and one notification, and a lookup on the empty list finds nothing.
    sim.clearScreens();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(manager.screens().isEmpty());
    EXPECT_EQ(manager.screen({10, 10}), std::nullopt);
}

TEST_F(DisplayManagerTest, FollowsTheDisplaySystemItIsGivenNotAnotherOne)
{
    sim.addScreen({0, 0, 1920, 1080}, std::nullopt, QStringLiteral("another"));
    // Both systems share a scheduler, so only the displays object passed to the manager tells them
    // apart.
    SimPlatform other{scheduler};
    other.addScreen({0, 0, 1280, 1024}, std::nullopt, QStringLiteral("given"));
    DisplayManager manager(other.displays());
    QSignalSpy spy(&manager, &DisplayManager::screensChanged);
    ASSERT_EQ(manager.screens().size(), 1);
    EXPECT_EQ(manager.screens()[0].outputName, QStringLiteral("given"));

    sim.addScreen({1920, 0, 1920, 1080}, std::nullopt, QStringLiteral("another-2"));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(manager.currentScreens().size(), 1);

    other.addScreen({1280, 0, 800, 600}, std::nullopt, QStringLiteral("given-2"));
    EXPECT_EQ(spy.count(), 1);
    ASSERT_EQ(manager.screens().size(), 2);
    // Screen space flips against the given system's first screen, not the other one's.
    EXPECT_EQ(manager.screens()[1].frame, QRectF(1280, 1024 - 600, 800, 600));
}
