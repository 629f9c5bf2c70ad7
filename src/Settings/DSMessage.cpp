#include "Settings/DSMessage.h"

#include "Editor/ProminentButton.h"
#include "Localization/L10n.h"
#include "Settings/DSBrandMark.h"
#include "Settings/DSCard.h"
#include "Settings/DSLabel.h"
#include "Settings/DesignSystem.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int messageWidth = 440;
constexpr int markSize = 56;

} // namespace

DSMessage::DSMessage(const QString &windowTitle, const QString &heading, const QString &text, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(windowTitle);
    setAccessibleName(windowTitle);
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
    words->addWidget(m_text);
    words->addStretch(1);
    row->addLayout(words, 1);
    card->contentLayout()->addLayout(row);
    root->addWidget(card);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_button = new ProminentButton(L10n::text("OK"), this);
    m_button->setDefault(true);
    m_button->setAutoDefault(true);
    m_button->setMinimumWidth(88);
    connect(m_button, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_button);
    root->addLayout(buttons);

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
