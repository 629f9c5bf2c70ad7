/*
 * Runs each question to its end inside exec(), so the command that asked gets the answer as a
 * plain return value.
 */
#include "App/ModalCommandDialogs.h"

#include "Localization/L10n.h"
#include "Settings/DSMessage.h"
#include "Settings/DSNameSheet.h"

#include <QLineEdit>

std::optional<QString> ModalCommandDialogs::askForName(const NamePrompt &prompt)
{
    DSNameSheet sheet(nullptr, {prompt.message, prompt.informative, prompt.placeholder, prompt.confirm}, prompt.text,
        DSNameSheet::Blank::Allowed);
    sheet.activateWindow();
    // Closing the sheet without accepting gives none, while an accepted blank comes back as an
    // empty string.
    if (sheet.exec() != QDialog::Accepted)
        return std::nullopt;
    return sheet.field()->text();
}

void ModalCommandDialogs::warn(const QString &message, const QString &informative)
{
    DSMessage box(message, message, informative);
    box.exec();
}
