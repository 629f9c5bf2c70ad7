#include "Settings/DSMessage.h"

#include "Editor/ProminentButton.h"
#include "Localization/L10n.h"
#include "Settings/DSBrandMark.h"
#include "Settings/DSCard.h"
#include "Settings/DSLabel.h"
#include "Settings/DesignStyle.h"
#include "Settings/DesignSystem.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

constexpr int messageWidth = 440;
constexpr int markSize = 56;
constexpr int buttonMinimumWidth = 88;

// An ordinary button whose words are in the destructive colour of the current look.
class DestructiveButton final : public QPushButton
{
public:
    DestructiveButton(const QString &text, QWidget *parent)
        : QPushButton(text, parent)
    {
        followLook();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            followLook();
    }

private:
    void followLook()
    {
        // Setting the palette raises a palette change of its own, which finds nothing to do.
        if (m_following)
            return;
        const QColor words = DesignStyle::destructiveText(palette());
        if (palette().color(QPalette::ButtonText) == words)
            return;
        QPalette pal = palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, QPalette::ButtonText, words);
        const QScopedValueRollback following(m_following, true);
        setPalette(pal);
    }

    bool m_following = false;
};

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
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 20);
    root->setSpacing(16);

    auto *card = new DSCard(20, this);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    auto *mark = new DSBrandMark(markSize, card);
    row->addWidget(mark, 0, Qt::AlignTop);
    auto *words = new QVBoxLayout;
    words->setSpacing(6);
    m_heading = new DSLabel(heading, DS::title2(), DSLabel::Tone::Primary, card);
    m_heading->setWrapping(true);
    words->addWidget(m_heading);
    m_text = new DSLabel(text, DS::body(), DSLabel::Tone::Secondary, card);
    m_text->setWrapping(true);
    m_text->setVisible(!text.isEmpty());
    words->addWidget(m_text);
    words->addStretch(1);
    row->addLayout(words, 1);
    card->contentLayout()->addLayout(row);
    root->addWidget(card);

    // The default button goes to the right end; the others keep their order.
    const int defaultIndex = defaultChoice(choices);
    QList<Choice> ordered;
    for (qsizetype i = 0; i < choices.size(); ++i) {
        if (i != defaultIndex)
            ordered << choices[i];
    }
    if (defaultIndex >= 0)
        ordered << choices[defaultIndex];

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const Choice &choice = ordered[i];
        const bool isDefault = defaultIndex >= 0 && i == ordered.size() - 1;
        QPushButton *button = nullptr;
        if (isDefault)
            button = new ProminentButton(choice.title, this);
        else if (choice.role == Role::Destructive)
            button = new DestructiveButton(choice.title, this);
        else
            button = new QPushButton(choice.title, this);
        // Return presses the default button wherever the focus is; the others answer Space.
        button->setAutoDefault(isDefault);
        button->setDefault(isDefault);
        button->setMinimumWidth(buttonMinimumWidth);
        const Role role = choice.role;
        connect(button, &QPushButton::clicked, this, [this, button, role] {
            m_clicked = button;
            if (role == Role::Cancel)
                reject();
            else
                accept();
        });
        buttons->addWidget(button);
        m_buttons << button;
        m_roles << role;
        if (isDefault)
            m_default = button;
    }
    root->addLayout(buttons);
    if (m_default)
        m_default->setFocus(Qt::OtherFocusReason);

    setFixedWidth(messageWidth);
    setFixedHeight(root->totalHeightForWidth(messageWidth));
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
    return i < 0 ? Role::Cancel : m_roles[i];
}
