/*
 * Maps X11 properties to the parts of a window's values through one table, m_rows, whose rows name
 * a part, the properties it needs and a function that reads their replies. partsFor() turns wanted
 * fields into parts, request() sends the questions without waiting, take() collects the answers in
 * the same order, and fill() copies the values into a WindowInfo. partsChangedBy() reads the table
 * the other way, from a changed property to the parts it spoils.
 */
#include "Platform/X11/X11WindowProperties.h"

#include "Logging/Log.h"
#include "Platform/X11/X11Frames.h"
#include "Platform/X11/X11SizeHints.h"
#include "Platform/X11/X11WindowTypes.h"

#include <QList>

namespace {

using Property = X11Connection::Property;

QString text(const Property &p, xcb_atom_t utf8)
{
    QByteArray bytes = p.data;
    // Lists (WM_CLASS) and C strings end in NUL.
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    // Any type other than UTF-8 is read as Latin-1, where each byte is one character.
    return p.type == utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

std::vector<std::uint32_t> values32(const std::optional<Property> &p)
{
    return p ? p->values32() : std::vector<std::uint32_t>{};
}

QString textOf(const std::optional<Property> &p, xcb_atom_t utf8)
{
    return p && p->exists() ? text(*p, utf8) : QString();
}

} // namespace

X11WindowProperties::X11WindowProperties(const xcb_ewmh_connection_t &e, const X11Connection::Atoms &a)
    : m_ewmh(e)
{
    // The order of a row's properties fixes the index its function uses: r[0] answers the first,
    // r[1] the second. A function must write all the values of its part, since `v` may still hold
    // older ones.
    m_rows = {
        {Extents, {{e._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4}},
            [](Values &v, const Replies &r, const Context &c) {
                bool implausible = false;
                const std::vector<std::uint32_t> values = values32(r[0]);
                const QMarginsF extents = X11Frames::extentsFromProperty(values, c.screen, &implausible);
                if (implausible)
                    c.implausible.append(QStringLiteral("frame extents %1").arg(listed(values)));
                // Left absent when unset, too short or implausible, so that decoration() works the
                // extents out from the geometry instead.
                v.extents = values.size() >= 4 && !implausible ? std::optional(extents) : std::nullopt;
            }},
        {Hints, {{XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18}},
            [](Values &v, const Replies &r, const Context &c) {
                bool implausible = false;
                const std::vector<std::uint32_t> values = values32(r[0]);
                v.hints = X11SizeHints::parse(values, c.screen, &implausible);
                if (implausible)
                    c.implausible.append(QStringLiteral("size hints %1").arg(listed(values)));
            }},
        {Title, {{e._NET_WM_NAME, e.UTF8_STRING}, {XCB_ATOM_WM_NAME}},
            [](Values &v, const Replies &r, const Context &c) {
                v.title.reset();
                // Replies come in order of preference, _NET_WM_NAME before the older WM_NAME, and
                // the first that exists wins.
                for (const auto &name : r) {
                    if (name && name->exists()) {
                        v.title = text(*name, c.table.m_ewmh.UTF8_STRING);
                        break;
                    }
                }
            }},
        {State, {{e._NET_WM_STATE, XCB_ATOM_ATOM, 64}, {a.WM_STATE, a.WM_STATE, 2}},
            [](Values &v, const Replies &r, const Context &c) {
                const xcb_ewmh_connection_t &e = c.table.m_ewmh;
                // Cleared first, because the property lists only the states that are on.
                v.hidden = v.fullscreen = v.maximizedVert = v.maximizedHorz = false;
                v.above = v.below = v.skipTaskbar = false;
                const std::pair<xcb_atom_t, bool Values::*> flags[] = {
                    {e._NET_WM_STATE_HIDDEN, &Values::hidden},
                    {e._NET_WM_STATE_FULLSCREEN, &Values::fullscreen},
                    {e._NET_WM_STATE_MAXIMIZED_VERT, &Values::maximizedVert},
                    {e._NET_WM_STATE_MAXIMIZED_HORZ, &Values::maximizedHorz},
                    {e._NET_WM_STATE_ABOVE, &Values::above},
                    {e._NET_WM_STATE_BELOW, &Values::below},
                    {e._NET_WM_STATE_SKIP_TASKBAR, &Values::skipTaskbar},
                };
                for (std::uint32_t atom : values32(r[0])) {
                    for (const auto &[flag, member] : flags) {
                        if (atom == flag)
                            v.*member = true;
                    }
                }
                // Only noted here; whether Iconic means minimised is decided in fill(), which
                // knows the current desktop.
                v.iconic = r[1] && r[1]->first32() == 3u; // IconicState
            }},
        {Type, {{e._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 64}, {XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1}},
            [](Values &v, const Replies &r, const Context &c) {
                v.type = X11WindowTypes::fromAtoms(values32(r[0]), c.table.m_ewmh);
                // A property that names window 0 counts as not transient, like a missing one.
                v.transient = r[1] && r[1]->first32().value_or(0) != 0;
            }},
        {Identity,
            {{e._NET_WM_PID, XCB_ATOM_CARDINAL, 1}, {a.WM_CLIENT_MACHINE}, {XCB_ATOM_WM_CLASS, XCB_ATOM_STRING},
                {a.GTK_APPLICATION_ID}, {a.KDE_NET_WM_DESKTOP_FILE}},
            [](Values &v, const Replies &r, const Context &c) {
                const xcb_atom_t utf8 = c.table.m_ewmh.UTF8_STRING;
                v.clientMachine = textOf(r[1], utf8);
                // A pid means something only on the host it came from.
                const bool local
                    = !v.clientMachine.isEmpty() && v.clientMachine.compare(c.hostName, Qt::CaseInsensitive) == 0;
                // Stays 0 for a client of another host or one that names no host, even if it
                // published a pid.
                v.pid = 0;
                if (local && r[0] && r[0]->first32())
                    v.pid = std::int32_t(*r[0]->first32());
                else if (local && c.serverPid) // a client that does not publish its pid
                    v.pid = *c.serverPid;
                v.wmClassInstance.clear();
                v.wmClassClass.clear();
                if (r[2] && r[2]->exists()) {
                    // WM_CLASS holds two strings, each ended by NUL: xterm, NUL, XTerm, NUL splits
                    // into xterm, XTerm and an empty rest. value() gives an empty string where the
                    // class is missing.
                    const QList<QByteArray> names = r[2]->data.split('\0');
                    v.wmClassInstance = QString::fromLatin1(names.value(0));
                    v.wmClassClass = QString::fromLatin1(names.value(1));
                }
                v.gtkApplicationId = textOf(r[3], utf8);
                v.kdeDesktopFile = textOf(r[4], utf8);
            }},
        {Desktop, {{e._NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 1}},
            [](Values &v, const Replies &r, const Context &) { v.desktop = r[0] ? r[0]->first32() : std::nullopt; }},
    };
}

QString X11WindowProperties::listed(const std::vector<std::uint32_t> &values)
{
    QStringList numbers;
    for (std::uint32_t value : values)
        numbers.append(QString::number(value));
    return QLatin1Char('(') + numbers.join(QStringLiteral(", ")) + QLatin1Char(')');
}

unsigned X11WindowProperties::partsFor(WindowInfo::Fields fields)
{
    unsigned parts = 0;
    // Place and Shown have no row in m_rows, so request() sends nothing for them; whoever reads
    // the geometry must supply them.
    if (fields & WindowInfo::Frame)
        parts |= Extents | Hints | Place | Shown;
    if (fields & WindowInfo::Title)
        parts |= Title;
    if (fields & WindowInfo::State)
        parts |= State | Desktop | Shown; // Iconic minimises only on the current desktop
    if (fields & WindowInfo::Type)
        parts |= Type;
    if (fields & WindowInfo::Identity)
        parts |= Identity;
    if (fields & WindowInfo::Desktop)
        parts |= Desktop;
    return parts;
}

unsigned X11WindowProperties::partsChangedBy(xcb_atom_t atom) const
{
    unsigned parts = 0;
    for (const Row &row : m_rows) {
        for (const Property &property : row.properties) {
            // An atom can serve several rows, so the parts add up. The none atom is kept out
            // because a row whose own atom is none would match it.
            if (property.atom == atom && atom != XCB_ATOM_NONE)
                parts |= row.part;
        }
    }
    return parts;
}

// Cookies are stored row by row in table order, the properties of a row together. take() relies on
// this, so both loops must skip and step alike.
X11WindowProperties::Pending X11WindowProperties::request(
    X11Connection &x, const X11ClientPids &pids, xcb_window_t window, unsigned parts) const
{
    Pending pending;
    pending.window = window;
    pending.parts = parts;
    for (const Row &row : m_rows) {
        if (!(parts & row.part))
            continue;
        for (const Property &p : row.properties)
            pending.cookies.push_back(x.requestProperty(window, p.atom, p.type, p.length));
    }
    if (parts & Identity)
        pending.clientPid = pids.request(window);
    return pending;
}

void X11WindowProperties::take(
    X11Connection &x, const X11ClientPids &pids, const Pending &pending, Values &values) const
{
    QStringList implausible;
    // The pid question is sent only with Identity, so only then is there an answer to take.
    const Context context{*this, x.hostName(), pending.parts & Identity ? pids.pid(pending.clientPid) : std::nullopt,
        QSizeF(x.rootSize()), implausible};
    // Runs on across the rows without a reset: with Title and Desktop asked, cookies 0 and 1 go to
    // Title and 2 to Desktop, the rows between being skipped.
    size_t next = 0;
    for (const Row &row : m_rows) {
        if (!(pending.parts & row.part))
            continue;
        Replies replies;
        replies.reserve(row.properties.size());
        for (size_t i = 0; i < row.properties.size(); ++i)
            replies.push_back(x.property(pending.cookies[next++]));
        row.read(values, replies, context);
    }
    // A window already in the set is not logged again, or a client that keeps rewriting a bad
    // value would fill the log.
    if (!implausible.isEmpty() && !m_loggedImplausible.contains(pending.window)) {
        m_loggedImplausible.insert(pending.window);
        Log::x11().error(QStringLiteral("Window 0x%1 has %2, which no window on the %3 x %4 screen can have; read as none")
                            .arg(pending.window, 0, 16)
                            .arg(implausible.join(QStringLiteral(" and ")))
                            .arg(x.rootSize().width())
                            .arg(x.rootSize().height()));
    }
}

QMarginsF X11WindowProperties::decoration(const Values &v)
{
    // Reported extents win even if all are 0, as for a window without decoration.
    if (v.extents)
        return *v.extents;
    return X11Frames::extentsWithin(v.frameWindow, v.origin, v.size, v.border);
}

// Fields not asked for keep what `info` already had. `v` must hold the parts that partsFor() names
// for `fields`.
void X11WindowProperties::fill(
    WindowInfo &info, const Values &v, WindowInfo::Fields fields, std::optional<std::uint32_t> currentDesktop)
{
    if (fields & (WindowInfo::Frame | WindowInfo::State))
        info.viewable = v.viewable;
    if (fields & WindowInfo::Frame) {
        // Comes before the outer frame, which is built from it.
        info.frameExtents = decoration(v);
        info.sizeHints = v.hints;
        info.frame = X11Frames::outerFrame(QPointF(v.origin), QSizeF(v.size), v.border, info.frameExtents);
    }
    if (fields & WindowInfo::Title)
        info.title = v.title;
    if (fields & WindowInfo::State) {
        info.minimized = v.hidden;
        info.fullscreen = v.fullscreen;
        info.maximizedVert = v.maximizedVert;
        info.maximizedHorz = v.maximizedHorz;
        info.above = v.above;
        info.below = v.below;
        info.skipTaskbar = v.skipTaskbar;
        // ICCCM window managers (openbox among them) also put the windows of other desktops in
        // the Iconic state; only an Iconic window on the current desktop is really minimised.
        const bool onCurrentDesktop
            = !v.desktop || !currentDesktop || *v.desktop == WindowInfo::allDesktops || *v.desktop == *currentDesktop;
        // Adds to what hidden said and never takes it back. With 0 as the current desktop, an
        // Iconic window on desktop 2 stays as hidden left it, while one on desktop 0 becomes
        // minimised. An unknown desktop counts as the current one.
        if (v.iconic && onCurrentDesktop)
            info.minimized = true;
    }
    if (fields & WindowInfo::Type) {
        info.type = v.type;
        info.transient = v.transient;
    }
    if (fields & WindowInfo::Identity) {
        info.pid = v.pid;
        info.clientMachine = v.clientMachine;
        info.wmClassInstance = v.wmClassInstance;
        info.wmClassClass = v.wmClassClass;
        info.gtkApplicationId = v.gtkApplicationId;
        info.kdeDesktopFile = v.kdeDesktopFile;
    }
    if (fields & WindowInfo::Desktop)
        info.desktop = v.desktop;
}
