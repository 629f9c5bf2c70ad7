/*
 * Boils two desktop settings down to one answer on whether motion is reduced. The portal object
 * reports a setting by signal, fromPortal turns the raw value into a Reading or drops it, and take
 * files it under the flag of its source. The flags stay apart so that one setting going back to
 * normal does not cancel the other.
 */
#include "App/DesktopMotion.h"

#include "App/SettingsPortal.h"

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
    auto *portal
        = new SettingsPortal({{appearanceGroup, reducedMotionKey}, {gnomeInterfaceGroup, enableAnimationsKey}}, this);
    connect(portal, &SettingsPortal::settingChanged, this,
        [this](const QString &group, const QString &key, const QVariant &value) {
            if (const auto reading = fromPortal(group, key, value))
                take(*reading);
        });
    // Comes after the connect, so a report made during this call is not lost.
    portal->follow();
}

std::optional<DesktopMotion::Reading> DesktopMotion::fromPortal(
    const QString &group, const QString &key, const QVariant &value)
{
    const QVariant v = SettingsPortal::unwrap(value);
    if (group == appearanceGroup && key == reducedMotionKey) {
        if (v.userType() != QMetaType::UInt && v.userType() != QMetaType::Int)
            return std::nullopt;
        // Only 1 counts as a wish for less motion; 0 and other numbers read as none.
        return Reading{true, v.toUInt() == 1};
    }
    if (group == gnomeInterfaceGroup && key == enableAnimationsKey) {
        if (v.userType() != QMetaType::Bool)
            return std::nullopt;
        return Reading{false, !v.toBool()};
    }
    return std::nullopt;
}

void DesktopMotion::take(const Reading &reading)
{
    const bool before = isReduced();
    (reading.portal ? m_portalReduced : m_animationsOff) = reading.reduced;
    // With both flags set, clearing one leaves the outcome true and nothing is emitted.
    if (isReduced() != before)
        Q_EMIT changed();
}
