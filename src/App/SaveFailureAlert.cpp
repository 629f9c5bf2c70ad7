/*
 * Turns the save failures of three stores into one message box, with a heading for the store and
 * the reason it gave. A guarded pointer to the box decides whether a further failure may open
 * another.
 */
#include "App/SaveFailureAlert.h"

#include "Localization/L10n.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Settings/DSMessage.h"
#include "Settings/UserDefaults.h"

SaveFailureAlert::SaveFailureAlert(LayoutStore &layouts, SessionStore &scenes, UserDefaults &settings, QObject *parent)
    : QObject(parent)
{
    connect(&layouts, &LayoutStore::saveFailed, this,
        [this](const QString &why) { show(L10n::text("Your layouts could not be saved"), why); });
    connect(&scenes, &SessionStore::saveFailed, this,
        [this](const QString &why) { show(L10n::text("Your scenes could not be saved"), why); });
    connect(&settings, &UserDefaults::saveFailed, this,
        [this](const QString &why) { show(L10n::text("Your settings could not be saved"), why); });
}

DSMessage *SaveFailureAlert::alert() const
{
    return m_alert;
}

void SaveFailureAlert::show(const QString &heading, const QString &why)
{
    // A failure from another store is dropped too: if layouts fail and then settings, only the
    // layouts heading is seen.
    if (m_alert)
        return;
    // Plain text, as every message: the reason may quote a file name.
    m_alert = new DSMessage(L10n::text("Couldn't Save"), heading,
        L10n::text("%1.\n\nPaneloom keeps your change while it runs and saves it again with your next change; if it "
                   "quits before a save succeeds, the change is lost.")
            .arg(why));
    // show() does not wait for an answer, so nobody here could delete the box; closing it does,
    // and the QPointer then reads null.
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert->show();
    m_alert->raise();
    m_alert->activateWindow();
}
