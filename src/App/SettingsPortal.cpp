#include "App/SettingsPortal.h"

#include "Logging/Log.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
// A portal that does not answer at once must not hold up the start.
constexpr int portalTimeoutMs = 300;

// The session bus, when one is known. Without one the D-Bus library would start a bus of its own
// (autolaunch), a process nobody stops: then the desktop's settings are simply unknown.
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

// One setting as the portal answers it (possibly still wrapped in variants); none when the portal
// does not answer at once, or has no such setting.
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

} // namespace

SettingsPortal::SettingsPortal(QList<Setting> settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{ }

void SettingsPortal::follow()
{
    std::optional<QDBusConnection> bus = sessionBus();
    if (!bus)
        return;
    // The bus matches a signal to a slot by the slot's argument types, and refuses one whose types
    // it does not know yet; the variant type is known only once registered.
    qRegisterMetaType<QDBusVariant>();
    if (!bus->connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
            SLOT(onSettingChanged(QString, QString, QDBusVariant))))
        Log::app().error(QStringLiteral("Cannot follow the desktop's settings: %1").arg(bus->lastError().message()));
    for (const Setting &setting : std::as_const(m_settings)) {
        if (const std::optional<QVariant> value = read(*bus, setting.group, setting.key))
            Q_EMIT settingChanged(setting.group, setting.key, unwrap(*value));
        else
            Log::app().debug(QStringLiteral("Desktop setting %1 %2 not readable").arg(setting.group, setting.key));
    }
}

QVariant SettingsPortal::unwrap(const QVariant &value)
{
    QVariant v = value;
    // The portal's Read answers a variant inside a variant; ReadOne and the change signal one.
    for (int depth = 0; depth < 4 && v.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        v = qvariant_cast<QDBusVariant>(v).variant();
    if (v.userType() == qMetaTypeId<QDBusArgument>()) {
        // A variant that arrived undemarshalled.
        const QDBusArgument argument = qvariant_cast<QDBusArgument>(v);
        if (argument.currentType() != QDBusArgument::VariantType)
            return {};
        QDBusVariant inner;
        argument >> inner;
        return unwrap(inner.variant());
    }
    return v;
}

bool SettingsPortal::isFollowed(const QString &group, const QString &key) const
{
    return std::any_of(m_settings.cbegin(), m_settings.cend(),
        [&](const Setting &setting) { return setting.group == group && setting.key == key; });
}

void SettingsPortal::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (isFollowed(group, key))
        Q_EMIT settingChanged(group, key, unwrap(value.variant()));
}
