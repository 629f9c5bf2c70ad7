#include "App/SettingsPortal.h"

#include "Logging/Log.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
// A portal that does not answer at once must not hold up the start.
constexpr int portalTimeoutMs = 300;

} // namespace

namespace SettingsPortal {

std::optional<QDBusConnection> sessionBus()
{
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        && (runtimeDir.isEmpty() || !QFileInfo::exists(QString::fromLocal8Bit(runtimeDir) + QStringLiteral("/bus"))))
        return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    return bus;
}

void followChanges(QDBusConnection &bus, QObject *receiver, const char *slot)
{
    // The bus matches a signal to a slot by the slot's argument types, and refuses one whose types
    // it does not know yet; the variant type is known only once registered.
    qRegisterMetaType<QDBusVariant>();
    if (!bus.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), receiver, slot))
        Log::app().error(QStringLiteral("Cannot follow the desktop's settings: %1").arg(bus.lastError().message()));
}

std::optional<QVariant> read(QDBusConnection &bus, const QString &group, const QString &key)
{
    for (const QString &method : {QStringLiteral("ReadOne"), QStringLiteral("Read")}) {
        QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, method);
        call << group << key;
        const QDBusMessage reply = bus.call(call, QDBus::Block, portalTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            return reply.arguments().constFirst();
        // Older portals have only Read; a missing portal or setting fails both the same way.
        if (reply.errorName() != QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"))
            break;
    }
    return std::nullopt;
}

} // namespace SettingsPortal
