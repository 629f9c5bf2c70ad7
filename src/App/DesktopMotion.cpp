#include "App/DesktopMotion.h"

#include "App/Appearance.h"
#include "App/SettingsPortal.h"

#include <QDBusVariant>

namespace {

const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString reducedMotionKey = QStringLiteral("reduced-motion");
const QString gnomeInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString enableAnimationsKey = QStringLiteral("enable-animations");

} // namespace

DesktopMotion::DesktopMotion(bool readDesktop, QObject *parent)
    : QObject(parent)
{
    if (!readDesktop)
        return;
    std::optional<QDBusConnection> bus = SettingsPortal::sessionBus();
    if (!bus)
        return;
    SettingsPortal::followChanges(*bus, this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read(*bus, appearanceGroup, reducedMotionKey);
    read(*bus, gnomeInterfaceGroup, enableAnimationsKey);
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

void DesktopMotion::read(QDBusConnection &bus, const QString &group, const QString &key)
{
    if (const auto value = SettingsPortal::read(bus, group, key)) {
        if (const auto reading = fromPortal(group, key, *value))
            take(*reading);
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
