#include "Settings/DSNameSheet.h"

#include "Editor/ProminentButton.h"
#include "Localization/L10n.h"
#include "Settings/DSLabel.h"
#include "Settings/DesignSystem.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int sheetWidth = 380;

} // namespace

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
    setFixedWidth(sheetWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(new DSLabel(texts.title, DS::headline(), DSLabel::Tone::Primary, this));
    if (!texts.description.isEmpty()) {
        auto *text = new DSLabel(texts.description, DS::callout(), DSLabel::Tone::Secondary, this);
        text->setWrapping(true);
        column->addWidget(text);
    }
    m_field->setPlaceholderText(texts.placeholder);
    m_field->setAccessibleName(texts.placeholder);
    m_field->selectAll();
    column->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(L10n::text("Cancel"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    // Return confirms; the button says so by its accent fill.
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, &DSNameSheet::accept);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    if (m_blank == Blank::Refused) {
        const auto update = [this] { m_confirm->setEnabled(!name().isEmpty()); };
        connect(m_field, &QLineEdit::textChanged, this, update);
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
    if (event->spontaneous())
        return;
    m_field->setText(m_initialName);
    m_field->selectAll();
    m_field->setFocus(Qt::OtherFocusReason);
}
