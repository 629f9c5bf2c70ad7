#include "Models/Layout.h"
#include "Persistence/LayoutStore.h"
#include "Settings/AppearanceMode.h"
#include "Settings/DesignSystem.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "support/RunningProgram.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace std::chrono_literals;
using namespace RunningProgram;

// The tray menu as the screen shows it (the root window's pixels, blended by a compositor where
// one runs), in the light and the dark look.
namespace {

struct Look
{
    const char *name;
    AppearanceMode appearance;
    bool composited;
};

QList<std::uint32_t> programWindows(const XSession &x)
{
    QList<std::uint32_t> windows;
    const QString found = x.run({QStringLiteral("xdotool"), QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--class"), QStringLiteral("Paneloom")})
                              .out;
    for (const QString &line : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        windows << line.trimmed().toUInt();
    return windows;
}

// The commonest colour of the image's pixels.
QColor commonest(const QImage &image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000];
    }
    auto best = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it->second > best->second)
            best = it;
    }
    return QColor::fromRgb(best->first);
}

// How far the strongest pixel of `area` stands from the commonest one there, as a contrast ratio.
double inkContrast(const QImage &image)
{
    const QColor ground = commonest(image);
    double strongest = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, DS::contrast(image.pixelColor(x, y), ground));
    }
    return strongest;
}

// The rows of the menu's chosen item: the one tall run of rows whose colour near the menu's right
// end stands apart from the menu's surface (a separator is one row).
std::optional<std::pair<int, int>> chosenRows(const QImage &menu)
{
    const int column = menu.width() - 14;
    const QColor surface = commonest(menu.copy(column, 0, 1, menu.height()));
    int top = -1;
    for (int y = 0; y <= menu.height(); ++y) {
        const bool apart = y < menu.height() && DS::contrast(menu.pixelColor(column, y), surface) > 1.5;
        if (apart && top < 0)
            top = y;
        if (!apart && top >= 0) {
            if (y - top >= 12)
                return std::pair{top, y - 1};
            top = -1;
        }
    }
    return std::nullopt;
}

} // namespace

// "Display 1" → the unbound display's "Default — …" item is checked: its tick reads 3:1 on the
// menu's surface and on the chosen row's fill, in both looks, with and without a compositor.
TEST(TrayMenuLook, ACheckedItemShowsItsTickInBothLooksChosenOrNot)
{
    ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";
    for (const Look &look : {Look{"light", AppearanceMode::light, false}, Look{"dark", AppearanceMode::dark, false},
             Look{"light, composited", AppearanceMode::light, true}, Look{"dark, composited", AppearanceMode::dark, true}}) {
        SCOPED_TRACE(look.name);
        XSession x;
        ASSERT_TRUE(x.start({.width = 1440, .height = 900})) << x.errorString().toStdString();
        QTemporaryDir home;
        ASSERT_TRUE(makeHome(home));
        {
            UserDefaults defaults(home.filePath(QStringLiteral(".config/Paneloom/com.orvaneapp.paneloom.json")));
            Preferences preferences(defaults);
            preferences.setHasSeenFirstRunTour(true);
            preferences.setAppearance(look.appearance);
            LayoutStore store(home.filePath(QStringLiteral(".local/share/Paneloom/library.json")));
            store.setLayouts({Layout::threeColumns()});
            store.save();
        }
        QString error;
        std::unique_ptr<ChildProcess> compositor;
        if (look.composited) {
            ChildProcess::Options options;
            options.environment = x.environment();
            options.logFile = home.filePath(QStringLiteral("xcompmgr.log"));
            compositor = ChildProcess::start({QStringLiteral("xcompmgr")}, options, &error);
            ASSERT_TRUE(compositor) << error.toStdString();
        }
        auto tray = startTray(x, home, &error);
        ASSERT_TRUE(tray) << error.toStdString();
        std::optional<QString> panel;
        ASSERT_TRUE(waitUntil([&] { return bool(panel = trayPanel(x)); }, 10s));
        auto program = start(x, home, &error);
        ASSERT_TRUE(program) << error.toStdString();
        std::optional<QRect> icon;
        ASSERT_TRUE(waitUntil([&] { return bool(icon = trayIcon(x, *panel)); }, 20s)) << log(home).toStdString();

        // The main window opens at the start; once it shows, the next new window is the menu.
        ASSERT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom")).size() == 1; }, 20s))
            << log(home).toStdString();
        const std::optional<QRect> menu = openTrayMenu(x, *icon);
        ASSERT_TRUE(menu) << log(home).toStdString();
        const QList<std::uint32_t> before = programWindows(x);
        // "Edit Layouts…", then the display, whose submenu opens on its first layout.
        const auto key = [&](const char *name) { x.run({QStringLiteral("xdotool"), QStringLiteral("key"), QString::fromLatin1(name)}); };
        // Each key once the one before has shown: the first may come before the menu holds the
        // keyboard.
        std::optional<std::pair<int, int>> row;
        const auto rowOf = [&](const QRect &area) {
            return chosenRows(grab(x, root(x)).copy(area).convertToFormat(QImage::Format_RGB32));
        };
        for (int attempt = 0; attempt < 3 && !row; ++attempt) {
            key("Down");
            waitUntil([&] { return bool(row = rowOf(*menu)); }, 3s);
        }
        ASSERT_TRUE(row) << log(home).toStdString();
        const int editLayouts = row->first;
        ASSERT_LT(editLayouts, 20) << "Edit Layouts… first";
        key("Down");
        ASSERT_TRUE(waitUntil([&] { return (row = rowOf(*menu)) && row->first > editLayouts; }, 10s));
        key("Right");
        std::optional<QRect> submenu;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (std::uint32_t window : programWindows(x)) {
                    const std::optional<QRect> r = before.contains(window) ? std::nullopt : x.clientGeometry(window);
                    if (r && r->height() > 60 && *r != *menu) {
                        submenu = r;
                        return true;
                    }
                }
                return false;
            },
            10s))
            << log(home).toStdString();
        const auto shot = [&] { return grab(x, root(x)).copy(*submenu).convertToFormat(QImage::Format_RGB32); };
        // Three Columns, then past a line the checked "Default — Three Columns".
        std::optional<std::pair<int, int>> first;
        ASSERT_TRUE(waitUntil([&] { return bool(first = chosenRows(shot())); }, 10s));
        key("Down");
        std::optional<std::pair<int, int>> checked;
        ASSERT_TRUE(waitUntil([&] { return (checked = chosenRows(shot())) && checked->first > first->second; }, 10s));

        // The check column, before the words.
        const QRect column(6, checked->first + 2, 20, checked->second - checked->first - 3);
        const double chosen = inkContrast(shot().copy(column));
        key("Up");
        ASSERT_TRUE(waitUntil([&] { return (first = chosenRows(shot())) && first->second < checked->first; }, 10s));
        const double resting = inkContrast(shot().copy(column));
        EXPECT_GE(resting, DS::quietContrast) << "the checked item at rest";
        EXPECT_GE(chosen, DS::quietContrast) << "the checked item chosen";
        key("Escape");
        key("Escape");
        program->stop(10s);
    }
}
