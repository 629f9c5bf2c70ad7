#include "Platform/GlobalHotkeyBackend.h"
#include "Platform/X11/X11HotkeyBackend.h"
#include "support/ChildProcess.h"
#include "support/RunningProgram.h"
#include "support/XSession.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMargins>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

using namespace std::chrono_literals;

// The program as a new user first meets it: the README's private session, the windows it opens
// without trust, where its tray menu opens, and what it leaves behind.
namespace {

constexpr std::uint32_t controlOption = 0x1000 | 0x0800;

using RunningProgram::bundledExecutable;
using RunningProgram::waitUntil;

QString sourceFile(const char *relative)
{
    return QStringLiteral(PANELOOM_SOURCE_DIR "/") + QLatin1String(relative);
}

// The number of a display no server on this machine listens on.
int displayWithoutServer()
{
    int unused = 305;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
        ++unused;
    return unused;
}

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

struct Program
{
    Program(const XSession &x, const QTemporaryDir &home)
        : log(home.filePath(QStringLiteral("paneloom.log")))
    {
        // A private home with a user-only runtime folder (no bus in it); no session bus address.
        RunningProgram::makeHome(home);
        process = RunningProgram::start(x, home, &error);
    }
    bool waitUntilLaunched() const
    {
        return waitUntil(
            [&] { return readFile(log).contains(QStringLiteral("initializing package-manager updater")); }, 30s);
    }
    QString log;
    QString error;
    std::unique_ptr<ChildProcess> process;
};

std::unique_ptr<ChildProcess> startTrayer(const XSession &x, const QString &edge, const QString &logFile)
{
    ChildProcess::Options options;
    options.environment = x.environment();
    options.logFile = logFile;
    QString error;
    return ChildProcess::start(
        {QStringLiteral("trayer"), QStringLiteral("--edge"), edge, QStringLiteral("--align"), QStringLiteral("right"),
            QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("120"),
            QStringLiteral("--height"), QStringLiteral("24")},
        options, &error);
}

// The README's private session: an X server of its own, and openbox with the configuration file
// that scripts/run gives it, logging into the home folder.
struct ReadmeSession
{
    XSession x;
    QTemporaryDir home;
    QString wmLog = home.filePath(QStringLiteral("openbox.log"));
    std::unique_ptr<ChildProcess> openbox;

    // Returns once openbox manages the screen; fails the running test where it does not.
    void start()
    {
        ASSERT_TRUE(x.start({.windowManager = false})) << x.errorString().toStdString();
        ChildProcess::Options wm;
        wm.environment = x.environment();
        wm.logFile = wmLog;
        QString error;
        openbox = ChildProcess::start({QStringLiteral("openbox"), QStringLiteral("--sm-disable"),
                                          QStringLiteral("--config-file"), sourceFile("scripts/openbox-rc.xml")},
            wm, &error);
        ASSERT_TRUE(openbox) << error.toStdString();
        // openbox names its check window first thing and handles the windows that clients map
        // only once its start is over, when it publishes its work area: a client mapped before
        // that waits unseen, for long on a busy machine.
        ASSERT_TRUE(waitUntil(
            [&] {
                return x.isWindowManagerRunning()
                    && x.run({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")})
                           .out.contains(QLatin1Char('='));
            },
            30s))
            << readFile(wmLog).toStdString();
    }
};

// The window's rectangle on the root window, from xwininfo.
std::optional<QRect> absoluteGeometry(const XSession &x, const QString &id)
{
    const QString info = x.run({QStringLiteral("xwininfo"), QStringLiteral("-id"), id}).out;
    auto number = [&](const char *label) -> std::optional<int> {
        const QRegularExpressionMatch m
            = QRegularExpression(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
        return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
    };
    const auto left = number("Absolute upper-left X"), top = number("Absolute upper-left Y");
    const auto width = number("Width"), height = number("Height");
    if (!left || !top || !width || !height)
        return std::nullopt;
    return QRect(*left, *top, *width, *height);
}

// The tray icon: the program's window embedded in trayer's panel.
std::optional<QString> trayIcon(const XSession &x)
{
    const QString tree = x.run({QStringLiteral("xwininfo"), QStringLiteral("-root"), QStringLiteral("-tree")}).out;
    const qsizetype panel = tree.indexOf(QStringLiteral("(\"panel\" \"trayer\")"));
    if (panel < 0)
        return std::nullopt;
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("(0x[0-9a-f]+) \"Paneloom\"")).match(tree, panel);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

// The started program's tray icon on the root window, once the tray shows it and the start is
// over; fails the running test where either does not come.
void waitForTrayIcon(const XSession &x, const Program &program, std::optional<QRect> &iconRect)
{
    ASSERT_TRUE(program.process) << program.error.toStdString();
    std::optional<QString> icon;
    ASSERT_TRUE(waitUntil([&] { return bool(icon = trayIcon(x)); }, 30s)) << readFile(program.log).toStdString();
    ASSERT_TRUE(waitUntil([&] { return (iconRect = absoluteGeometry(x, *icon)) && iconRect->width() > 1; }, 10s));
    ASSERT_TRUE(program.waitUntilLaunched()) << readFile(program.log).toStdString();
}

// The program's windows that are shown now, as xdotool finds them by class.
QStringList visibleProgramWindows(const XSession &x)
{
    return x
        .run({QStringLiteral("xdotool"), QStringLiteral("search"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--class"), QStringLiteral("Paneloom")})
        .out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// This user's dbus-launch and dbus-daemon processes that run for `display`.
QStringList busProcessesOf(const QString &display)
{
    QStringList found;
    const QByteArray wanted = "DISPLAY=" + display.toUtf8();
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        if (name != "dbus-launch" && name != "dbus-daemon")
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(wanted))
            found << pid + QLatin1Char(' ') + QString::fromUtf8(name);
    }
    return found;
}

// Pixels of the screen, read back from the X server (no compositor: what is shown).
class ScreenPixels
{
public:
    explicit ScreenPixels(const QString &display)
        : m_c(xcb_connect(display.toUtf8().constData(), nullptr))
    { }
    ~ScreenPixels() { xcb_disconnect(m_c); }

    // The pixels of `rect`, row by row.
    std::vector<QColor> pixels(const QRect &rect) const
    {
        std::vector<QColor> values;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        xcb_get_image_reply_t *image = xcb_get_image_reply(m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(rect.x()), std::int16_t(rect.y()),
                std::uint16_t(rect.width()), std::uint16_t(rect.height()), ~0u),
            nullptr);
        if (!image)
            return values;
        const std::uint8_t *data = xcb_get_image_data(image);
        const int length = xcb_get_image_data_length(image);
        // 24-bit depth is stored as 32 bits per pixel, blue first.
        for (int i = 0; i + 3 < length; i += 4)
            values.emplace_back(data[i + 2], data[i + 1], data[i]);
        std::free(image);
        return values;
    }

    // Publishes the tray manager's colours, as a panel with its own theme does.
    bool setTrayForeground(const QColor &color) const
    {
        auto atom = [&](const QByteArray &name) {
            xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
                m_c, xcb_intern_atom(m_c, 0, std::uint16_t(name.size()), name.constData()), nullptr);
            const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(r);
            return a;
        };
        xcb_get_selection_owner_reply_t *owner
            = xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, atom("_NET_SYSTEM_TRAY_S0")), nullptr);
        const xcb_window_t manager = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(owner);
        if (manager == XCB_WINDOW_NONE)
            return false;
        const std::uint32_t fg[3]
            = {std::uint32_t(color.red() * 257), std::uint32_t(color.green() * 257), std::uint32_t(color.blue() * 257)};
        std::uint32_t colors[12];
        for (int i = 0; i < 12; ++i)
            colors[i] = fg[i % 3];
        xcb_change_property(
            m_c, XCB_PROP_MODE_REPLACE, manager, atom("_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL, 32, 12, colors);
        xcb_flush(m_c);
        return true;
    }

private:
    xcb_connection_t *m_c;
};

// Rec. 601 luma, 0..1.
double luma(const QColor &color)
{
    return (0.299 * color.red() + 0.587 * color.green() + 0.114 * color.blue()) / 255.0;
}

} // namespace

TEST(FirstStart, TheTrayIconReadsOnLightAndDarkPanels)
{
    ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";
    struct Case
    {
        const char *name;
        const char *tint;
        std::optional<QColor> trayForeground;
    };
    const Case cases[] = {
        {"light panel, no tray colours", "0xffffff", std::nullopt},
        {"dark panel, no tray colours", "0x000000", std::nullopt},
        {"dark panel asking for yellow icons", "0x000000", QColor(255, 220, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XSession x;
        ASSERT_TRUE(x.start()) << x.errorString().toStdString();
        QTemporaryDir home;
        ChildProcess::Options trayOptions;
        trayOptions.environment = x.environment();
        trayOptions.logFile = home.filePath(QStringLiteral("trayer.log"));
        QString error;
        auto trayer = ChildProcess::start(
            {QStringLiteral("trayer"), QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--height"), QStringLiteral("24"),
                QStringLiteral("--transparent"), QStringLiteral("true"), QStringLiteral("--alpha"), QStringLiteral("0"),
                QStringLiteral("--tint"), QLatin1String(c.tint)},
            trayOptions, &error);
        ASSERT_TRUE(trayer) << error.toStdString();
        ScreenPixels screen(x.display());
        if (c.trayForeground) {
            ASSERT_TRUE(waitUntil([&] { return screen.setTrayForeground(*c.trayForeground); }, 10s));
        }

        Program program(x, home);
        std::optional<QRect> iconRect;
        ASSERT_NO_FATAL_FAILURE(waitForTrayIcon(x, program, iconRect));

        // The panel beside the icon, and the icon's strongest contrast to it, once the icon is
        // drawn.
        QColor panel;
        double contrast = 0;
        bool askedColour = false;
        const auto drawn = [&] {
            const std::vector<QColor> beside
                = screen.pixels(QRect(iconRect->left() - 60, iconRect->center().y(), 1, 1));
            if (beside.size() != 1)
                return false;
            panel = beside.front();
            contrast = 0;
            askedColour = false;
            for (const QColor &pixel : screen.pixels(*iconRect)) {
                contrast = std::max(contrast, std::abs(luma(pixel) - luma(panel)));
                if (c.trayForeground)
                    askedColour = askedColour
                        || (std::abs(pixel.red() - c.trayForeground->red()) < 8
                            && std::abs(pixel.green() - c.trayForeground->green()) < 8
                            && std::abs(pixel.blue() - c.trayForeground->blue()) < 8);
            }
            return contrast >= 0.6 && (askedColour || !c.trayForeground);
        };
        waitUntil(drawn, 10s);
        EXPECT_GE(contrast, 0.6) << "panel " << panel.name().toStdString();
        if (c.trayForeground) {
            EXPECT_TRUE(askedColour) << "the icon is not drawn in the tray's colour";
        }
        program.process->stop(10s);
        trayer->stop();
    }
}

TEST(FirstStart, TheReadmesPrivateSessionLeavesTheDefaultChordsFreeAndAnUnreachableDisplayIsAnError)
{
    ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";

    // A display that is set but has no server is reported before anything is built.
    const int unused = displayWithoutServer();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(unused));
    run.setProcessEnvironment(env);
    run.start(QStringLiteral("bash"), {sourceFile("scripts/run")});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_TRUE(
        run.readAllStandardError().contains(QStringLiteral("cannot reach the X display :%1").arg(unused).toUtf8()));

    // The window manager of that session, with the repository's configuration for it.
    ReadmeSession session;
    ASSERT_NO_FATAL_FAILURE(session.start());
    const XSession &x = session.x;

    Program program(x, session.home);
    ASSERT_TRUE(program.process) << program.error.toStdString();
    ASSERT_TRUE(program.waitUntilLaunched()) << readFile(program.log).toStdString();
    X11HotkeyBackend probe(x.display().toUtf8());
    ASSERT_TRUE(probe.isConnected());
    // Control+Option with the arrows: what the distribution's configuration takes for desktops.
    for (std::uint32_t arrow : {123u, 124u, 125u, 126u}) {
        EXPECT_TRUE(waitUntil(
            [&] {
                const int status = probe.registerHotkey(1, arrow, controlOption);
                if (status == GlobalHotkeyBackend::noError)
                    probe.unregisterHotkey(1);
                return status != GlobalHotkeyBackend::noError;
            },
            15s))
            << "key " << arrow << " is not the program's\n"
            << readFile(program.log).toStdString();
    }
    EXPECT_FALSE(readFile(program.log).contains(QStringLiteral("Failed to register")))
        << readFile(program.log).toStdString();
    program.process->stop(10s);
    session.openbox->stop();
}

TEST(FirstStart, TheReadmesPrivateSessionPassesClicksOnAndMovesWindowsByTheirTitleBars)
{
    // The configuration file below is the one the script starts openbox with.
    EXPECT_TRUE(readFile(sourceFile("scripts/run"))
                    .contains(QStringLiteral("openbox --config-file \"$PWD/scripts/openbox-rc.xml\"")));

    ReadmeSession session;
    ASSERT_NO_FATAL_FAILURE(session.start());
    const XSession &x = session.x;
    const QString &wmLog = session.wmLog;

    // xev writes down every event its window receives.
    ChildProcess::Options clientOptions;
    clientOptions.environment = x.environment();
    clientOptions.logFile = session.home.filePath(QStringLiteral("xev.log"));
    QString error;
    std::unique_ptr<ChildProcess> xev;
    std::optional<std::uint32_t> window;
    // A client that could not start (or ended) on a starved machine is started again; a wait
    // that gives up prints xev's output and state, the window manager's log and the windows there.
    for (int attempt = 0; attempt < 3 && !window; ++attempt) {
        if (!xev || !xev->isRunning()) {
            xev = ChildProcess::start({QStringLiteral("xev"), QStringLiteral("-name"), QStringLiteral("pl-session-xev"),
                                          QStringLiteral("-geometry"), QStringLiteral("300x200+400+300")},
                clientOptions, &error);
            ASSERT_TRUE(xev) << error.toStdString();
        }
        window = x.findWindowTitled(QStringLiteral("pl-session-xev"), 20s);
    }
    ASSERT_TRUE(window) << "xev " << xev->state().toStdString() << "\n"
                        << readFile(clientOptions.logFile).toStdString() << readFile(wmLog).toStdString();
    std::optional<QMargins> extents;
    ASSERT_TRUE(waitUntil([&] { return bool(extents = x.frameExtents(*window)) && extents->top() > 0; }, 10s))
        << "openbox does not frame the window";

    const auto xdotool = [&](const QStringList &arguments) {
        ASSERT_EQ(x.run(QStringList{QStringLiteral("xdotool")} + arguments).exitCode, 0);
        QThread::msleep(30);
    };
    const std::optional<QRect> client = x.clientGeometry(*window);
    ASSERT_TRUE(client);
    xdotool(
        {QStringLiteral("mousemove"), QString::number(client->center().x()), QString::number(client->center().y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(
        waitUntil([&] { return readFile(clientOptions.logFile).contains(QStringLiteral("ButtonPress event")); }, 10s))
        << "the click did not reach the window\n"
        << readFile(wmLog).toStdString();

    // A plain drag, and drags begun with the snap key, the span key and both held.
    const struct
    {
        const char *keys;
        QPoint by;
    } drags[] = {{nullptr, {120, 80}}, {"shift", {-90, 60}}, {"ctrl", {70, -50}}, {"shift+ctrl", {-60, -40}}};
    for (const auto &drag : drags) {
        SCOPED_TRACE(drag.keys ? drag.keys : "no key");
        const std::optional<QRect> before = x.outerFrame(*window);
        ASSERT_TRUE(before);
        const QPoint grip(before->x() + std::min(120, before->width() / 2), before->y() + extents->top() / 2);
        xdotool({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y())});
        if (drag.keys)
            xdotool({QStringLiteral("keydown"), QLatin1String(drag.keys)});
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        // In steps, as a hand moves.
        for (int step = 1; step <= 6; ++step) {
            const QPoint at = grip + drag.by * step / 6;
            xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        }
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        if (drag.keys)
            xdotool({QStringLiteral("keyup"), QLatin1String(drag.keys)});
        EXPECT_TRUE(waitUntil([&] { return x.outerFrame(*window) == before->translated(drag.by); }, 10s))
            << "the title-bar drag did not move the window\n"
            << readFile(wmLog).toStdString();
    }
    xev->stop();
    session.openbox->stop();
}

TEST(FirstStart, WithoutTrustOrTrayOnlyTheOnboardingWindowOpensAndNoSessionBusIsLeftBehind)
{
    ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";
    XSession x;
    ASSERT_TRUE(x.start({.windowManager = false})) << x.errorString().toStdString();
    QTemporaryDir home;
    Program program(x, home);
    ASSERT_TRUE(program.process) << program.error.toStdString();
    ASSERT_TRUE(program.waitUntilLaunched()) << readFile(program.log).toStdString();

    QStringList names;
    ASSERT_TRUE(waitUntil(
        [&] {
            names.clear();
            for (const QString &id : visibleProgramWindows(x))
                names << x.run({QStringLiteral("xdotool"), QStringLiteral("getwindowname"), id}).out.trimmed();
            return !names.isEmpty();
        },
        10s));
    // The start shows all its windows in one turn of the event loop, before its last step logs
    // its line (above), and no window manager stands between: one that came with the onboarding
    // window would be up by now.
    names.clear();
    for (const QString &id : visibleProgramWindows(x))
        names << x.run({QStringLiteral("xdotool"), QStringLiteral("getwindowname"), id}).out.trimmed();
    EXPECT_EQ(names, QStringList{QStringLiteral("Welcome to Paneloom")});

    program.process->stop(10s);
    // An autolaunched bus is a dbus-launch (and its dbus-daemon) started with the session's display.
    EXPECT_EQ(busProcessesOf(x.display()), QStringList());
}

TEST(FirstStart, TheTrayMenuOpensBesideTheIconBelowATopPanelAndAboveABottomOne)
{
    ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";
    for (const QString &edge : {QStringLiteral("top"), QStringLiteral("bottom")}) {
        SCOPED_TRACE(edge.toStdString());
        XSession x;
        ASSERT_TRUE(x.start()) << x.errorString().toStdString();
        QTemporaryDir home;
        auto trayer = startTrayer(x, edge, home.filePath(QStringLiteral("trayer.log")));
        ASSERT_TRUE(trayer);
        Program program(x, home);
        std::optional<QRect> iconRect;
        ASSERT_NO_FATAL_FAILURE(waitForTrayIcon(x, program, iconRect));

        const QStringList before = visibleProgramWindows(x);
        const QPoint click = iconRect->center();
        QStringList opened;
        // The first click into a fresh server can be lost on its way; click until the menu shows.
        // A right click: under openbox a left click on a docked tray's icon does not reach it.
        for (int attempt = 0; attempt < 3 && opened.isEmpty(); ++attempt) {
            x.run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QString::number(click.x()),
                QString::number(click.y()), QStringLiteral("click"), QStringLiteral("3")});
            waitUntil(
                [&] {
                    opened.clear();
                    // The menu, not the icon's tool tip.
                    for (const QString &id : visibleProgramWindows(x)) {
                        const std::optional<QRect> r = absoluteGeometry(x, id);
                        if (!before.contains(id) && r && r->height() > 100)
                            opened << id;
                    }
                    return !opened.isEmpty();
                },
                3s);
        }
        ASSERT_EQ(opened.size(), 1) << readFile(program.log).toStdString();
        const std::optional<QRect> menu = absoluteGeometry(x, opened.first());
        ASSERT_TRUE(menu);
        const std::string where = QStringLiteral("icon %1,%2 %3x%4, menu %5,%6 %7x%8")
                                      .arg(iconRect->x())
                                      .arg(iconRect->y())
                                      .arg(iconRect->width())
                                      .arg(iconRect->height())
                                      .arg(menu->x())
                                      .arg(menu->y())
                                      .arg(menu->width())
                                      .arg(menu->height())
                                      .toStdString();
        EXPECT_FALSE(menu->intersects(*iconRect)) << "the menu covers the icon: " << where;
        if (edge == QLatin1String("top"))
            EXPECT_EQ(menu->top(), iconRect->bottom() + 1);
        else
            EXPECT_EQ(menu->bottom() + 1, iconRect->top());
        EXPECT_LE(std::abs(menu->left() - iconRect->left()), std::max(0, menu->width()))
            << "the menu stands beside the icon";
        x.run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("Escape")});
        program.process->stop(10s);
        trayer->stop();
    }
}

// The program started directly (as the login item starts it) on a display it cannot use: one
// line says why, it ends with status 1 and leaves no lock behind for the next start.
TEST(FirstStart, ADisplayThatCannotBeUsedEndsTheStartWithOneLineAndNoLockLeftBehind)
{
    ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";
    const int unused = displayWithoutServer();
    struct Case
    {
        const char *name;
        std::optional<QString> display; // nothing: unset
        QString said;
    };
    const QList<Case> cases{
        {"unset", std::nullopt, QStringLiteral("no X display is set")},
        {"empty", QString(), QStringLiteral("no X display is set")},
        {"malformed", QStringLiteral("not a display"), QStringLiteral("\"not a display\" is not valid")},
        {"unreachable", QStringLiteral(":%1").arg(unused),
            QStringLiteral("cannot connect to the X display \":%1\"").arg(unused)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString run = home.filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(run));
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("DISPLAY"));
        if (c.display)
            env.insert(QStringLiteral("DISPLAY"), *c.display);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(bundledExecutable(), {});
        ASSERT_TRUE(program.waitForFinished(30000));
        const QString said = QString::fromLocal8Bit(program.readAllStandardError()).trimmed();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        // One line says why (beside the program's own log lines), and the toolkit never got to say more.
        EXPECT_EQ(said.count(QStringLiteral("Paneloom cannot start")), 1) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("xcb"))) << said.toStdString();
        EXPECT_EQ(
            QDir(run).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList())
            << "left in the runtime folder";
    }
}
