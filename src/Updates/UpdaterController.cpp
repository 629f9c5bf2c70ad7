/*
 * Answers a manual update check with a box made from translated texts and the compiled-in version,
 * and keeps no state between checks.
 */
#include "Updates/UpdaterController.h"

#include "Localization/L10n.h"

#include "Settings/DSMessage.h"

UpdaterController::UpdaterController(QObject *parent)
    : QObject(parent)
{ }

QString UpdaterController::checkTitle()
{
    return L10n::text("Check for Updates");
}

QString UpdaterController::checkText()
{
    return L10n::text("This is Paneloom %1. Paneloom does not update itself and never looks for updates: a newer "
                      "version is one you build from newer sources.")
        .arg(QStringLiteral(PANELOOM_VERSION));
}

void UpdaterController::checkForUpdates(QObject *sender)
{
    Q_UNUSED(sender);
    auto *box = new DSMessage(checkTitle(), checkTitle(), checkText());
    // No pointer to the box is kept, so it has to delete itself on closing.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}
