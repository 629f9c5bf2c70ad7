/*
 * Builds the two forms of the scene-naming sheet, which differ only in their texts and in the name
 * they start with. Both go through one private constructor, which refuses a blank name and passes
 * the final one to the caller's callback once the sheet is accepted.
 */
#include "Settings/SceneSheets.h"

#include "Localization/DateText.h"
#include "Localization/L10n.h"

#include <QDateTime>

SceneNameSheet::SceneNameSheet(
    QWidget *parent, const Texts &texts, const QString &initialName, std::function<void(const QString &)> onSave)
    : DSNameSheet(parent, texts, initialName, Blank::Refused)
{
    connect(this, &QDialog::accepted, this, [this, onSave = std::move(onSave)] {
        // Calling an empty std::function throws, so a sheet made without a callback just closes.
        if (onSave)
            onSave(name());
    });
}

SceneNameSheet *SceneNameSheet::capture(QWidget *parent, std::function<void(const QString &)> onSave)
{
    return new SceneNameSheet(parent,
        {L10n::text("Save Scene"), L10n::text("Captures the position of every open window across every running app."),
            L10n::text("Scene name"), L10n::text("Save")},
        suggestedName(), std::move(onSave));
}

SceneNameSheet *SceneNameSheet::rename(
    QWidget *parent, const QString &initialName, std::function<void(const QString &)> onSave)
{
    return new SceneNameSheet(parent, {L10n::text("Rename Scene"), QString(), L10n::text("Name"), L10n::text("Save")},
        initialName, std::move(onSave));
}

QString SceneNameSheet::suggestedName()
{
    return DateText::mediumDateShortTime(QDateTime::currentDateTime());
}
