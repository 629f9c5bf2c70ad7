#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariant>

#include <optional>

class QObject;

// The desktop's settings portal (org.freedesktop.portal.Settings): where the colour scheme and the
// desktop's wish for less motion are read and followed.
namespace SettingsPortal {

// The session bus, when one is known. Without one the D-Bus library would start a bus of its own
// (autolaunch), a process nobody stops: then the desktop's settings are simply unknown.
std::optional<QDBusConnection> sessionBus();

// Has `slot` of `receiver`, (const QString &group, const QString &key, const QDBusVariant &value),
// called at every change of a setting.
void followChanges(QDBusConnection &bus, QObject *receiver, const char *slot);

// One setting as the portal answers it (possibly still wrapped in variants); none when the portal
// does not answer at once, or has no such setting.
std::optional<QVariant> read(QDBusConnection &bus, const QString &group, const QString &key);

} // namespace SettingsPortal
