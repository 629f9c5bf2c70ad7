#include "support/TestMessages.h"
#include "support/RunningProgram.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace RunningProgram;

// The built program's own windows in a real X session: the onboarding window while no window
// manager runs, the main window's size floor, its warning pill, and the tray's route to Settings.
namespace {

// Pixels of the pill's dot: a saturated orange.
int orangePixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 110 && c.green() < 190 && c.blue() < 90)
                ++count;
        }
    }
    return count;
}

// Which switcher segment carries the accent capsule (0 Layouts, 1 Settings; -1 neither): the
// capsule is the only saturated blue in the header's middle.
int selectedSegment(const QImage &image)
{
    const int centre = image.width() / 2;
    int best = -1;
    int bestCount = 40;
    for (int segment = 0; segment < 2; ++segment) {
        int count = 0;
        const int left = segment == 0 ? centre - 120 : centre;
        for (int y = 0; y < qMin(120, image.height()); ++y) {
            for (int x = left; x < left + 120; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.blue() > 200 && c.red() < 60 && c.green() > 90 && c.green() < 160)
                    ++count;
            }
        }
        if (count > bestCount) {
            best = segment;
            bestCount = count;
        }
    }
    return best;
}

} // namespace

TEST(MainWindow, OnboardingGivesWayToTheMainWindowOnceAWindowManagerRuns)
{
    ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";
    XSession x;
    ASSERT_TRUE(x.start({.windowManager = false})) << x.errorString().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(makeHome(home));
    QString error;
    // With a tray, the onboarding window is the only window at start.
    auto tray = startTray(x, home, &error);
    ASSERT_TRUE(tray) << error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return bool(trayPanel(x)); }, 10s));
    auto program = start(x, home, &error);
    ASSERT_TRUE(program) << error.toStdString();

    ASSERT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Welcome to Paneloom")).size() == 1; }, 20s))
        << log(home).toStdString();
    const std::uint32_t onboarding = visibleWindows(x, QStringLiteral("Welcome to Paneloom")).first();
    EXPECT_EQ(windowSize(x, onboarding)->width(), 520);
    EXPECT_TRUE(visibleWindows(x, QStringLiteral("Paneloom")).isEmpty());

    ASSERT_TRUE(x.startWindowManager()) << x.errorString().toStdString();
    EXPECT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom")).size() == 1; }, 20s))
        << log(home).toStdString();
    EXPECT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Welcome to Paneloom")).isEmpty(); }, 20s));

    program->stop(10s);
    tray->stop();
}

TEST(MainWindow, TheTrayOpensSettingsInTheOneMainWindowWhichKeepsItsSizeAndWarnsWithoutAWindowManager)
{
    // The test stops the window manager under the running program.
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("The window manager went away"));
    ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";
    XSession x;
    ASSERT_TRUE(x.start()) << x.errorString().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(makeHome(home));
    QString error;
    auto tray = startTray(x, home, &error);
    ASSERT_TRUE(tray) << error.toStdString();
    std::optional<QString> panel;
    ASSERT_TRUE(waitUntil([&] { return bool(panel = trayPanel(x)); }, 10s));
    auto program = start(x, home, &error);
    ASSERT_TRUE(program) << error.toStdString();

    // Trusted at start: the main window opens on Layouts.
    ASSERT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom")).size() == 1; }, 20s))
        << log(home).toStdString();
    const std::uint32_t main = visibleWindows(x, QStringLiteral("Paneloom")).first();
    std::optional<QRect> icon;
    ASSERT_TRUE(waitUntil([&] { return bool(icon = trayIcon(x, *panel)); }, 15s));
    EXPECT_TRUE(waitUntil([&] { return selectedSegment(grab(x, main)) == 0; }, 10s));

    // "Settings…" from the tray menu, by the chord the menu shows beside it.
    ASSERT_TRUE(openTrayMenu(x, *icon)) << log(home).toStdString();
    x.run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("ctrl+comma")});
    EXPECT_TRUE(waitUntil([&] { return selectedSegment(grab(x, main)) == 1; }, 10s));
    EXPECT_EQ(visibleWindows(x, QStringLiteral("Paneloom")), QList<std::uint32_t>{main});

    // Asked to shrink, the window keeps room for its content. The window manager handles its
    // requests in order: once the move that follows shows, it has answered the resize.
    const std::optional<QRect> before = x.outerFrame(main);
    ASSERT_TRUE(before);
    x.run({QStringLiteral("xdotool"), QStringLiteral("windowsize"), QString::number(main), QStringLiteral("600"),
        QStringLiteral("400")});
    x.run({QStringLiteral("xdotool"), QStringLiteral("windowmove"), QString::number(main),
        QString::number(before->x() + 40), QString::number(before->y() + 30)});
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::optional<QRect> frame = x.outerFrame(main);
            return frame && frame->topLeft() != before->topLeft();
        },
        10s));
    const std::optional<QSize> size = windowSize(x, main);
    ASSERT_TRUE(size);
    EXPECT_GE(size->width(), 1000);
    EXPECT_GE(size->height(), 660);

    // No window manager: the warning pill shows at the header's right end.
    const QRect headerEnd(size->width() - 260, 0, 260, 120);
    EXPECT_EQ(orangePixels(grab(x, main), headerEnd), 0);
    x.killWindowManager();
    EXPECT_TRUE(waitUntil([&] { return orangePixels(grab(x, main), headerEnd) > 10; }, 20s)) << log(home).toStdString();

    program->stop(10s);
    tray->stop();
}
