/*
 * Asks for a name in a modal dialog and hands it back trimmed. The rule on blank names is kept in
 * two places, both through name(): the field's text signal switches the confirming button, and
 * accept() checks again for calls that do not come from that button. Showing the sheet again
 * resets the field, so the name has to be read before that.
 */
#include "Settings/DSNameSheet.h"

#include "Editor/ProminentButton.h"
#include "Localization/L10n.h"
#include "Settings/DSSheetCard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

DSNameSheet::DSNameSheet(QWidget *parent, const Texts &texts, const QString &initialName, Blank blank)
    : QDialog(parent)
    , m_initialName(initialName)
    , m_blank(blank)
    , m_field(new QLineEdit(initialName, this))
    , m_confirm(new ProminentButton(texts.confirm, this))
{
    setWindowTitle(texts.title);
    setAccessibleName(texts.title);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);

    auto *card = new DSSheetCard(this, texts.title, texts.description);
    m_field->setPlaceholderText(texts.placeholder);
    m_field->setAccessibleName(texts.placeholder);
    m_field->selectAll();
    card->addUnderWords(m_field);

    auto *cancel = new QPushButton(L10n::text("Cancel"), this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Cancel would then take
    // Return while it has the focus.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    card->addButton(cancel);
    // Return confirms; the button says so by its accent fill.
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, &DSNameSheet::accept);
    card->addButton(m_confirm);
    card->fitSheet();

    if (m_blank == Blank::Refused) {
        const auto update = [this] { m_confirm->setEnabled(!name().isEmpty()); };
        connect(m_field, &QLineEdit::textChanged, this, update);
        // The initial text was set before the connection, so the button's first state is worked
        // out here.
        update();
    }
    m_field->setFocus(Qt::OtherFocusReason);
}

QString DSNameSheet::name() const
{
    return m_field->text().trimmed();
}

void DSNameSheet::accept()
{
    if (m_blank == Blank::Refused && name().isEmpty())
        return;
    QDialog::accept();
}

void DSNameSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored; a
    // reset then would throw away what was typed.
    if (event->spontaneous())
        return;
    m_field->setText(m_initialName);
    m_field->selectAll();
    m_field->setFocus(Qt::OtherFocusReason);
}
