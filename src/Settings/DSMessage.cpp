/*
 * Builds a dialog's buttons from a list of choices and remembers which one was clicked. The
 * choices are first reordered so that the default comes last, then each becomes a button whose
 * role is kept at the same index of a parallel list. A click stores its button before it closes
 * the dialog, so clickedButton() is already set when the dialog's signals reach the caller.
 */
#include "Settings/DSMessage.h"

#include "Editor/ProminentButton.h"
#include "Localization/L10n.h"
#include "Settings/DSDestructiveButton.h"
#include "Settings/DSLabel.h"
#include "Settings/DSSheetCard.h"

#include <QPushButton>

namespace {

// The first Cancel wins over an Accept wherever it stands: Accept, Destructive, Cancel gives 2.
// Destructive choices alone, or an empty list, give -1, and the dialog then has no default button.
int defaultChoice(const QList<DSMessage::Choice> &choices)
{
    for (const DSMessage::Role wanted : {DSMessage::Role::Cancel, DSMessage::Role::Accept}) {
        for (qsizetype i = 0; i < choices.size(); ++i) {
            if (choices[i].role == wanted)
                return int(i);
        }
    }
    return -1;
}

} // namespace

DSMessage::DSMessage(const QString &windowTitle, const QString &heading, const QString &text, QWidget *parent)
    : DSMessage(windowTitle, heading, text, {Choice{L10n::text("OK"), Role::Accept}}, parent)
{ }

DSMessage::DSMessage(const QString &windowTitle, const QString &heading, const QString &text,
    const QList<Choice> &choices, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(windowTitle);
    setAccessibleName(windowTitle);
    setAccessibleDescription(text);
    auto *card = new DSSheetCard(this, heading, text);
    m_heading = card->headingLabel();
    m_text = card->textLabel();

    // The default button goes to the right end; the others keep their order.
    const int defaultIndex = defaultChoice(choices);
    QList<Choice> ordered;
    // With Cancel, Delete the default index is 0, so the row becomes Delete, Cancel.
    for (qsizetype i = 0; i < choices.size(); ++i) {
        if (i != defaultIndex)
            ordered << choices[i];
    }
    if (defaultIndex >= 0)
        ordered << choices[defaultIndex];

    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const Choice &choice = ordered[i];
        const bool isDefault = defaultIndex >= 0 && i == ordered.size() - 1;
        QPushButton *button = nullptr;
        if (isDefault)
            button = new ProminentButton(choice.title, this);
        else if (choice.role == Role::Destructive)
            button = new DSDestructiveButton(choice.title, this);
        else
            button = new QPushButton(choice.title, this);
        // Return presses the default button wherever the focus is; the others answer Space.
        button->setAutoDefault(isDefault);
        button->setDefault(isDefault);
        // Copied for the handler below, since `choice` refers into a local list that is gone by
        // the time of a click.
        const Role role = choice.role;
        connect(button, &QPushButton::clicked, this, [this, button, role] {
            m_clicked = button;
            if (role == Role::Cancel)
                reject();
            else
                accept();
        });
        card->addButton(button);
        m_buttons << button;
        m_roles << role;
        if (isDefault)
            m_default = button;
    }
    if (m_default)
        m_default->setFocus(Qt::OtherFocusReason);
    card->fitSheet();
}

QString DSMessage::heading() const
{
    return m_heading->text();
}

QString DSMessage::text() const
{
    return m_text->text();
}

QPushButton *DSMessage::button(Role role) const
{
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        if (m_roles[i] == role)
            return m_buttons[i];
    }
    return nullptr;
}

DSMessage::Role DSMessage::role(const QPushButton *button) const
{
    const qsizetype i = m_buttons.indexOf(const_cast<QPushButton *>(button));
    // A button that is not in this dialog counts as Cancel, and so does null:
    // role(clickedButton()) after Escape is Cancel.
    return i < 0 ? Role::Cancel : m_roles[i];
}
