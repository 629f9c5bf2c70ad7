#include "Settings/SceneSheets.h"

#include "Editor/ProminentButton.h"
#include "Localization/DateText.h"
#include "Localization/L10n.h"
#include "Settings/DSLabel.h"
#include "Settings/DesignSystem.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int sheetWidth = 380;

} // namespace

SceneNameSheet::SceneNameSheet(QWidget *parent, const QString &title, const QString &description,
    const QString &placeholder, const QString &initialName, std::function<void(const QString &)> onSave)
    : QDialog(parent)
    , m_initialName(initialName)
    , m_onSave(std::move(onSave))
    , m_field(new QLineEdit(this))
    , m_save(new ProminentButton(L10n::text("Save"), this))
{
    setWindowTitle(title);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    setFixedWidth(sheetWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(new DSLabel(title, DS::headline(), DSLabel::Tone::Primary, this));
    if (!description.isEmpty()) {
        auto *text = new DSLabel(description, DS::callout(), DSLabel::Tone::Secondary, this);
        text->setWrapping(true);
        column->addWidget(text);
    }
    m_field->setPlaceholderText(placeholder);
    m_field->setAccessibleName(placeholder);
    column->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(L10n::text("Cancel"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    // Return saves; the button says so by its accent fill.
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &SceneNameSheet::submit);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    const auto update = [this] { m_save->setEnabled(!m_field->text().trimmed().isEmpty()); };
    connect(m_field, &QLineEdit::textChanged, this, update);
    update();
}

SceneNameSheet *SceneNameSheet::capture(QWidget *parent, std::function<void(const QString &)> onSave)
{
    return new SceneNameSheet(parent, L10n::text("Save Scene"),
        L10n::text("Captures the position of every open window across every running app."), L10n::text("Scene name"),
        suggestedName(), std::move(onSave));
}

SceneNameSheet *SceneNameSheet::rename(
    QWidget *parent, const QString &initialName, std::function<void(const QString &)> onSave)
{
    return new SceneNameSheet(
        parent, L10n::text("Rename Scene"), QString(), L10n::text("Name"), initialName, std::move(onSave));
}

QString SceneNameSheet::suggestedName()
{
    return DateText::mediumDateShortTime(QDateTime::currentDateTime());
}

void SceneNameSheet::submit()
{
    const QString name = m_field->text().trimmed();
    if (name.isEmpty())
        return;
    if (m_onSave)
        m_onSave(name);
    accept();
}

void SceneNameSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    m_field->setText(m_initialName);
    m_field->selectAll();
    m_field->setFocus(Qt::OtherFocusReason);
}
