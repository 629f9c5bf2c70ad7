/*
 * Drives the real editor through one X session and saves three pictures for each look: the editor,
 * the zone overlay during a drag, and the settings. The session, the accessibility buses and one
 * xlogo window are shared by both passes, while each pass seeds its own home folder and starts its
 * own program. Controls are located through the accessibility tree and then clicked at their
 * screen position, so the buses must be up before the program starts.
 */
#include "support/AccessibilityBus.h"
#include "support/AccessibleTree.h"
#include "support/PlatformSession.h"
#include "support/PointerInput.h"
#include "support/RunningProgram.h"

#include "Display/DisplayManager.h"
#include "Models/Layout.h"
#include "Persistence/LayoutStore.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace RunningProgram;
using namespace PointerInput;

// The pictures of the program that the README shows, taken from the real program in an X session
// in both looks. Run on purpose by scripts/screenshots, which names the folder they go to.
namespace {

// The height follows the width in proportion: an 1180×760 window scaled to 900 comes out about 580
// high.
QImage small(const QImage &image, int width)
{
    return image.scaledToWidth(width, Qt::SmoothTransformation);
}

// Press and release are separate calls so that a key can stay held across other input; each press
// needs its own release.
void key(const XSession &x, bool down, const QString &keys)
{
    run(x, {QStringLiteral("xdotool"), down ? QStringLiteral("keydown") : QStringLiteral("keyup"), keys});
}

class ReadmePictures : public PlatformSession
{ };

} // namespace

// GoogleTest skips a test with the DISABLED_ prefix unless disabled tests are asked for, which
// keeps this one out of ordinary runs.
TEST_F(ReadmePictures, DISABLED_EditorOverlayAndSettingsInBothLooks)
{
    const QString folder = qEnvironmentVariable("PANELOOM_PICTURES_DIR");
    ASSERT_FALSE(folder.isEmpty()) << "PANELOOM_PICTURES_DIR names the folder for the pictures";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";

    ASSERT_NO_FATAL_FAILURE(startSession());
    AccessibilityBus buses;
    QString error;
    ASSERT_TRUE(buses.start(x, &error)) << error.toStdString();
    const ScopedEnv sessionBus("DBUS_SESSION_BUS_ADDRESS", buses.sessionAddress());
    ASSERT_TRUE(AccessibleTree::connect());
    // Placed at x 1300, clear of the main window, which is moved to x 40 with a width of 1180 and
    // so ends near 1220.
    auto logo = x.startXlogo(QStringLiteral("480x320+1300+160"));
    ASSERT_TRUE(logo);
    for (const QString &look : {QStringLiteral("light"), QStringLiteral("dark")}) {

        QTemporaryDir home;
        ASSERT_TRUE(makeHome(home));
        {
            // The block destroys the stores and the display manager before the program is launched
            // on the same files.
            UserDefaults defaults(home.filePath(QStringLiteral(".config/Paneloom/com.orvaneapp.paneloom.json")));
            Preferences preferences(defaults);
            preferences.setHasSeenFirstRunTour(true);
            // This must match the key held during the drag below.
            preferences.setSnapModifier(SnapModifier::shift);
            preferences.setAppearance(look == QStringLiteral("dark") ? AppearanceMode::dark : AppearanceMode::light);
            LayoutStore store(home.filePath(QStringLiteral(".local/share/Paneloom/library.json")));
            const Layout columns = Layout::threeColumns();
            store.setLayouts({columns});
            DisplayManager displays;
            // Every display found gets the layout, so the overlay does not depend on which one the
            // pointer is over.
            for (const Screen &screen : displays.screens())
                store.bind(*screen.displayUUID, columns.id);
            store.save();
        }
        ChildProcess::Options options;
        options.environment = environment(x, home) + buses.environment();
        options.logFile = home.filePath(QStringLiteral("paneloom.log"));
        auto program = ChildProcess::start({bundledExecutable()}, options, &error);
        ASSERT_TRUE(program) << error.toStdString();
        const pid_t pid = program->pid();
        ASSERT_TRUE(waitUntil([&] { return visibleWindows(x, QStringLiteral("Paneloom")).size() == 1; }, 20s))
            << log(home).toStdString();
        // Taking the first entry relies on the wait above having seen exactly one window.
        const std::uint32_t main = visibleWindows(x, QStringLiteral("Paneloom")).first();
        run(x, {QStringLiteral("xdotool"), QStringLiteral("windowmove"), QString::number(main), QStringLiteral("40"),
                   QStringLiteral("40")});
        run(x, {QStringLiteral("xdotool"), QStringLiteral("windowsize"), QString::number(main), QStringLiteral("1180"),
                   QStringLiteral("760")});

        // The editor with a zone selected.
        const auto zone = AccessibleTree::find(
            pid, [](const AccessibleTree::Element &e) { return e.name.startsWith(QStringLiteral("Zone 2,")); }, 20s);
        ASSERT_TRUE(zone) << AccessibleTree::dump(pid).toStdString();
        click(x, zone->extents.center());
        ASSERT_TRUE(AccessibleTree::findNamed(pid, QStringLiteral("Delete")));
        // The tree can change before the pixels do, so the picture waits a little longer.
        QThread::msleep(600);
        EXPECT_TRUE(small(grab(x, main), 900).save(folder + QStringLiteral("/editor-%1.png").arg(look)));

        // The zone overlay while a window is dragged with the snap key held.
        run(x, {QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                   QString::number(logo->window)});
        // Read afresh in each pass, since the drag of the pass before has moved this window.
        const std::optional<QRect> frame = x.outerFrame(logo->window);
        const std::optional<QMargins> extents = x.frameExtents(logo->window);
        ASSERT_TRUE(frame && extents);
        // Half the top extent down is the middle of the title bar: with a frame at y 140 and a top
        // extent of 20, the grip is at y 150.
        const QPoint grip(frame->x() + 120, frame->y() + extents->top() / 2);
        // The button stays down after this move; the mouseup after the picture ends the drag.
        drag(x, grip, grip - QPoint(200, 0), true);
        key(x, true, QStringLiteral("shift"));
        run(x, {QStringLiteral("xdotool"), QStringLiteral("mousemove"), QStringLiteral("980"), QStringLiteral("500")});
        ASSERT_TRUE(waitUntil(
            [&] { return !visibleWindows(x, QStringLiteral("Paneloom Zone Overlay")).isEmpty(); }, 5s));
        QThread::msleep(700);
        // Taken from the root window because the overlay and the dragged window are separate
        // windows.
        EXPECT_TRUE(small(grab(x, root(x)), 960).save(folder + QStringLiteral("/overlay-%1.png").arg(look)));
        // The button goes up while Shift is still held, so the drop happens with the snap key
        // down.
        run(x, {QStringLiteral("xdotool"), QStringLiteral("mouseup"), QStringLiteral("1")});
        key(x, false, QStringLiteral("shift"));

        // The settings: the Appearance page.
        run(x, {QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                   QString::number(main)});
        const auto settings = AccessibleTree::find(
            pid, [](const AccessibleTree::Element &e) { return e.name == QStringLiteral("Settings"); }, 10s);
        ASSERT_TRUE(settings) << AccessibleTree::dump(pid).toStdString();
        click(x, settings->extents.center());
        const auto appearance = AccessibleTree::find(
            pid, [](const AccessibleTree::Element &e) { return e.name == QStringLiteral("Appearance"); }, 10s);
        ASSERT_TRUE(appearance) << AccessibleTree::dump(pid).toStdString();
        click(x, appearance->extents.center());
        QThread::msleep(800);
        EXPECT_TRUE(small(grab(x, main), 900).save(folder + QStringLiteral("/settings-%1.png").arg(look)));

        // The next pass waits for exactly one main window, so this one has to be gone first.
        program->stop(10s);
    }
    x.stopClient(*logo);
}
