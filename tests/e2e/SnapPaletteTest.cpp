#include "Models/Layout.h"
#include "Persistence/LayoutStore.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "support/DescribeRect.h"
#include "support/RunningProgram.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace RunningProgram;

// The snap palette and the tray's snap grid in the built program on a real X session: where the
// palette opens, the keys and clicks that place the focused window or close it, the focus given
// back, and the grid under the tray icon.
namespace {

// Four columns by three rows, numbered by rows.
Layout twelveZones()
{
    Layout layout;
    layout.id = QUuid::createUuid();
    layout.name = QStringLiteral("Twelve");
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column)
            layout.zones << Zone{QUuid::createUuid(), QRectF(column / 4.0, row / 3.0, 0.25, 1.0 / 3.0), std::nullopt};
    }
    return layout;
}

class SnapPalette : public ::testing::Test
{
protected:
    XSession x;
    QTemporaryDir home;
    std::unique_ptr<ChildProcess> tray;
    std::unique_ptr<ChildProcess> program;

    void TearDown() override
    {
        if (program)
            program->stop(10s);
        if (tray)
            tray->stop();
    }

    // The library's first layout governs the display (it is bound to none).
    void startSession(const Layout &layout, bool withTray = false)
    {
        ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";
        ASSERT_TRUE(x.start()) << x.errorString().toStdString();
        ASSERT_TRUE(makeHome(home));
        UserDefaults defaults(home.filePath(QStringLiteral(".config/Paneloom/com.orvaneapp.paneloom.json")));
        Preferences(defaults).setHasSeenFirstRunTour(true);
        LayoutStore store(home.filePath(QStringLiteral(".local/share/Paneloom/library.json")));
        store.setLayouts({layout});
        store.save();
        if (withTray) {
            QString error;
            tray = startTray(x, home, &error);
            ASSERT_TRUE(tray) << error.toStdString();
            ASSERT_TRUE(waitUntil([&] { return bool(trayPanel(x)); }, 10s));
        }
    }

    void launch()
    {
        QString error;
        program = start(x, home, &error);
        ASSERT_TRUE(program) << error.toStdString();
        ASSERT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom")).size() == 1; }, 20s))
            << log(home).toStdString();
        const std::uint32_t main = visibleWindows(x, QStringLiteral("Paneloom")).first();
        run({QStringLiteral("windowminimize"), QString::number(main)});
        ASSERT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom")).isEmpty(); }, 20s));
    }

    XSession::ToolResult run(QStringList xdotool) const
    {
        xdotool.prepend(QStringLiteral("xdotool"));
        return x.run(xdotool);
    }

    void activate(std::uint32_t window)
    {
        run({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
    }
    void pointAt(int px, int py) { run({QStringLiteral("mousemove"), QString::number(px), QString::number(py)}); }
    void key(const QString &keys) { run({QStringLiteral("key"), keys}); }
    void clickAt(int px, int py)
    {
        run({QStringLiteral("mousemove"), QString::number(px), QString::number(py), QStringLiteral("click"),
            QStringLiteral("1")});
    }
    std::uint32_t activeWindow() const { return run({QStringLiteral("getactivewindow")}).out.trimmed().toUInt(); }

    // The palette's rectangle once it shows and holds the keyboard: the server maps it before the
    // program can take the keyboard for it, and a key typed in between goes to the window below.
    std::optional<QRect> openPalette()
    {
        const auto holds = [&] {
            const QString now = log(home);
            return now.count(QStringLiteral("Snap palette holds the keyboard"))
                + now.count(QStringLiteral("Snap palette cannot hold the keyboard"));
        };
        const qsizetype held = holds();
        key(QStringLiteral("ctrl+alt+g"));
        std::optional<QRect> frame;
        waitUntil(
            [&] {
                const QList<std::uint32_t> shown = visibleWindows(x, QStringLiteral("Paneloom Snap Palette"));
                if (shown.size() != 1 || holds() == held)
                    return false;
                frame = x.clientGeometry(shown.first());
                return bool(frame);
            },
            20s);
        return frame;
    }
    bool paletteGone()
    {
        return waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom Snap Palette")).isEmpty(); }, 10s);
    }
    bool landsAt(std::uint32_t window, const QRect &expected)
    {
        return waitUntil([&] { return x.outerFrame(window) == expected; }, 20s);
    }
};

} // namespace

TEST_F(SnapPalette, OpensAtThePointerPlacesByKeyOrClickAndHandsTheFocusBack)
{
    ASSERT_NO_FATAL_FAILURE(startSession(Layout::threeColumns()));
    auto logo = x.startXlogo(QStringLiteral("300x200+100+100"));
    auto other = x.startXlogo(QStringLiteral("300x200+1500+100"));
    ASSERT_TRUE(logo && other) << x.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(launch());
    activate(logo->window);

    // At the pointer, centred, 300 wide; a digit places the window and the palette goes.
    pointAt(960, 540);
    std::optional<QRect> palette = openPalette();
    ASSERT_TRUE(palette) << log(home).toStdString();
    EXPECT_EQ(palette->width(), 300);
    EXPECT_NEAR(palette->x(), 810, 1);
    // It takes the keys, not the focus: the user's window stays the active one.
    EXPECT_EQ(activeWindow(), logo->window);
    key(QStringLiteral("2"));
    EXPECT_TRUE(landsAt(logo->window, QRect(640, 0, 640, 1080))) << describe(x.outerFrame(logo->window));
    EXPECT_TRUE(paletteGone());
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == logo->window; }, 10s));
    // The keyboard is free again: a hot key (a passive grab, which an active one would shut out)
    // works at once.
    key(QStringLiteral("ctrl+alt+1"));
    EXPECT_TRUE(landsAt(logo->window, QRect(0, 0, 640, 1080))) << "after a pick";

    // Near the right edge it keeps 8 points inside the display.
    pointAt(1915, 540);
    palette = openPalette();
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->x() + palette->width(), 1912);

    // Digits beyond the zones do nothing; Escape closes.
    const auto ignoredKeys = [&] { return log(home).count(QStringLiteral("Snap palette: no zone for key")); };
    const qsizetype ignoredBefore = ignoredKeys();
    key(QStringLiteral("5"));
    // Once the palette has heard the key, anything it did with it is done.
    EXPECT_TRUE(waitUntil([&] { return ignoredKeys() > ignoredBefore; }, 10s)) << log(home).toStdString();
    EXPECT_EQ(visibleWindows(x, QStringLiteral("Paneloom Snap Palette")).size(), 1u) << log(home).toStdString();
    EXPECT_EQ(activeWindow(), logo->window);
    key(QStringLiteral("Escape"));
    EXPECT_TRUE(paletteGone());
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == logo->window; }, 10s));
    key(QStringLiteral("ctrl+alt+2"));
    EXPECT_TRUE(landsAt(logo->window, QRect(640, 0, 640, 1080))) << "after Escape";

    // The hot key a second time closes it too.
    pointAt(960, 540);
    ASSERT_TRUE(openPalette());
    key(QStringLiteral("ctrl+alt+g"));
    EXPECT_TRUE(paletteGone());

    // A click on a quick action: the bottom half.
    activate(logo->window);
    palette = openPalette();
    ASSERT_TRUE(palette);
    // The fourth of five equal buttons in the row above the hint line.
    const int buttonWidth = (300 - 32 - 4 * 8) / 5;
    clickAt(palette->x() + 16 + 3 * (buttonWidth + 8) + buttonWidth / 2, palette->bottom() - 16 - 14 - 12 - 15);
    EXPECT_TRUE(landsAt(logo->window, QRect(0, 540, 1920, 540))) << describe(x.outerFrame(logo->window));
    EXPECT_TRUE(paletteGone());

    // A click elsewhere closes it and reaches the window there (the logo fills the bottom half).
    activate(logo->window);
    pointAt(960, 300);
    ASSERT_TRUE(openPalette());
    clickAt(1650, 200);
    EXPECT_TRUE(paletteGone());
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == other->window; }, 10s));
    key(QStringLiteral("ctrl+alt+1"));
    EXPECT_TRUE(landsAt(other->window, QRect(0, 0, 640, 1080))) << "after a click outside";
}

TEST_F(SnapPalette, WithTwelveZonesTheNinthKeyPicksTheNinthZone)
{
    ASSERT_NO_FATAL_FAILURE(startSession(twelveZones()));
    auto logo = x.startXlogo(QStringLiteral("300x200+100+100"));
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(launch());
    activate(logo->window);
    pointAt(960, 540);
    ASSERT_TRUE(openPalette()) << log(home).toStdString();
    key(QStringLiteral("9"));
    EXPECT_TRUE(landsAt(logo->window, QRect(0, 720, 480, 360))) << describe(x.outerFrame(logo->window));
}

TEST_F(SnapPalette, TheTraysSnapGridOpensUnderTheIconAndPlacesTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(startSession(Layout::threeColumns(), true));
    auto logo = x.startXlogo(QStringLiteral("300x200+100+300"));
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(launch());
    const std::optional<QString> panel = trayPanel(x);
    ASSERT_TRUE(panel);
    std::optional<QRect> icon;
    ASSERT_TRUE(waitUntil([&] { return bool(icon = trayIcon(x, *panel)); }, 15s));
    activate(logo->window);

    // The tray menu: Edit Layouts, the display, Display Profiles, Scenes, Tile, then Snap.
    ASSERT_TRUE(openTrayMenu(x, *icon)) << log(home).toStdString();
    for (int i = 0; i < 6; ++i)
        key(QStringLiteral("Down"));
    key(QStringLiteral("Return"));
    std::optional<QRect> grid;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<std::uint32_t> shown = visibleWindows(x, QStringLiteral("Paneloom Snap Grid"));
            return shown.size() == 1 && bool(grid = x.clientGeometry(shown.first()));
        },
        20s))
        << log(home).toStdString();
    EXPECT_EQ(grid->top(), icon->bottom() + 1);
    EXPECT_LE(std::abs(grid->right() - icon->right()), 300);

    // Zone 3 of three columns: its tile is in the map's last third.
    clickAt(grid->x() + 16 + 268 * 5 / 6, grid->y() + 60 + 79);
    EXPECT_TRUE(landsAt(logo->window, QRect(1280, 0, 640, 1080))) << describe(x.outerFrame(logo->window));
    EXPECT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom Snap Grid")).isEmpty(); }, 10s));
}
