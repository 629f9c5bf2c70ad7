#pragma once

#include <QDBusVariant>
#include <QObject>

// Stand-ins for the desktop's settings portal, served from a thread of their own so that the
// program's blocking read gets its answer.
class PortalWithReadOne : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit PortalWithReadOne(uint value)
        : m_value(value)
    { }

public Q_SLOTS:
    QDBusVariant ReadOne(const QString &group, const QString &key)
    {
        if (group != QStringLiteral("org.freedesktop.appearance") || key != QStringLiteral("color-scheme"))
            return QDBusVariant(QVariant(QStringLiteral("unexpected")));
        return QDBusVariant(QVariant(m_value));
    }

private:
    uint m_value;
};

// Older portals have only Read, which wraps the value in a second variant.
class PortalWithReadOnly : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit PortalWithReadOnly(uint value)
        : m_value(value)
    { }

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (group != QStringLiteral("org.freedesktop.appearance") || key != QStringLiteral("color-scheme"))
            return QDBusVariant(QVariant(QStringLiteral("unexpected")));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(m_value))));
    }

private:
    uint m_value;
};
