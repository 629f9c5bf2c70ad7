/*
 * Drives the built program from outside inside a private X session and judges it by what the X
 * server, xwininfo, xdotool and /proc report. A test sets up the session and a temporary home
 * first, then trayer where it needs a tray, then the program, and polls until what it looks for
 * has appeared. The helpers return an empty optional or list while a window is absent, so they
 * serve directly as polling conditions. Window ids travel as text: trayIcon gives hexadecimal,
 * visibleProgramWindows what xdotool prints, so ids from the two must not be compared as strings.
 */
#include "support/ChildProcess.h"
#include "support/FirstStartProgram.h"
#include "support/RunningProgram.h"
#include "support/XSession.h"

#include <QColor>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

using namespace std::chrono_literals;

// The program as a new user first meets it: the windows it opens without trust, where its tray
// menu opens, and what it leaves behind.
namespace {

using RunningProgram::bundledExecutable;
using RunningProgram::readFile;
using RunningProgram::waitUntil;

std::unique_ptr<ChildProcess> startTrayer(const XSession &x, const QString &edge, const QString &logFile)
{
    ChildProcess::Options options;
    options.environment = x.environment();
    options.logFile = logFile;
    QString error;
    // The panel is 120 by 24 pixels at the right end of the edge. The error text stays local, so
    // callers have only the returned pointer to check.
    return ChildProcess::start(
        {QStringLiteral("trayer"), QStringLiteral("--edge"), edge, QStringLiteral("--align"), QStringLiteral("right"),
            QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("120"),
            QStringLiteral("--height"), QStringLiteral("24")},
        options, &error);
}

// The window's rectangle on the root window, from xwininfo.
std::optional<QRect> absoluteGeometry(const XSession &x, const QString &id)
{
    const QString info = x.run({QStringLiteral("xwininfo"), QStringLiteral("-id"), id}).out;
    // Takes the first match in the output. The label goes into the pattern unescaped, so it must
    // hold no regular expression characters with a special meaning. Matching is case-sensitive,
    // which keeps "Width" from matching the "Border width" line. The optional minus sign admits
    // windows that start left of or above the screen.
    auto number = [&](const char *label) -> std::optional<int> {
        const QRegularExpressionMatch m
            = QRegularExpression(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
        return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
    };
    const auto left = number("Absolute upper-left X"), top = number("Absolute upper-left Y");
    const auto width = number("Width"), height = number("Height");
    // A window that vanished after its id was listed leaves no such lines; the caller gets no
    // rectangle rather than one with zeros in it.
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
    // The search starts at the panel's own entry because xwininfo lists children after their
    // parent. A window named "Paneloom" that is listed before the panel is passed over.
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("(0x[0-9a-f]+) \"Paneloom\"")).match(tree, panel);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

// The started program's tray icon on the root window, once the tray shows it and the start is
// over; fails the running test where either does not come.
void waitForTrayIcon(const XSession &x, const FirstStartProgram &program, std::optional<QRect> &iconRect)
{
    // The ASSERT macros return from the function on failure, which requires a void result. That is
    // why the rectangle goes out through a reference, and why callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE: without it they would carry on with an empty rectangle.
    ASSERT_TRUE(program.process) << program.error.toStdString();
    std::optional<QString> icon;
    // The condition assigns as it tests, so once the wait succeeds `icon` holds the id used below.
    ASSERT_TRUE(waitUntil([&] { return bool(icon = trayIcon(x)); }, 30s)) << readFile(program.log).toStdString();
    // A width of 1 counts as not laid out yet; polling goes on until the icon has a real size, and
    // the caller keeps that last rectangle.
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
    // Compared with whole entries of the environment, so display ":1" does not match a process on
    // ":10".
    const QByteArray wanted = "DISPLAY=" + display.toUtf8();
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Names such as "self" or "sys" convert to 0 and are skipped; only numeric entries are
        // processes.
        if (pid.toInt() <= 0)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        // A process may end between the listing and this open, so failing to open is no error
        // here.
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        // The kernel ends the name with a newline, which would defeat the comparison below.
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
    // A connection of its own, apart from the program's. xcb_connect returns an object even when
    // connecting fails, so the destructor has something to release in either case.
    explicit ScreenPixels(const QString &display)
        : m_c(xcb_connect(display.toUtf8().constData(), nullptr))
    { }
    ~ScreenPixels() { xcb_disconnect(m_c); }

    // The pixels of `rect`, row by row.
    std::vector<QColor> pixels(const QRect &rect) const
    {
        std::vector<QColor> values;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        // Reading from the root window includes the windows shown on top of it. A rectangle that
        // reaches outside the screen makes the server refuse the request, which arrives here as a
        // null reply.
        xcb_get_image_reply_t *image = xcb_get_image_reply(m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(rect.x()), std::int16_t(rect.y()),
                std::uint16_t(rect.width()), std::uint16_t(rect.height()), ~0u),
            nullptr);
        // An empty result means the read failed; callers tell it from a real one by the size.
        if (!image)
            return values;
        const std::uint8_t *data = xcb_get_image_data(image);
        // The length is in bytes. Bytes 0, 220, 255 and one unused become QColor(255, 220, 0), and
        // the `i + 3` bound keeps the last read inside the data.
        const int length = xcb_get_image_data_length(image);
        // 24-bit depth is stored as 32 bits per pixel, blue first.
        for (int i = 0; i + 3 < length; i += 4)
            values.emplace_back(data[i + 2], data[i + 1], data[i]);
        // The data pointer points into the reply, so the reply is freed only after the pixels have
        // been copied.
        std::free(image);
        return values;
    }

    // Publishes the tray manager's colours, as a panel with its own theme does.
    bool setTrayForeground(const QColor &color) const
    {
        auto atom = [&](const QByteArray &name) {
            // The 0 asks the server to create the atom if no client has named it yet.
            xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
                m_c, xcb_intern_atom(m_c, 0, std::uint16_t(name.size()), name.constData()), nullptr);
            const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(r);
            return a;
        };
        // The owner of this selection is the tray of screen 0, and its window is where clients
        // look for the colours.
        xcb_get_selection_owner_reply_t *owner
            = xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, atom("_NET_SYSTEM_TRAY_S0")), nullptr);
        const xcb_window_t manager = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(owner);
        // No tray has claimed the selection yet. Returning false lets the caller poll while trayer
        // starts.
        if (manager == XCB_WINDOW_NONE)
            return false;
        // Multiplying by 257 stretches 8 bits over the full 16-bit range: 255 becomes 65535 and
        // 220 becomes 56540.
        const std::uint32_t fg[3]
            = {std::uint32_t(color.red() * 257), std::uint32_t(color.green() * 257), std::uint32_t(color.blue() * 257)};
        // The property holds four colours of three channels each; all four are given the same
        // colour, so `i % 3` repeats red, green, blue.
        std::uint32_t colors[12];
        for (int i = 0; i < 12; ++i)
            colors[i] = fg[i % 3];
        xcb_change_property(
            m_c, XCB_PROP_MODE_REPLACE, manager, atom("_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL, 32, 12, colors);
        // The property change has no reply to wait for, so without the flush it could stay in the
        // client's buffer.
        xcb_flush(m_c);
        return true;
    }

private:
    xcb_connection_t *m_c;
};

// Rec. 601 luma, 0..1.
double luma(const QColor &color)
{
    // The weights add up to 1, so white gives 1 and black 0. The yellow (255, 220, 0) used below
    // gives about 0.81, enough contrast against black for the 0.6 limit.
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
        // Session, home, tray and program are made anew for each case, so no colours or settings
        // carry over from the one before.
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
            // Published before the program starts, so the colours are already there when it first
            // meets the tray.
            ASSERT_TRUE(waitUntil([&] { return screen.setTrayForeground(*c.trayForeground); }, 10s));
        }

        FirstStartProgram program(x, home);
        std::optional<QRect> iconRect;
        ASSERT_NO_FATAL_FAILURE(waitForTrayIcon(x, program, iconRect));

        // The panel beside the icon, and the icon's strongest contrast to it, once the icon is
        // drawn.
        QColor panel;
        double contrast = 0;
        bool askedColour = false;
        // Measures afresh on each poll but writes to variables outside the lambda, so the
        // expectations after the wait can report the last measurement.
        const auto drawn = [&] {
            // One pixel at the icon's middle height. A 24-pixel icon flush with the right end
            // would start 96 pixels into the 120-pixel panel, putting this sample 36 pixels in,
            // still on the panel.
            const std::vector<QColor> beside
                = screen.pixels(QRect(iconRect->left() - 60, iconRect->center().y(), 1, 1));
            if (beside.size() != 1)
                return false;
            panel = beside.front();
            contrast = 0;
            askedColour = false;
            for (const QColor &pixel : screen.pixels(*iconRect)) {
                // Only the strongest pixel counts, as an icon also has background and soft edges.
                // On a white panel some pixel must have a luma of 0.4 or less, on a black one 0.6
                // or more.
                contrast = std::max(contrast, std::abs(luma(pixel) - luma(panel)));
                if (c.trayForeground)
                    askedColour = askedColour
                        || (std::abs(pixel.red() - c.trayForeground->red()) < 8
                            && std::abs(pixel.green() - c.trayForeground->green()) < 8
                            && std::abs(pixel.blue() - c.trayForeground->blue()) < 8);
            }
            return contrast >= 0.6 && (askedColour || !c.trayForeground);
        };
        // The result is not checked here: the expectations below fail on the same values and say
        // which condition was missed.
        waitUntil(drawn, 10s);
        EXPECT_GE(contrast, 0.6) << "panel " << panel.name().toStdString();
        if (c.trayForeground) {
            EXPECT_TRUE(askedColour) << "the icon is not drawn in the tray's colour";
        }
        program.process->stop(10s);
        trayer->stop();
    }
}

TEST(FirstStart, WithoutTrustOrTrayOnlyTheOnboardingWindowOpensAndNoSessionBusIsLeftBehind)
{
    ASSERT_TRUE(QFile::exists(bundledExecutable())) << "build the Paneloom target first";
    XSession x;
    ASSERT_TRUE(x.start({.windowManager = false})) << x.errorString().toStdString();
    QTemporaryDir home;
    FirstStartProgram program(x, home);
    ASSERT_TRUE(program.process) << program.error.toStdString();
    ASSERT_TRUE(program.waitUntilLaunched()) << readFile(program.log).toStdString();

    QStringList names;
    // Waits only for the first window; the names that are judged are collected again afterwards.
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
    // The whole list is compared, so a second window fails the test even if it has no title.
    EXPECT_EQ(names, QStringList{QStringLiteral("Welcome to Paneloom")});

    // Stopped before the bus check, which asks what outlives the program, while the session itself
    // still runs.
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
        FirstStartProgram program(x, home);
        std::optional<QRect> iconRect;
        ASSERT_NO_FATAL_FAILURE(waitForTrayIcon(x, program, iconRect));

        // Windows already on screen before the click, so that they are not taken for the menu.
        const QStringList before = visibleProgramWindows(x);
        const QPoint click = iconRect->center();
        QStringList opened;
        // The first click into a fresh server can be lost on its way; click until the menu shows.
        // A right click: under openbox a left click on a docked tray's icon does not reach it.
        for (int attempt = 0; attempt < 3 && opened.isEmpty(); ++attempt) {
            x.run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QString::number(click.x()),
                QString::number(click.y()), QStringLiteral("click"), QStringLiteral("3")});
            // Each click gets three seconds before the next, and the loop ends as soon as a menu
            // is seen, so a slow menu is not clicked again at once.
            waitUntil(
                [&] {
                    opened.clear();
                    // The menu, not the icon's tool tip.
                    for (const QString &id : visibleProgramWindows(x)) {
                        // A window can close between the search and this query; it then has no
                        // rectangle and is left out.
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
        // QRect's bottom() is the last row inside the rectangle, hence the 1. An icon at y 0 with
        // height 24 has bottom 23, so a menu touching it starts at 24; below, the same sum is made
        // from the menu's side.
        if (edge == QLatin1String("top"))
            EXPECT_EQ(menu->top(), iconRect->bottom() + 1);
        else
            EXPECT_EQ(menu->bottom() + 1, iconRect->top());
        // The bound is loose because the icon is near the right edge and a wide menu must move
        // left to fit. On a 1920-pixel display, a 250-pixel menu for an icon at 1896 would start
        // at 1670, 226 away and within its width.
        EXPECT_LE(std::abs(menu->left() - iconRect->left()), std::max(0, menu->width()))
            << "the menu stands beside the icon";
        x.run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("Escape")});
        program.process->stop(10s);
        trayer->stop();
    }
}
