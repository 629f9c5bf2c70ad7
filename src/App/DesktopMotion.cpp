#include "App/DesktopMotion.h"

#include "App/Appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString reducedMotionKey = QStringLiteral("reduced-motion");
const QString gnomeInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString enableAnimationsKey = QStringLiteral("enable-animations");
// A portal that does not answer at once must not hold up the start.
constexpr int portalTimeoutMs = 300;

} // namespace

DesktopMotion::DesktopMotion(bool readDesktop, QObject *parent)
    : QObject(parent)
{
    if (!readDesktop)
        return;
    // Without a known session bus the D-Bus library would start one of its own (autolaunch).
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        && (runtimeDir.isEmpty() || !QFileInfo::exists(QString::fromLocal8Bit(runtimeDir) + QStringLiteral("/bus"))))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
        SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read(appearanceGroup, reducedMotionKey);
    read(gnomeInterfaceGroup, enableAnimationsKey);
}

std::optional<DesktopMotion::Reading> DesktopMotion::fromPortal(
    const QString &group, const QString &key, const QVariant &value)
{
    const QVariant v = Appearance::portalValue(value);
    if (group == appearanceGroup && key == reducedMotionKey) {
        if (v.userType() != QMetaType::UInt && v.userType() != QMetaType::Int)
            return std::nullopt;
        return Reading{true, v.toUInt() == 1};
    }
    if (group == gnomeInterfaceGroup && key == enableAnimationsKey) {
        if (v.userType() != QMetaType::Bool)
            return std::nullopt;
        return Reading{false, !v.toBool()};
    }
    return std::nullopt;
}

void DesktopMotion::read(const QString &group, const QString &key)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (const QString &method : {QStringLiteral("ReadOne"), QStringLiteral("Read")}) {
        QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, method);
        call << group << key;
        const QDBusMessage reply = bus.call(call, QDBus::Block, portalTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            if (const auto reading = fromPortal(group, key, reply.arguments().constFirst()))
                take(*reading);
            return;
        }
        // Older portals have only Read; a missing portal or setting fails both the same way.
        if (reply.errorName() != QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"))
            return;
    }
}

void DesktopMotion::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (const auto reading = fromPortal(group, key, value.variant()))
        take(*reading);
}

void DesktopMotion::take(const Reading &reading)
{
    const bool before = isReduced();
    (reading.portal ? m_portalReduced : m_animationsOff) = reading.reduced;
    if (isReduced() != before)
        Q_EMIT changed();
}
