/*
 * Runs an X server of its own for a test, with a window manager and clients on it, and answers
 * questions about their windows. start() must succeed first: it learns the display number from the
 * server, and the environment given to the manager, the clients and the tools is built from that
 * number. Quick checks of window properties go over one xcb connection, while searches, geometry
 * and states are read from the output of command-line tools. Waiting goes through one polling
 * loop, which prints a report of everything running when it gives up. Failures leave their reason
 * in the error text, often with the ends of the logs.
 */
#include "support/XSession.h"

#include "support/SessionWindowManager.h"
#include "support/WaitReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <poll.h>
#include <unistd.h>

#ifndef PANELOOM_TYPED_WINDOWS
#error "PANELOOM_TYPED_WINDOWS must name the typed-window test client"
#endif

using namespace std::chrono_literals;

// The session's own connection, used only to wait for the server and the window manager.
struct XSession::Connection
{
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;

    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }

    xcb_atom_t atom(const char *name) const
    {
        xcb_intern_atom_reply_t *r
            = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    }

    // None means that the window is gone, or that the property is missing or of another type; an
    // empty list means that it is there and holds nothing. At most 4096 values are read, as the
    // length is given in units of four bytes.
    std::optional<std::vector<std::uint32_t>> cardinals(
        xcb_window_t window, const char *property, xcb_atom_t type) const
    {
        const xcb_atom_t a = atom(property);
        xcb_get_property_reply_t *r
            = xcb_get_property_reply(c, xcb_get_property(c, 0, window, a, type, 0, 4096), nullptr);
        if (!r)
            return std::nullopt;
        std::optional<std::vector<std::uint32_t>> result;
        // For a missing property the server replies with type None and format 0, so this check
        // covers that case along with a wrong type.
        if (r->format == 32 && r->type == type) {
            const auto *v = static_cast<const std::uint32_t *>(xcb_get_property_value(r));
            result = std::vector<std::uint32_t>(v, v + xcb_get_property_value_length(r) / 4);
        }
        free(r);
        return result;
    }
};

QString XSession::name(WindowManager manager)
{
    switch (manager) {
    case WindowManager::Openbox:
        return QStringLiteral("openbox");
    case WindowManager::IceWM:
        return QStringLiteral("icewm");
    case WindowManager::Xfwm4:
        return QStringLiteral("xfwm4");
    case WindowManager::Fluxbox:
        return QStringLiteral("fluxbox");
    }
    return {};
}

XSession::XSession()
    : m_logDir(QDir::tempPath() + QStringLiteral("/paneloom-xsession-XXXXXX"))
{
    // Registered before it is started, so that waits at any time in its life can report it; until
    // there is a display the report passes over it.
    WaitReport::watch(this);
}

XSession::~XSession()
{
    stop();
    WaitReport::unwatch(this);
}

// The test's own environment turned towards this session. Without the removals a client could pick
// the desktop's Wayland display, use the desktop's X credentials, or take over a Qt platform that
// was set for the test process alone.
QStringList XSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.remove(QStringLiteral("XAUTHORITY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env.toStringList();
}

// May be called again on a running session, which is stopped first. Whatever fails once the server
// is up ends in stop(), so a false return leaves no half-started session behind.
bool XSession::start(const Options &options)
{
    stop();
    m_error.clear();
    m_manager = options.manager;
    m_managerDefaults = options.managerDefaults;
    m_height = options.height;
    if (!m_logDir.isValid()) {
        m_error = QStringLiteral("cannot create a log folder");
        return false;
    }
    // The server gets the writing end and is told its number by -displayfd; it picks a free
    // display itself, so sessions running side by side do not compete for one.
    int fds[2];
    if (pipe(fds) != 0) {
        m_error = QStringLiteral("cannot create a pipe");
        return false;
    }
    ChildProcess::Options po;
    po.environment = QProcessEnvironment::systemEnvironment().toStringList();
    po.logFile = m_logDir.filePath(QStringLiteral("Xvfb.log"));
    po.inheritFd = fds[1];
    const QStringList argv{QStringLiteral("Xvfb"), QStringLiteral("-displayfd"), QString::number(fds[1]),
        QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset"),
        // The default of 256 connections is too few for the benchmarks' hundreds of clients.
        QStringLiteral("-maxclients"), QStringLiteral("1024"), QStringLiteral("-screen"), QStringLiteral("0"),
        QStringLiteral("%1x%2x24").arg(options.width).arg(options.height)};
    m_server = ChildProcess::start(argv, po, &m_error);
    // This process must give up its copy of the writing end: as long as it is open, read() would
    // not report the end of the pipe when the server dies.
    close(fds[1]);
    if (!m_server) {
        close(fds[0]);
        return false;
    }
    // Xvfb writes its display number once it accepts connections.
    QByteArray number;
    const QDeadlineTimer deadline(15000);
    // The number may arrive in pieces, "1" and then "2\n", so only the newline says it is
    // complete. Polling for 100 ms at a time lets the loop notice a dead server long before the 15
    // seconds are over.
    while (!number.endsWith('\n') && !deadline.hasExpired()) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buffer[16];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, int(n));
        }
        if (!m_server->isRunning())
            break;
    }
    close(fds[0]);
    bool ok = false;
    // "99\n" becomes 99 and the display ":99". Nothing read, after a timeout or an early exit,
    // fails the conversion and is reported with the server's log.
    const int display = number.trimmed().toInt(&ok);
    if (!ok) {
        m_error = QStringLiteral("Xvfb did not report a display number\n") + logs();
        stop();
        return false;
    }
    m_display = QStringLiteral(":%1").arg(display);

    m_connection = std::make_unique<Connection>();
    int screen = 0;
    m_connection->c = xcb_connect(m_display.toLocal8Bit().constData(), &screen);
    // The connection object exists even after a failure, so stop() releases it like a good one.
    if (xcb_connection_has_error(m_connection->c)) {
        m_error = QStringLiteral("cannot connect to %1").arg(m_display);
        stop();
        return false;
    }
    m_connection->root = xcb_setup_roots_iterator(xcb_get_setup(m_connection->c)).data->root;

    if (options.windowManager && !startWindowManager()) {
        stop();
        return false;
    }
    return true;
}

// Takes things down in the reverse order of their dependence: clients, window manager, this
// connection, then the server they all talk to. Taking the server first would make the others end
// with connection errors. The error text is left alone, because start() sets it before calling
// this.
void XSession::stop()
{
    m_clients.clear();
    m_windowManager.reset();
    m_connection.reset();
    m_server.reset();
    m_display.clear();
}

// The root names a supporting window, and that window must name itself: if the root says 0x400001,
// then 0x400001 must say 0x400001 too. The root's property can outlive a killed manager, but its
// window does not, so the second reading is what tells a living manager from a leftover.
bool XSession::isWindowManagerRunning() const
{
    if (!m_connection)
        return false;
    const xcb_atom_t windowType = XCB_ATOM_WINDOW;
    auto check = m_connection->cardinals(m_connection->root, "_NET_SUPPORTING_WM_CHECK", windowType);
    if (!check || check->empty())
        return false;
    auto self = m_connection->cardinals((*check)[0], "_NET_SUPPORTING_WM_CHECK", windowType);
    return self && !self->empty() && (*self)[0] == (*check)[0];
}

// Does nothing when the manager already runs, and replaces one that has ended. Its home is a
// folder inside the session's log folder, which keeps the user's own settings out of it.
bool XSession::startWindowManager()
{
    if (m_windowManager && m_windowManager->isRunning())
        return true;
    m_windowManager = std::make_unique<SessionWindowManager>();
    if (!m_windowManager->start({.manager = m_manager,
            .managerDefaults = m_managerDefaults,
            .environment = environment(),
            .home = m_logDir.filePath(QStringLiteral("home")),
            .logFile = m_logDir.filePath(QStringLiteral("wm.log"))})) {
        m_error = m_windowManager->errorString() + QLatin1Char('\n') + logs();
        m_windowManager.reset();
        return false;
    }
    // Wait until it announces itself and publishes its work area; icewm and fluxbox draw a panel
    // of their own, and their work area leaves it out once it is shown.
    const bool drawsPanel = m_manager == WindowManager::IceWM || m_manager == WindowManager::Fluxbox;
    const bool up = waitFor(
        [this, drawsPanel] {
            if (!isWindowManagerRunning())
                return false;
            // The values are x, y, width and height for each desktop, so index 3 is the first
            // desktop's height. On a screen 1080 high, a panel of 30 leaves 1050, which is less
            // than the screen and ends the wait; before the panel is shown it is still 1080.
            const auto area = m_connection->cardinals(m_connection->root, "_NET_WORKAREA", XCB_ATOM_CARDINAL);
            if (!area || area->size() < 4)
                return false;
            return !drawsPanel || (*area)[3] < std::uint32_t(m_height);
        },
        20s);
    if (!up) {
        m_error = QStringLiteral("%1 did not start\n").arg(name(m_manager)) + logs();
        m_windowManager.reset();
        return false;
    }
    return true;
}

void XSession::stopWindowManager()
{
    // With no manager to begin with, the wait below ends at its first check.
    m_windowManager.reset();
    // The supporting window goes with the process; wait until the server has let go of it.
    waitFor([this] { return !isWindowManagerRunning(); }, 5s);
}

// Unlike stopWindowManager() this keeps the manager object; startWindowManager() asks it whether
// it still runs before making a new one.
void XSession::killWindowManager()
{
    if (m_windowManager)
        m_windowManager->kill();
    waitFor([this] { return !isWindowManagerRunning(); }, 5s);
}

std::optional<XSession::Client> XSession::startXlogo(const QString &geometry)
{
    // The number is only read here, as startClient() counts it up. Each client thus gets an
    // instance name of its own, by which its window is found.
    const QString instance = QStringLiteral("pl-xlogo-%1").arg(m_nextClient);
    return startClient(
        {QStringLiteral("xlogo"), QStringLiteral("-name"), instance, QStringLiteral("-geometry"), geometry}, instance);
}

// Starts all the clients first and then waits once for the whole lot, by the manager's client
// list, instead of searching for each window in turn. It therefore needs a window manager that
// keeps that list. A timeout returns the windows that did appear and sets the error text; a client
// that cannot be started gives an empty list, while those started before it keep running.
std::vector<std::uint32_t> XSession::startManyXlogos(int count, std::chrono::milliseconds timeout)
{
    // The windows already there, so that only new ones are counted below.
    std::vector<std::uint32_t> before;
    if (auto list = m_connection ? m_connection->cardinals(m_connection->root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)
                                 : std::nullopt)
        before = *list;
    ChildProcess::Options po;
    po.environment = environment();
    po.logFile = m_logDir.filePath(QStringLiteral("clients.log"));
    for (int i = 0; i < count; ++i) {
        const QString instance = QStringLiteral("pl-xlogo-%1").arg(m_nextClient++);
        // Forty to a row, 40 pixels apart, with rows 150 apart: number 45 is the sixth of the
        // second row, at 20 + 5 * 40 = 220 and 20 + 1 * 150 = 170.
        const QString geometry = QStringLiteral("120x90+%1+%2").arg(20 + (i % 40) * 40).arg(20 + (i / 40) * 150);
        auto process = ChildProcess::start(
            {QStringLiteral("xlogo"), QStringLiteral("-name"), instance, QStringLiteral("-geometry"), geometry}, po,
            &m_error);
        if (!process)
            return {};
        // Read before the call below, where the pointer is moved from and could no longer be
        // asked.
        const pid_t pid = process->pid();
        m_clients.emplace(pid, std::move(process));
    }
    std::vector<std::uint32_t> added;
    waitFor(
        [&] {
            // The whole list is read again at each check, so what the last check found must go or
            // it would be counted twice.
            added.clear();
            auto list = m_connection->cardinals(m_connection->root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
            if (!list)
                return false;
            for (std::uint32_t w : *list) {
                if (std::find(before.begin(), before.end(), w) == before.end())
                    added.push_back(w);
            }
            return int(added.size()) >= count;
        },
        timeout);
    if (int(added.size()) < count)
        m_error = QStringLiteral("only %1 of %2 windows appeared").arg(added.size()).arg(count);
    return added;
}

// Starts a program and returns once its window is visible and, where a window manager was started,
// managed. The process is stored before the window is looked for, so it belongs to the session
// even when the search fails, and runs on until stop().
std::optional<XSession::Client> XSession::startClient(const QStringList &argv, const QString &instance)
{
    ++m_nextClient;
    ChildProcess::Options po;
    po.environment = environment();
    po.logFile = m_logDir.filePath(QStringLiteral("clients.log"));
    auto process = ChildProcess::start(argv, po, &m_error);
    if (!process)
        return std::nullopt;
    Client client;
    client.pid = process->pid();
    client.instance = instance;
    m_clients.emplace(client.pid, std::move(process));
    // A loaded machine running sanitizer builds beside this session can take seconds to map a
    // first window.
    auto window = findWindow(instance, 20s);
    if (!window) {
        // From here on only the error text is gathered. It tells a program that has ended from one
        // that runs without a visible window, and the tree also shows windows that are not mapped,
        // which the search leaves out.
        const auto it = m_clients.find(client.pid);
        const bool running = it != m_clients.end() && it->second->isRunning();
        const ToolResult tree = run({QStringLiteral("xwininfo"), QStringLiteral("-root"), QStringLiteral("-tree")});
        QStringList matching;
        for (const QString &line : tree.out.split(QLatin1Char('\n'))) {
            if (line.contains(instance))
                matching.append(line.trimmed());
        }
        m_error = QStringLiteral("no window of %1 appeared (process %2, its windows: %3)\n")
                      .arg(argv.first(), running ? QStringLiteral("running") : QStringLiteral("gone"),
                          matching.isEmpty() ? QStringLiteral("none") : matching.join(QLatin1String("; ")));
        return std::nullopt;
    }
    client.window = *window;
    // Without a window manager nothing would ever put the window in a client list, so the wait is
    // skipped.
    if (m_windowManager && m_windowManager->wasStarted() && !waitForManaged(client.window, 10s)) {
        m_error = QStringLiteral("the window manager did not manage %1 (window 0x%2)\n")
                      .arg(argv.first(), QString::number(client.window, 16))
            + logs();
        return std::nullopt;
    }
    return client;
}

void XSession::stopClient(const Client &client)
{
    // A client that was already stopped is simply not found. This does not wait for the manager to
    // take the window off its list.
    m_clients.erase(client.pid);
}

std::optional<XSession::Client> XSession::startTypedWindows(const QString &instance, const QStringList &windows)
{
    return startClient(QStringList{QStringLiteral(PANELOOM_TYPED_WINDOWS), instance} + windows, instance);
}

std::optional<std::uint32_t> XSession::findWindowTitled(const QString &title, std::chrono::milliseconds timeout) const
{
    // The search takes a regular expression, so the title's special characters are escaped, and
    // the anchors keep a longer title that contains this one from matching.
    return findShown(QStringLiteral("--name"), QStringLiteral("^%1$").arg(QRegularExpression::escape(title)), timeout);
}

std::optional<std::uint32_t> XSession::findWindow(const QString &instance, std::chrono::milliseconds timeout) const
{
    // Anchored so that "pl-xlogo-1" does not find "pl-xlogo-12". The instance is not escaped: it
    // is read as a pattern.
    return findShown(QStringLiteral("--classname"), QStringLiteral("^%1$").arg(instance), timeout);
}

// Runs the search anew at each check until it prints a window id. When several windows match, the
// first one printed is taken.
std::optional<std::uint32_t> XSession::findShown(
    const QString &field, const QString &pattern, std::chrono::milliseconds timeout) const
{
    std::optional<std::uint32_t> found;
    waitFor(
        [&] {
            const ToolResult r = run({QStringLiteral("xdotool"), QStringLiteral("search"),
                QStringLiteral("--onlyvisible"), field, pattern});
            const QStringList ids = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (ids.isEmpty())
                return false;
            bool ok = false;
            const std::uint32_t id = ids.first().trimmed().toUInt(&ok);
            if (ok)
                found = id;
            return ok;
        },
        timeout);
    return found;
}

// Being listed is not enough: the manager may list a window before it has set its frame's extents,
// which outerFrame() adds to the client's area. Extents of zero count as set.
bool XSession::waitForManaged(std::uint32_t window, std::chrono::milliseconds timeout) const
{
    return waitFor(
        [&] {
            auto clients = m_connection->cardinals(m_connection->root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
            if (!clients || std::find(clients->begin(), clients->end(), window) == clients->end())
                return false;
            return m_connection->cardinals(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL).has_value();
        },
        timeout);
}

// Runs a tool to its end and blocks meanwhile. The time limit holds for the start and for the run
// separately, so the call can take about twice as long. A tool that cannot start or is killed for
// its time leaves only `err` filled in.
XSession::ToolResult XSession::run(const QStringList &argv, int timeoutMs) const
{
    ToolResult result;
    QProcess process;
    process.setEnvironment(environment());
    process.start(argv.first(), argv.mid(1));
    if (!process.waitForStarted(timeoutMs)) {
        result.err = process.errorString();
        return result;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        result.err = QStringLiteral("timed out");
        return result;
    }
    // The exit code means nothing after a crash, so that becomes -1, which callers see as a
    // failure like any other.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// Asks the window manager to add or remove one state, or two in one message, as both directions of
// maximizing need. True means only that the request was sent; whether the manager followed it has
// to be read back with states().
bool XSession::changeState(std::uint32_t window, bool add, const char *state, const char *secondState)
{
    if (!m_connection)
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = m_connection->atom("_NET_WM_STATE");
    message.data.data32[0] = add ? 1 : 0;
    message.data.data32[1] = m_connection->atom(state);
    message.data.data32[2] = secondState ? m_connection->atom(secondState) : 0;
    message.data.data32[3] = 2; // a pager or tool
    // The message names the window but goes to the root, where these masks deliver it to the
    // window manager.
    xcb_send_event(m_connection->c, 0, m_connection->root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&message));
    return xcb_flush(m_connection->c) > 0;
}

QStringList XSession::states(std::uint32_t window) const
{
    const ToolResult r = run(
        {QStringLiteral("xprop"), QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_STATE")});
    // A window with states prints them after an equals sign, separated by commas; one without the
    // property prints "not found" and no such sign. No states and a failed call therefore both
    // give an empty list.
    const int equals = r.out.indexOf(QLatin1Char('='));
    if (r.exitCode != 0 || equals < 0)
        return {};
    QStringList names;
    for (const QString &part : r.out.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        names << part.trimmed();
    return names;
}

// Lays two monitors of 960 by 1080 side by side, the second starting at x = 960, so it suits a
// screen of 1920 by 1080. The numbers after the slashes are millimetres. The one real output goes
// to the left monitor, and the right one is made without any.
bool XSession::splitIntoTwoMonitors()
{
    const ToolResult left = run({QStringLiteral("xrandr"), QStringLiteral("--setmonitor"), QStringLiteral("PL-LEFT"),
        QStringLiteral("960/254x1080/286+0+0"), QStringLiteral("screen")});
    const ToolResult right = run({QStringLiteral("xrandr"), QStringLiteral("--setmonitor"), QStringLiteral("PL-RIGHT"),
        QStringLiteral("960/254x1080/286+960+0"), QStringLiteral("none")});
    if (left.exitCode != 0 || right.exitCode != 0) {
        m_error = QStringLiteral("xrandr --setmonitor failed: %1 %2").arg(left.err, right.err);
        return false;
    }
    return true;
}

std::optional<QRect> XSession::clientGeometry(std::uint32_t window) const
{
    const ToolResult r = run({QStringLiteral("xwininfo"), QStringLiteral("-id"), QString::number(window)});
    if (r.exitCode != 0)
        return std::nullopt;
    // Finds "name: number" in the tool's output. The sign is allowed because a window may lie
    // partly off the left or top edge. The match minds case, so "Width" does not take the "Border
    // width" line.
    auto field = [&](const char *name) -> std::optional<int> {
        const QRegularExpression re(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name)));
        const auto m = re.match(r.out);
        if (!m.hasMatch())
            return std::nullopt;
        return m.captured(1).toInt();
    };
    const auto x = field("Absolute upper-left X");
    const auto y = field("Absolute upper-left Y");
    const auto w = field("Width");
    const auto h = field("Height");
    if (!x || !y || !w || !h)
        return std::nullopt;
    return QRect(*x, *y, *w, *h);
}

std::optional<QMargins> XSession::frameExtents(std::uint32_t window) const
{
    const ToolResult r = run({QStringLiteral("xprop"), QStringLiteral("-id"), QString::number(window),
        QStringLiteral("_NET_FRAME_EXTENTS")});
    // "= 1, 1, 24, 5" becomes margins of left 1, top 24, right 1 and bottom 5: the second and
    // third numbers change places. A window without the property prints no such list and gives
    // none.
    const QRegularExpression re(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"));
    const auto m = re.match(r.out);
    if (r.exitCode != 0 || !m.hasMatch())
        return std::nullopt;
    // _NET_FRAME_EXTENTS is left, right, top, bottom.
    return QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
}

// A window without extents has no frame, so its client area is the answer. With margins of 1, 24,
// 1 and 5, a client of 300 by 200 at (101, 124) gives 302 by 229 at (100, 100).
std::optional<QRect> XSession::outerFrame(std::uint32_t window) const
{
    const auto client = clientGeometry(window);
    const auto extents = frameExtents(window).value_or(QMargins());
    if (!client)
        return std::nullopt;
    return client->marginsAdded(extents);
}

// Checks before it first sleeps, so a condition that already holds costs no time. The condition
// may be asked many times and must bear that. The limit is looked at only between checks, so one
// that runs a tool can carry the wait past it.
bool XSession::waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout.count());
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired()) {
            // On a busy machine this process may have been held up since the check above, so the
            // condition gets a last chance before the wait is called a failure.
            if (condition())
                return true;
            WaitReport::print(timeout);
            return false;
        }
        // The test's own Qt events go on being handled, so a condition may depend on them.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

// The last 2000 bytes of each log, for error texts. A log that does not exist yet, such as the
// clients' before the first one starts, is passed over.
QString XSession::logs() const
{
    QString text;
    for (const char *name : {"Xvfb.log", "wm.log", "clients.log"}) {
        QFile file(m_logDir.filePath(QLatin1String(name)));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        text += QStringLiteral("--- %1\n%2\n").arg(QLatin1String(name), QString::fromLocal8Bit(content.right(2000)));
    }
    return text;
}
