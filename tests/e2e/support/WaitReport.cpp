/*
 * Builds the report from two registers that outlive any one call: the list of watched sessions
 * kept here, and the processes ChildProcess knows of. For each session with a display it opens a
 * fresh X connection, asks the server about its windows and closes the connection again, so
 * nothing is shared with the connection the session itself waits on. The processes follow, and
 * while they are listed their log paths are gathered, so that the log tails come last. Missing
 * replies and files that cannot be opened shorten the text instead of stopping it, as the report
 * is wanted when something has already gone wrong.
 */
#include "support/WaitReport.h"

#include "support/ChildProcess.h"
#include "support/XSession.h"

#include <QFile>
#include <QSet>
#include <QStringList>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

namespace WaitReport {

namespace {

// Enough to find a missing window among a test's few; benchmarks start hundreds.
constexpr int mostWindows = 40;
// In bytes, so a tail may begin in the middle of a line.
constexpr qint64 logTail = 1500;

// The static is made at the first call, so a session built before main() would still find the list
// ready. The pointers are not owned.
std::vector<const XSession *> &sessions()
{
    static std::vector<const XSession *> live;
    return live;
}

// Holds one connection for the length of one description. The connection is made and given back by
// the same object, hence no copies.
class Reader
{
public:
    explicit Reader(const QString &display)
        : m_c(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        // xcb_connect() returns an object even when it fails, and that too must be given to
        // xcb_disconnect(), which the destructor does. The root stays 0 here, and isConnected()
        // goes by that.
        if (xcb_connection_has_error(m_c))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_clientList = atom("_NET_CLIENT_LIST");
        m_netName = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
    }
    ~Reader() { xcb_disconnect(m_c); }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    bool isConnected() const { return m_root != 0; }
    xcb_window_t root() const { return m_root; }

    std::vector<xcb_window_t> clientList() const
    {
        const QByteArray data = property(m_root, m_clientList, XCB_ATOM_WINDOW);
        std::vector<xcb_window_t> ids(size_t(data.size()) / 4);
        if (!ids.empty())
            std::memcpy(ids.data(), data.constData(), ids.size() * 4);
        return ids;
    }

    // "0x600001 "title" (instance, Class) viewable", or empty for a window without name or class.
    QString describe(xcb_window_t window) const
    {
        // The name in UTF-8 that newer toolkits set comes first; a program that sets only the
        // older WM_NAME is found by the second request.
        QByteArray name = property(window, m_netName, m_utf8);
        if (name.isEmpty())
            name = property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        // WM_CLASS holds the instance and the class, each ended by a null byte: xlogo's splits
        // into "xlogo" and "XLogo". value() gives an empty text for a part that is not there, so a
        // window with half a class, or none, needs no check.
        const QList<QByteArray> classes = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
        if (name.isEmpty() && classes.value(0).isEmpty())
            return {};
        return QStringLiteral("0x%1 \"%2\" (%3, %4) %5")
            .arg(QString::number(window, 16), QString::fromUtf8(name), QString::fromLatin1(classes.value(0)),
                QString::fromLatin1(classes.value(1)), mapState(window));
    }

    std::vector<xcb_window_t> children(xcb_window_t window) const
    {
        std::vector<xcb_window_t> result;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, window), nullptr);
        // No reply means the window went away since its id was read; it then counts as having no
        // children. The ids lie inside the reply, so they are copied before it is freed.
        if (tree) {
            const xcb_window_t *ids = xcb_query_tree_children(tree);
            result.assign(ids, ids + xcb_query_tree_children_length(tree));
        }
        std::free(tree);
        return result;
    }

private:
    xcb_atom_t atom(const char *name) const
    {
        // The 0 has the server create an atom it does not know yet, so None comes back only when
        // the request itself fails.
        xcb_intern_atom_reply_t *r
            = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }

    // The length asked for is in units of four bytes, so at most 16 KiB are read. When the
    // property is missing or has another type than the one asked for, the server sends no value
    // and the result is empty.
    QByteArray property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const
    {
        xcb_get_property_reply_t *r
            = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, property, type, 0, 4096), nullptr);
        QByteArray value;
        if (r)
            value = QByteArray(static_cast<const char *>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        std::free(r);
        while (value.endsWith('\0'))
            value.chop(1);
        return value;
    }

    QString mapState(xcb_window_t window) const
    {
        // The server answers with an error for a window that no longer exists, which leaves the
        // reply null and the state "gone". "unviewable" is a window that is mapped itself but has
        // an unmapped ancestor.
        xcb_get_window_attributes_reply_t *r
            = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        QString state = QStringLiteral("gone");
        if (r)
            state = r->map_state == XCB_MAP_STATE_VIEWABLE ? QStringLiteral("viewable")
                : r->map_state == XCB_MAP_STATE_UNMAPPED   ? QStringLiteral("unmapped")
                                                           : QStringLiteral("unviewable");
        std::free(r);
        return state;
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root = 0;
    xcb_atom_t m_clientList = 0, m_netName = 0, m_utf8 = 0;
};

QString describeSession(const XSession &session)
{
    QString text
        = QStringLiteral("X session %1 (%2):\n").arg(session.display(), XSession::name(session.windowManager()));
    const Reader x(session.display());
    if (!x.isConnected())
        return text + QStringLiteral("  no connection to it\n");
    const std::vector<xcb_window_t> clients = x.clientList();
    text += QStringLiteral("  the window manager lists %1 window(s):\n").arg(clients.size());
    QSet<xcb_window_t> listed;
    int shown = 0;
    // Each client goes into `listed` even past the limit of printed lines; otherwise the walk
    // below would show the left-out ones as windows the manager does not list.
    for (xcb_window_t client : clients) {
        listed.insert(client);
        if (shown++ < mostWindows)
            text += QStringLiteral("    %1\n").arg(x.describe(client));
    }
    // Named windows it does not list, down to where window managers put their clients: one that
    // is not managed (yet), one inside a frame, an override-redirect panel.
    text += QStringLiteral("  other named windows (parent):\n");
    // Pairs of a window and its parent, one level of the tree at a time. With root, frame,
    // container and client, the frame is seen at depth 0, the container at 1 and the client at 2,
    // where the walk stops.
    std::vector<std::pair<xcb_window_t, xcb_window_t>> level;
    for (xcb_window_t child : x.children(x.root()))
        level.emplace_back(child, x.root());
    shown = 0;
    for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
        std::vector<std::pair<xcb_window_t, xcb_window_t>> next;
        for (const auto &[window, parent] : level) {
            if (!listed.contains(window)) {
                const QString line = x.describe(window);
                // The count goes up only for windows that have something to show, so the many
                // nameless helper windows do not use up the limit.
                if (!line.isEmpty() && shown++ < mostWindows)
                    text += QStringLiteral("    %1 (0x%2)\n").arg(line, QString::number(parent, 16));
            }
            // The children of listed windows are walked too; only their own line is left out. The
            // last level asks for no children, as nobody would read them.
            if (depth < 2) {
                for (xcb_window_t child : x.children(window))
                    next.emplace_back(child, window);
            }
        }
        level = std::move(next);
    }
    return text;
}

} // namespace

void watch(const XSession *session)
{
    // Only the pointer is kept, so a session must be unwatched before it is gone; XSession does
    // both from its constructor and destructor.
    sessions().push_back(session);
}

void unwatch(const XSession *session)
{
    std::erase(sessions(), session);
}

QString describe()
{
    QString text;
    for (const XSession *session : sessions()) {
        // A session that was not started, or has been stopped, has an empty display and nothing to
        // ask.
        if (!session->display().isEmpty())
            text += describeSession(*session);
    }
    text += QStringLiteral("Processes the test started:\n");
    QStringList logs;
    for (ChildProcess *process : ChildProcess::all()) {
        text
            += QStringLiteral("  %1 (pid %2): %3\n")
                   .arg(process->arguments().join(QLatin1Char(' ')), QString::number(process->pid()), process->state());
        // Processes may share a log, as all clients of an XSession do; its tail is printed once,
        // in the place of the first process that names it.
        if (!process->logFile().isEmpty() && !logs.contains(process->logFile()))
            logs << process->logFile();
    }
    for (const QString &path : std::as_const(logs)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (file.size() > logTail)
            file.seek(file.size() - logTail);
        text += QStringLiteral("--- the end of %1:\n%2\n").arg(path, QString::fromLocal8Bit(file.readAll()));
    }
    return text;
}

void print(std::chrono::milliseconds waited)
{
    std::cerr << "==== A wait gave up after " << waited.count() << " ms. What there was:\n"
              << describe().toStdString() << "==== (end of what there was)" << std::endl;
}

} // namespace WaitReport
