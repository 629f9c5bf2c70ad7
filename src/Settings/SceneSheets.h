#pragma once

#include "Settings/DSNameSheet.h"

#include <functional>

// The sheet that names a scene: "Save Scene" for a new one, "Rename Scene" for a saved one. "Save"
// is disabled while the name is blank and hands the name, trimmed, to `onSave` as the sheet
// closes.
class SceneNameSheet : public DSNameSheet
{
    Q_OBJECT

public:
    // "Save Scene", with the suggested name (the current date and time).
    static SceneNameSheet *capture(QWidget *parent, std::function<void(const QString &)> onSave);
    // "Rename Scene", starting from the scene's name.
    static SceneNameSheet *rename(
        QWidget *parent, const QString &initialName, std::function<void(const QString &)> onSave);

    // The current date and time in the locale's short date and time forms.
    static QString suggestedName();

    QPushButton *saveButton() const { return confirmButton(); }
    // Saves when the trimmed name is not empty; otherwise nothing happens and the sheet stays.
    void submit() { accept(); }

private:
    SceneNameSheet(QWidget *parent, const Texts &texts, const QString &initialName,
        std::function<void(const QString &)> onSave);
};
