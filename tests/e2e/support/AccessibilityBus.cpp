#include "support/AccessibilityBus.h"

#include "support/XSession.h"

#include <QFileInfo>
#include <QThread>

#include <chrono>

namespace {

bool waitForSocket(const QString &path)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (QFileInfo(path).exists())
            return true;
        QThread::msleep(50);
    }
    return false;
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

QString AccessibilityBus::accessibilityAddress() const
{
    return QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("a11y-bus"));
}

QStringList AccessibilityBus::environment() const
{
    return {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + sessionAddress(),
        QStringLiteral("AT_SPI_BUS_ADDRESS=") + accessibilityAddress(),
        QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")};
}

bool AccessibilityBus::start(const XSession &x, QString *error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no folder for the buses");
        return false;
    }
    ChildProcess::Options options;
    options.environment = x.environment();
    options.logFile = m_dir.filePath(QStringLiteral("buses.log"));
    m_session = ChildProcess::start(
        {QStringLiteral("dbus-daemon"), QStringLiteral("--config-file=/usr/share/dbus-1/session.conf"),
            QStringLiteral("--nofork"), QStringLiteral("--nopidfile"), QStringLiteral("--address=") + sessionAddress()},
        options, error);
    if (!m_session || !waitForSocket(m_dir.filePath(QStringLiteral("session-bus")))) {
        *error = QStringLiteral("the session bus did not start: ") + *error;
        return false;
    }
    m_accessibility = ChildProcess::start(
        {QStringLiteral("dbus-daemon"), QStringLiteral("--config-file=/usr/share/defaults/at-spi2/accessibility.conf"),
            QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
            QStringLiteral("--address=") + accessibilityAddress()},
        options, error);
    if (!m_accessibility || !waitForSocket(m_dir.filePath(QStringLiteral("a11y-bus")))) {
        *error = QStringLiteral("the accessibility bus did not start: ") + *error;
        return false;
    }
    options.environment += environment();
    m_registry = ChildProcess::start({QStringLiteral("/usr/libexec/at-spi2-registryd")}, options, error);
    if (!m_registry) {
        *error = QStringLiteral("the accessibility registry did not start: ") + *error;
        return false;
    }
    const XSession::ToolResult set
        = x.run({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("AT_SPI_BUS"),
            QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("AT_SPI_BUS"), accessibilityAddress()});
    if (set.exitCode != 0) {
        *error = QStringLiteral("could not name the accessibility bus on the root window: ") + set.err;
        return false;
    }
    return true;
}

void AccessibilityBus::stop()
{
    // The registry is a client of the accessibility bus; both buses go last.
    for (std::unique_ptr<ChildProcess> *process : {&m_registry, &m_accessibility, &m_session}) {
        if (*process)
            (*process)->stop();
        process->reset();
    }
}
