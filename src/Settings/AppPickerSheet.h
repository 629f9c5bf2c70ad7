#pragma once

#include "Platform/Applications.h"

#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class QAbstractButton;
class QLineEdit;
class QPushButton;
class WindowSystem;
class QVBoxLayout;

// The "Add App" sheet of the Apps page: the ordinary applications running now (but this program),
// once each and sorted by name, filtered by a search text. Applications that already have a rule
// are listed but cannot be chosen. "Add" (the default button), or a double click on a row, hands
// the selected application to `onPick` and closes the sheet; "Cancel" closes it without a choice.
// The list is read each time the sheet comes on screen.
class AppPickerSheet : public QDialog
{
    Q_OBJECT

public:
    struct Choice
    {
        QString bundleID;
        QString name; // the application's name, else its id
        friend bool operator==(const Choice &, const Choice &) = default;
    };

    // Lists the applications running on `windows`, which must outlive the sheet, named by
    // `appIds`.
    AppPickerSheet(QSet<QString> existingBundleIDs, std::function<void(const Choice &)> onPick,
        const WindowSystem &windows, Applications::Resolver appIds, QWidget *parent = nullptr);

    // Regular applications with an id, the first of each id, sorted by name (ignoring case,
    // locale-aware, stable).
    static QList<Choice> choices(const QList<RunningApplication> &running);
    // The entries whose lower-cased name, else lower-cased id, contains the lower-cased query;
    // all of them for an empty query. The query is not trimmed.
    static QList<Choice> filtered(const QList<Choice> &apps, const QString &query);

    QLineEdit *searchField() const { return m_search; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *cancelButton() const { return m_cancel; }
    const QList<Choice> &apps() const { return m_apps; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadApps();
    void rebuildRows();
    void pick(const Choice &choice);
    void addSelected();
    QAbstractButton *selectedRow() const;

    QSet<QString> m_existing;
    const WindowSystem &m_windows;
    const Applications::Resolver m_appIds;
    std::function<void(const Choice &)> m_onPick;
    QList<Choice> m_apps;
    QLineEdit *m_search;
    QVBoxLayout *m_rows;
    QPushButton *m_cancel;
    QPushButton *m_add;
};
