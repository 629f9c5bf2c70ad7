#pragma once

#include "support/ChildProcess.h"

#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class SessionWindowManager;

// A private X session for end-to-end tests and benchmarks: Xvfb on a free display (no TCP), an
// optional window manager (openbox, icewm, xfwm4 or fluxbox) with the repository's test
// configuration and a private home, and real clients (xlogo, xterm),
// driven and read back with the usual X tools (xdotool, xwininfo, xprop, xrandr). Every process
// it starts is stopped by its pid when the session goes, also when a test fails half-way.
//
//     XSession x;
//     ASSERT_TRUE(x.start()) << x.errorString();          // Xvfb 1920x1080 + openbox
//     auto logo = x.startXlogo();                         // waits until it is managed
//     X11Platform platform(x.display());                  // the code under test
//
// Nothing here depends on the code under test or on a test framework.
class XSession
{
public:
    // The window managers the tests run under. openbox and icewm carry the whole placement suite;
    // xfwm4 and fluxbox a smoke test.
    enum class WindowManager { Openbox, IceWM, Xfwm4, Fluxbox };
    static QString name(WindowManager manager);

    struct Options
    {
        int width = 1920;
        int height = 1080;
        bool windowManager = true;
        WindowManager manager = WindowManager::Openbox;
        // The window manager as it comes, without the test configuration (icewm then keeps its
        // own key bindings, Ctrl+Alt with digits among them).
        bool managerDefaults = false;
    };

    XSession();
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // Starts Xvfb and, when asked, the window manager. False with errorString() on failure.
    bool start(const Options &options);
    bool start() { return start(Options{}); }
    void stop();
    QString errorString() const { return m_error; }

    // ":N", for DISPLAY and for connections of the code under test.
    QString display() const { return m_display; }
    // The environment handed to every child: ours with DISPLAY set to the session.
    QStringList environment() const;

    // The session's window manager with its test configuration (tests/e2e: openbox-rc.xml,
    // icewm-preferences; xfwm4 and fluxbox with their defaults), in a home of its own so that no
    // user configuration reaches it and nothing is written outside the session; returns once it
    // manages the screen and has published its work area.
    bool startWindowManager();
    WindowManager windowManager() const { return m_manager; }
    // Whether it runs as it comes, without the test configuration.
    bool windowManagerDefaults() const { return m_managerDefaults; }
    void stopWindowManager();
    // Kills the window manager without letting it clean up, as a crash would; its properties stay
    // on the root window.
    void killWindowManager();
    // An EWMH window manager announces itself now (the supporting window names itself).
    bool isWindowManagerRunning() const;

    struct Client
    {
        pid_t pid = -1;
        std::uint32_t window = 0; // the client window (not the window manager's frame)
        QString instance; // its WM_CLASS instance name, unique in the session
    };
    // Starts xlogo (its own WM_CLASS instance name) and waits until its window is shown and, when
    // a window manager runs, managed. `geometry` is an X geometry string.
    std::optional<Client> startXlogo(const QString &geometry = QStringLiteral("300x200+40+40"));
    // Starts `count` xlogo windows at once and waits until the window manager manages them all;
    // returns their windows (benchmarks with many windows).
    std::vector<std::uint32_t> startManyXlogos(int count, std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Starts a client whose argv makes it use `instance` as its WM_CLASS instance name (-name).
    std::optional<Client> startClient(const QStringList &argv, const QString &instance);
    void stopClient(const Client &client);
    // Starts the typed-window test client (tests/e2e/clients/TypedWindows.cpp) with `windows`
    // ("TYPE GEOMETRY [DELAY_MS TYPE GEOMETRY]..."); returns once its first window is shown and
    // managed. Its windows are titled "<instance>-<type>".
    std::optional<Client> startTypedWindows(const QString &instance, const QStringList &windows);
    // The first shown window with exactly this title, waiting for it.
    std::optional<std::uint32_t> findWindowTitled(
        const QString &title, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    struct ToolResult
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs an X tool against the session and waits for it.
    ToolResult run(const QStringList &argv, int timeoutMs = 10000) const;

    // Asks the window manager to add (or remove) window states, as a pager would:
    // changeState(w, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ").
    bool changeState(std::uint32_t window, bool add, const char *state, const char *secondState = nullptr);
    // The window's _NET_WM_STATE names, read with xprop.
    QStringList states(std::uint32_t window) const;

    // Splits the 1920-wide screen into two monitors, left (primary) and right, of equal width.
    bool splitIntoTwoMonitors();

    // Independent read-back with xwininfo and xprop: the client area in root coordinates, the
    // window manager's frame extents (left, top, right, bottom), and the outer frame.
    std::optional<QRect> clientGeometry(std::uint32_t window) const;
    std::optional<QMargins> frameExtents(std::uint32_t window) const;
    std::optional<QRect> outerFrame(std::uint32_t window) const;

    // Processes Qt events (so the code under test sees the server's events) until `condition`
    // holds or the timeout passes; returns the condition's last value. A wait that gives up
    // prints what the sessions and the started processes show (WaitReport).
    static bool waitFor(
        const std::function<bool()> &condition, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

    // The tail of the session's process logs, for failure messages.
    QString logs() const;

private:
    bool waitForManaged(std::uint32_t window, std::chrono::milliseconds timeout) const;
    std::optional<std::uint32_t> findWindow(const QString &instance, std::chrono::milliseconds timeout) const;
    // The first shown window whose `field` (an xdotool search option: --name, --classname)
    // matches `pattern`, waiting for it.
    std::optional<std::uint32_t> findShown(
        const QString &field, const QString &pattern, std::chrono::milliseconds timeout) const;

    QString m_error;
    QString m_display;
    WindowManager m_manager = WindowManager::Openbox;
    bool m_managerDefaults = false;
    int m_height = 0;
    QTemporaryDir m_logDir;
    std::unique_ptr<ChildProcess> m_server;
    std::unique_ptr<SessionWindowManager> m_windowManager;
    std::map<pid_t, std::unique_ptr<ChildProcess>> m_clients;
    int m_nextClient = 1;
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};
