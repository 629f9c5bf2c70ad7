#include "support/AccessibilityBus.h"

#include "support/XSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <signal.h>

#include <chrono>
#include <functional>

namespace {

bool waitFor(const std::function<bool()> &condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

// dbus-send on the bus at `address`; its reply, empty on failure.
QString send(const QString &address, const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("dbus-send"),
        QStringList{QStringLiteral("--bus=") + address, QStringLiteral("--print-reply")} + arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Whether a name is owned on the bus at `address`; asking never starts its service.
bool hasOwner(const QString &address, const QString &name)
{
    return send(address,
        {QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:") + name})
        .contains(QStringLiteral("boolean true"));
}

// The first child of `pid`, from the kernel's list of its children.
pid_t firstChild(pid_t pid)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (!children.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> pids = children.readAll().trimmed().split(' ');
    return pids.isEmpty() || pids.first().isEmpty() ? -1 : pid_t(pids.first().toInt());
}

// A process that is gone or has ended (a zombie waiting for its parent).
bool ended(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

} // namespace

AccessibilityBus::AccessibilityBus() = default;

AccessibilityBus::~AccessibilityBus()
{
    stop();
}

QString AccessibilityBus::sessionAddress() const
{
    return QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("session-bus"));
}

QStringList AccessibilityBus::environment() const
{
    return {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + sessionAddress(),
        QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")};
}

bool AccessibilityBus::start(const XSession &x, QString *error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no folder for the buses");
        return false;
    }
    ChildProcess::Options options;
    // A home of its own: the launcher puts its socket there.
    for (const QString &entry : x.environment()) {
        const QString key = entry.section(QLatin1Char('='), 0, 0);
        if (key != QLatin1String("HOME") && !key.startsWith(QLatin1String("XDG_"))
            && key != QLatin1String("DBUS_SESSION_BUS_ADDRESS") && key != QLatin1String("AT_SPI_BUS_ADDRESS"))
            options.environment << entry;
    }
    options.environment << QStringLiteral("HOME=") + m_dir.path();
    options.logFile = m_dir.filePath(QStringLiteral("buses.log"));
    m_session = ChildProcess::start(
        {QStringLiteral("dbus-daemon"), QStringLiteral("--config-file=/usr/share/dbus-1/session.conf"),
            QStringLiteral("--nofork"), QStringLiteral("--nopidfile"), QStringLiteral("--address=") + sessionAddress()},
        options, error);
    // What the buses and their daemons wrote, for a start that failed.
    const auto busLog = [this] {
        QFile log(m_dir.filePath(QStringLiteral("buses.log")));
        return QString::fromUtf8(log.open(QIODevice::ReadOnly) ? log.readAll().right(3000) : QByteArray());
    };
    if (!m_session || !waitFor([&] { return QFileInfo::exists(m_dir.filePath(QStringLiteral("session-bus"))); })) {
        *error = QStringLiteral("the session bus did not start (%1): %2\n")
                     .arg(m_session ? m_session->state() : QStringLiteral("not started"), *error)
            + busLog();
        return false;
    }
    options.environment << QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + sessionAddress();
    m_launcher = ChildProcess::start(
        {QStringLiteral("/usr/libexec/at-spi-bus-launcher"), QStringLiteral("--launch-immediately")}, options, error);
    if (!m_launcher) {
        *error = QStringLiteral("the accessibility bus launcher did not start: ") + *error;
        return false;
    }
    const QRegularExpression address(QStringLiteral(R"re(string "([^"]+)")re"));
    const bool up = waitFor([&] {
        m_accessibilityDaemon = firstChild(m_launcher->pid());
        // Asked only once the launcher owns its name: a call to an unowned name would have the
        // session bus start a launcher of its own.
        if (m_accessibilityDaemon <= 0 || !hasOwner(sessionAddress(), QStringLiteral("org.a11y.Bus")))
            return false;
        const QRegularExpressionMatch match = address.match(send(sessionAddress(),
            {QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus.GetAddress")}));
        if (match.hasMatch())
            m_accessibilityAddress = match.captured(1).section(QLatin1Char(','), 0, 0);
        return m_accessibilityDaemon > 0 && !m_accessibilityAddress.isEmpty();
    });
    if (!up) {
        *error = QStringLiteral("the accessibility bus did not come up (launcher %1, daemon %2, address \"%3\"):\n")
                     .arg(m_launcher->state())
                     .arg(m_accessibilityDaemon)
                     .arg(m_accessibilityAddress)
            + busLog();
        return false;
    }
    // The registry is started here rather than by the bus, so that its pid is known. It finds
    // the accessibility bus through the session bus, as it would when the bus starts it.
    m_registry = ChildProcess::start({QStringLiteral("/usr/libexec/at-spi2-registryd")}, options, error);
    const bool registered = m_registry
        && waitFor([&] { return hasOwner(m_accessibilityAddress, QStringLiteral("org.a11y.atspi.Registry")); });
    if (!registered) {
        *error = QStringLiteral("the accessibility registry did not start (%1): %2\n")
                     .arg(m_registry ? m_registry->state() : QStringLiteral("not started"), *error)
            + busLog();
        return false;
    }
    return true;
}

void AccessibilityBus::stop()
{
    // The registry is a client of the accessibility bus; the launcher's bus goes before the
    // launcher, the session bus last.
    if (m_registry)
        m_registry->stop();
    m_registry.reset();
    if (m_accessibilityDaemon > 0) {
        ::kill(m_accessibilityDaemon, SIGTERM);
        if (!waitFor([&] { return ended(m_accessibilityDaemon); }))
            ::kill(m_accessibilityDaemon, SIGKILL);
        m_accessibilityDaemon = -1;
    }
    for (std::unique_ptr<ChildProcess> *process : {&m_launcher, &m_session}) {
        if (*process)
            (*process)->stop();
        process->reset();
    }
}
