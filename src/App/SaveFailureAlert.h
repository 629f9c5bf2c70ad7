#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class DSMessage;
class LayoutStore;
class SessionStore;
class UserDefaults;

// Tells the user at once when a change of theirs did not reach the disk: a store whose save
// failed keeps the change in memory and writes it with its next save, but nothing of it
// survives a quit until then. One alert at a time; failures while it shows add none.
class SaveFailureAlert : public QObject
{
    Q_OBJECT
public:
    SaveFailureAlert(LayoutStore &layouts, SessionStore &scenes, UserDefaults &settings, QObject *parent = nullptr);

    // The alert on screen, if any.
    DSMessage *alert() const;

private:
    void show(const QString &heading, const QString &why);

    QPointer<DSMessage> m_alert;
};
