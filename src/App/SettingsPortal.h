#pragma once

#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

// A few settings of the desktop's settings portal (org.freedesktop.portal.Settings), followed over
// the session bus: each is read once when following starts and reported again at every change.
// Without a session bus or a portal nothing is reported, and nothing waits for one.
class SettingsPortal : public QObject
{
    Q_OBJECT
public:
    struct Setting
    {
        QString group;
        QString key;
    };

    explicit SettingsPortal(QList<Setting> settings, QObject *parent = nullptr);

    // Reads each setting now, reporting those the portal answers, and from then on reports their
    // changes. Connect to `settingChanged` first.
    void follow();

    // A value the portal sent, however deeply its reply wraps it in D-Bus variants; invalid when it
    // cannot be unwrapped.
    static QVariant unwrap(const QVariant &value);

Q_SIGNALS:
    // One of the settings asked for has `value` (unwrapped).
    void settingChanged(const QString &group, const QString &key, const QVariant &value);

private Q_SLOTS:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    bool isFollowed(const QString &group, const QString &key) const;

    QList<Setting> m_settings;
};
