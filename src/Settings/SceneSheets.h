#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

// The sheet that names a scene: "Save Scene" for a new one, "Rename Scene" for a saved one. The
// field starts with the given name, selected and focused; "Save" (the default button) is
// disabled while the name is blank and hands the name, trimmed, to `onSave` before closing.
class SceneNameSheet : public QDialog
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

    QLineEdit *field() const { return m_field; }
    QPushButton *saveButton() const { return m_save; }
    // Saves when the trimmed name is not empty; otherwise nothing happens and the sheet stays.
    void submit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    SceneNameSheet(QWidget *parent, const QString &title, const QString &description, const QString &placeholder,
        const QString &initialName, std::function<void(const QString &)> onSave);

    QString m_initialName;
    std::function<void(const QString &)> m_onSave;
    QLineEdit *m_field;
    QPushButton *m_save;
};
