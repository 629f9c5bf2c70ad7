/*
 * Starts the bundled program, or a system tray, as a child process inside an X session and reads
 * back what that session shows. The program's environment is the session's with the home, runtime
 * folder, platform and logging entries replaced; makeHome() has to run before the start, because
 * that environment names the folder it creates. The reading side keeps no state between calls: it
 * either runs a command-line tool and parses its text, or opens an xcb connection of its own and
 * closes it before returning. A failed read comes back as an empty list, a null image, zero or
 * nullopt, which lets callers poll through waitUntil().
 */
#include "support/RunningProgram.h"

#include "support/KeptChords.h"
#include "support/TestMessages.h"
#include "support/WaitReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace RunningProgram {

QString bundledExecutable()
{
    // The path is relative to the folder of the test's own executable: from /b/tests/e2e it comes
    // out as /b/Paneloom.app/Paneloom. cleanPath() only rewrites the text, so a result says
    // nothing about whether the file exists.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../../Paneloom.app/Paneloom"));
}

bool makeHome(const QTemporaryDir &home)
{
    const QString run = home.filePath(QStringLiteral("run"));
    // The XDG rules want a runtime folder that its owner alone can enter, and Qt warns about other
    // modes. setPermissions() replaces whatever mode the umask left on the new folder.
    return QDir().mkpath(run) && QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool markTourSeen(const QTemporaryDir &home)
{
    // QFile::open() creates a missing file but not missing folders, so the path has to be made
    // first.
    if (!QDir().mkpath(home.filePath(QStringLiteral(".config/Paneloom"))))
        return false;
    QFile defaults(home.filePath(QStringLiteral(".config/Paneloom/com.orvaneapp.paneloom.json")));
    // Opening for writing truncates, so this replaces any settings already in the file; it has to
    // run before the program starts and before other settings are stored there. The text reaches
    // the disk when `defaults` is closed at the return.
    return defaults.open(QIODevice::WriteOnly) && defaults.write(R"({"hasSeenFirstRunTour": true})") > 0;
}

QStringList environment(const XSession &x, const QTemporaryDir &home)
{
    QStringList env;
    for (const QString &entry : x.environment()) {
        // Only the part before the first '=' is the name: "DBUS_SESSION_BUS_ADDRESS=unix:path=/x"
        // still gives DBUS_SESSION_BUS_ADDRESS.
        const QString key = entry.section(QLatin1Char('='), 0, 0);
        // Names set again below are dropped here, so the list never holds two values for them. The
        // whole XDG_ family goes, which lets the config, data and cache folders fall back to
        // places under the new HOME. The bus address is dropped and not replaced.
        if (key == QLatin1String("HOME") || key.startsWith(QLatin1String("XDG_"))
            || key == QLatin1String("QT_QPA_PLATFORM") || key == QLatin1String("DBUS_SESSION_BUS_ADDRESS")
            || key == QLatin1String("QT_LOGGING_RULES") || key == QLatin1String("QT_MESSAGE_PATTERN"))
            continue;
        env << entry;
    }
    // The debug entries that mark an event as handled when it changed nothing a test could see
    // (a release that snaps nothing, a key the palette ignores, a change of the displays).
    env << QStringLiteral("HOME=") + home.path() << QStringLiteral("XDG_RUNTIME_DIR=") + home.filePath("run")
        << QStringLiteral("QT_QPA_PLATFORM=xcb")
        << QStringLiteral("QT_LOGGING_RULES=com.orvaneapp.paneloom.app.debug=true;"
                          "com.orvaneapp.paneloom.drag.debug=true;com.orvaneapp.paneloom.resize.debug=true")
        // Warnings and criticals marked, so the test that started the program fails on one.
        << QStringLiteral("QT_MESSAGE_PATTERN=") + TestMessages::pattern();
    return env;
}

std::unique_ptr<ChildProcess> start(
    const XSession &x, const QTemporaryDir &home, QString *error, const QStringList &more)
{
    ChildProcess::Options options;
    options.environment = environment(x, home);
    for (const QString &entry : more) {
        // Logging rules asked for come on top of the usual ones.
        const QString rules = QStringLiteral("QT_LOGGING_RULES=");
        auto usual = std::find_if(options.environment.begin(), options.environment.end(),
            [&](const QString &e) { return e.startsWith(rules); });
        // Qt lets later rules win over earlier ones, so joining with ';' lets a test override a
        // usual rule: "QT_LOGGING_RULES=a.debug=false" becomes
        // "...resize.debug=true;a.debug=false" at the end of the one entry. Entries for other
        // variables are appended as they are.
        if (entry.startsWith(rules) && usual != options.environment.end())
            *usual += QLatin1Char(';') + entry.mid(rules.size());
        else
            options.environment << entry;
    }
    options.logFile = home.filePath(QStringLiteral("paneloom.log"));
    std::unique_ptr<ChildProcess> program = ChildProcess::start({bundledExecutable()}, options, error);
    // A start that failed returns null and registers neither the log nor the expected chords.
    if (program) {
        TestMessages::watchProgramLog(options.logFile);
        // icewm, xfwm4 and fluxbox keep some Ctrl+Alt chords of their own (workspace arrows and
        // more); the program says which it could not take, as it should.
        KeptChords::expect(x);
    }
    return program;
}

QString log(const QTemporaryDir &home)
{
    // The file name must stay the same as the one start() gives the process.
    return readFile(home.filePath(QStringLiteral("paneloom.log")));
}

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The time is checked only between calls, so a slow condition can carry the wait past
    // `timeout`.
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        // This blocks the calling thread without running its event loop; a condition that depends
        // on Qt events here has to process them itself.
        QThread::msleep(100);
    }
    // The condition may have come true during the last sleep. This check also means it is asked at
    // least once, even with a timeout of zero.
    if (condition())
        return true;
    WaitReport::print(timeout);
    return false;
}

QList<std::uint32_t> visibleWindows(const XSession &x, const QString &title)
{
    // xdotool reads the name as a regular expression: the anchors keep "Paneloom" from also
    // finding "Paneloom Layout HUD". The title is part of that pattern, so regex signs in it keep
    // their special meaning.
    const QStringList search{QStringLiteral("xdotool"), QStringLiteral("search"), QStringLiteral("--onlyvisible"),
        QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')};
    XSession::ToolResult found = x.run(search);
    // xdotool gives up on the whole search when any window goes while it walks the tree (a
    // program's window closing elsewhere): such a search says nothing, and is made again.
    for (int attempt = 0; attempt < 5 && found.err.contains(QLatin1String("BadWindow")); ++attempt)
        found = x.run(search);
    QList<std::uint32_t> windows;
    // xdotool prints one decimal window id per line. If the sixth search still reports BadWindow,
    // its output is used as it stands.
    for (const QString &line : found.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        windows << line.trimmed().toUInt();
    return windows;
}

QList<QRect> panelFrames(const XSession &x, const QString &title)
{
    QList<QRect> frames;
    xcb_connection_t *c = xcb_connect(x.display().toUtf8().constData(), nullptr);
    // xcb_connect() returns an object even when it fails, so the error has to be asked for, and
    // the object released all the same.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return frames;
    }
    // Waits for the server's answer on each call; without a reply the atom is XCB_ATOM_NONE.
    const auto atom = [c](const char *name) {
        xcb_intern_atom_reply_t *r
            = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    const xcb_atom_t netName = atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const xcb_window_t rootWindow = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, rootWindow), nullptr);
    const QByteArray wanted = title.toUtf8();
    if (tree) {
        // Points into `tree`, which therefore has to live until the loops are done.
        const xcb_window_t *children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        std::vector<xcb_get_property_cookie_t> names;
        std::vector<xcb_get_window_attributes_cookie_t> attributes;
        std::vector<xcb_get_geometry_cookie_t> geometries;
        // All requests go out before the first reply is read. With 40 children that is 120
        // requests for roughly one round trip of waiting instead of 120, which is what makes
        // short-lived panels catchable.
        for (int i = 0; i < count; ++i) {
            // The length counts 32-bit units, so up to 1024 bytes of title are read. A property of
            // a type other than UTF8_STRING comes back without a value and matches no title but an
            // empty one.
            names.push_back(xcb_get_property(c, 0, children[i], netName, utf8, 0, 256));
            attributes.push_back(xcb_get_window_attributes(c, children[i]));
            geometries.push_back(xcb_get_geometry(c, children[i]));
        }
        for (int i = 0; i < count; ++i) {
            // A window destroyed since the tree was read gives null replies and is skipped. Every
            // reply is fetched and freed whether or not the title matches; free() accepts null.
            xcb_get_property_reply_t *name = xcb_get_property_reply(c, names[size_t(i)], nullptr);
            xcb_get_window_attributes_reply_t *attr
                = xcb_get_window_attributes_reply(c, attributes[size_t(i)], nullptr);
            xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, geometries[size_t(i)], nullptr);
            const bool named = name
                && QByteArray(
                       static_cast<const char *>(xcb_get_property_value(name)), xcb_get_property_value_length(name))
                    == wanted;
            // The position is relative to the parent, and the parent here is the root, so these
            // are already screen coordinates.
            if (named && attr && attr->map_state == XCB_MAP_STATE_VIEWABLE && geometry)
                frames.append(QRect(geometry->x, geometry->y, geometry->width, geometry->height));
            std::free(name);
            std::free(attr);
            std::free(geometry);
        }
    }
    std::free(tree);
    xcb_disconnect(c);
    return frames;
}

std::optional<QSize> windowSize(const XSession &x, std::uint32_t window)
{
    const QString info = x.run({QStringLiteral("xwininfo"), QStringLiteral("-id"), QString::number(window)}).out;
    // The capital W matters: xwininfo also prints a "Border width:" line, which must not match.
    const QRegularExpressionMatch width = QRegularExpression(QStringLiteral(R"(Width: (\d+))")).match(info);
    const QRegularExpressionMatch height = QRegularExpression(QStringLiteral(R"(Height: (\d+))")).match(info);
    if (!width.hasMatch() || !height.hasMatch())
        return std::nullopt;
    return QSize(width.captured(1).toInt(), height.captured(1).toInt());
}

QImage grab(const XSession &x, std::uint32_t window)
{
    // A default QSize is -1 by -1 and counts as empty, so an unknown window and one without area
    // leave by the same return.
    const QSize size = windowSize(x, window).value_or(QSize());
    if (size.isEmpty())
        return {};
    xcb_connection_t *connection = xcb_connect(x.display().toUtf8().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return {};
    }
    QImage image;
    // The server refuses the request if the window is not viewable or has shrunk since its size
    // was read; the reply is then null and so is the image.
    xcb_get_image_reply_t *reply = xcb_get_image_reply(connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, std::uint16_t(size.width()),
            std::uint16_t(size.height()), ~0u),
        nullptr);
    // Xvfb's default visual: 24 bits of colour in 32-bit little-endian pixels.
    if (reply && reply->depth == 24 && xcb_get_image_data_length(reply) >= size.width() * size.height() * 4) {
        // This QImage only wraps the reply's memory, so copy() must come before the free below.
        // Rows are packed at four bytes a pixel: 120 by 24 gives 480 bytes a row and 11520 in all.
        image = QImage(xcb_get_image_data(reply), size.width(), size.height(), size.width() * 4, QImage::Format_RGB32)
                    .copy();
    }
    std::free(reply);
    xcb_disconnect(connection);
    return image;
}

std::unique_ptr<ChildProcess> startTray(const XSession &x, const QTemporaryDir &home, QString *error)
{
    ChildProcess::Options options;
    options.environment = x.environment();
    options.logFile = home.filePath(QStringLiteral("trayer.log"));
    // trayer runs in the session's environment unchanged, not in the one made by environment();
    // `home` only receives its log.
    return ChildProcess::start(
        {QStringLiteral("trayer"), QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
            QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
            QStringLiteral("120"), QStringLiteral("--height"), QStringLiteral("24")},
        options, error);
}

std::optional<QString> trayPanel(const XSession &x)
{
    const QString tree = x.run({QStringLiteral("xwininfo"), QStringLiteral("-root"), QStringLiteral("-tree")}).out;
    const QRegularExpression panel(QStringLiteral(R"((0x[0-9a-f]+) "panel": \("panel" "trayer"\))"));
    const QRegularExpressionMatch match = panel.match(tree);
    if (!match.hasMatch())
        return std::nullopt;
    // The id stays the hexadecimal text xwininfo printed, ready to be passed back to it by
    // trayIcon().
    return match.captured(1);
}

std::optional<QRect> trayIcon(const XSession &x, const QString &panel)
{
    const QString tree = x.run({QStringLiteral("xwininfo"), QStringLiteral("-tree"), QStringLiteral("-id"), panel}).out;
    // A tree line ends in size, offset in the parent, then root position. For "24x24+0+0  +1800+2"
    // the groups are 24, 24, 1800 and 2, giving a rectangle at (1800, 2) of 24 by 24. Offsets may
    // be negative, as in "+-5", and [^\n] keeps the match on the icon's own line.
    const QRegularExpression icon(QStringLiteral(R"("Paneloom"[^\n]*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))"));
    const QRegularExpressionMatch match = icon.match(tree);
    if (!match.hasMatch())
        return std::nullopt;
    return QRect(
        match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(), match.captured(2).toInt());
}

std::optional<QRect> openTrayMenu(const XSession &x, const QRect &icon)
{
    const auto programWindows = [&x] {
        QList<std::uint32_t> windows;
        const QString found
            = x.run({QStringLiteral("xdotool"), QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--class"), QStringLiteral("Paneloom")})
                  .out;
        for (const QString &line : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            windows << line.trimmed().toUInt();
        return windows;
    };
    // Taken once, before the first click, so the program's windows already open are never mistaken
    // for the menu.
    const QList<std::uint32_t> before = programWindows();
    // With no menu at all this takes about 30 seconds, and each failed try prints a wait report.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A right click: under openbox a left click on a docked tray's icon does not reach it.
        x.run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QString::number(icon.center().x()),
            QString::number(icon.center().y()), QStringLiteral("click"), QStringLiteral("3")});
        std::optional<QRect> menu;
        const bool shown = waitUntil(
            [&] {
                for (std::uint32_t window : programWindows()) {
                    // The menu, not the icon's tool tip.
                    const std::optional<QRect> r = before.contains(window) ? std::nullopt : x.clientGeometry(window);
                    // Height tells the two apart: a new window 30 pixels high keeps the wait
                    // going, one 180 high ends it.
                    if (r && r->height() > 100) {
                        menu = r;
                        return true;
                    }
                }
                return false;
            },
            // Long enough for a busy machine to show it: a second click would close it again.
            std::chrono::seconds(10));
        if (shown)
            return menu;
    }
    return std::nullopt;
}

namespace {

// Colours of `area` in window coordinates, row by row from the top, left to right. The server
// refuses an area reaching outside the window as a whole, so the result is then empty rather than
// clipped.
QList<QColor> pixels(const XSession &x, std::uint32_t window, const QRect &area)
{
    QList<QColor> result;
    xcb_connection_t *connection = xcb_connect(x.display().toUtf8().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return result;
    }
    xcb_get_image_reply_t *reply = xcb_get_image_reply(connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, std::int16_t(area.x()), std::int16_t(area.y()),
            std::uint16_t(area.width()), std::uint16_t(area.height()), ~0u),
        nullptr);
    if (reply && reply->depth == 24 && xcb_get_image_data_length(reply) >= area.width() * area.height() * 4) {
        // No copy is needed here: the colours are taken out by value and the image is gone before
        // the reply is freed.
        const QImage image(
            xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y) {
            // This `x` is the column and hides the session of the same name.
            for (int x = 0; x < area.width(); ++x)
                result << image.pixelColor(x, y);
        }
    }
    std::free(reply);
    xcb_disconnect(connection);
    return result;
}

} // namespace

std::optional<QColor> pixel(const XSession &x, std::uint32_t window, const QPoint &at)
{
    const QList<QColor> one = pixels(x, window, QRect(at, QSize(1, 1)));
    if (one.isEmpty())
        return std::nullopt;
    return one.first();
}

QList<QColor> row(const XSession &x, std::uint32_t window, const QPoint &from, int width)
{
    // The list holds either `width` colours or none, so checking for empty is enough before
    // indexing.
    return pixels(x, window, QRect(from, QSize(width, 1)));
}

std::uint32_t root(const XSession &x)
{
    xcb_connection_t *connection = xcb_connect(x.display().toUtf8().constData(), nullptr);
    // Zero is no valid window id and is what a failed connection returns.
    std::uint32_t window = 0;
    if (!xcb_connection_has_error(connection))
        window = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_disconnect(connection);
    return window;
}

std::uint16_t heldMask(const XSession &x)
{
    xcb_connection_t *connection = xcb_connect(x.display().toUtf8().constData(), nullptr);
    std::uint16_t mask = 0;
    if (!xcb_connection_has_error(connection)) {
        // The query needs some window to measure the pointer against; the mask is the same for any
        // of them, so the root will do.
        const xcb_window_t window = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        if (xcb_query_pointer_reply_t *reply
            = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), nullptr)) {
            // Each held modifier or button is one bit: Shift (1) with button 1 (256) reads 257.
            // Zero means nothing held, or that the server could not be asked.
            mask = reply->mask;
            std::free(reply);
        }
    }
    xcb_disconnect(connection);
    return mask;
}

} // namespace RunningProgram
