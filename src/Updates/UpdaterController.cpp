#include "Updates/UpdaterController.h"

#include "Localization/L10n.h"

#include <QMessageBox>

UpdaterController::UpdaterController(QObject *parent)
    : QObject(parent)
{ }

QString UpdaterController::checkTitle()
{
    return L10n::text("Check for Updates");
}

QString UpdaterController::checkText()
{
    return L10n::text("Paneloom %1 is updated by your distribution's package manager, or by the channel you "
                      "installed it from. Paneloom itself never downloads updates.")
        .arg(QStringLiteral(PANELOOM_VERSION));
}

void UpdaterController::checkForUpdates(QObject *sender)
{
    Q_UNUSED(sender);
    auto *box = new QMessageBox(QMessageBox::Information, checkTitle(), checkText(), QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}
