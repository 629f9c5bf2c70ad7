#include "App/ModalCommandDialogs.h"

#include "Localization/L10n.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

std::optional<QString> ModalCommandDialogs::askForName(const NamePrompt &prompt)
{
    QDialog dialog;
    dialog.setWindowTitle(prompt.message);
    auto *layout = new QVBoxLayout(&dialog);
    QLabel *message = plainLabel(prompt.message, &dialog);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);
    layout->addWidget(plainLabel(prompt.informative, &dialog));
    auto *field = new QLineEdit(prompt.text, &dialog);
    field->setPlaceholderText(prompt.placeholder);
    field->setMinimumWidth(260);
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *confirm = buttons->addButton(prompt.confirm, QDialogButtonBox::AcceptRole);
    buttons->addButton(L10n::text("Cancel"), QDialogButtonBox::RejectRole);
    confirm->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    field->selectAll();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return field->text();
}

void ModalCommandDialogs::warn(const QString &message, const QString &informative)
{
    QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(informative);
    box.exec();
}
