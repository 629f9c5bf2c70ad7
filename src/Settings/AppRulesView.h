#pragma once

#include "Platform/Applications.h"
#include "Settings/AppPickerSheet.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AppRuleRow;
class CardList;
class CardListModel;
class DisplayManager;
class LayoutStore;
class QPushButton;
class WindowSystem;

// The Apps page of the settings: the app rules of the library as cards, or an empty state, and
// "Add an App…", which opens the app picker and adds a rule for the chosen application with both
// switches off. The page follows the store and the displays; every edit is saved at once.
class AppRulesView : public QWidget
{
    Q_OBJECT

public:
    // `windows` lists the running applications, named by `appIds`, and finds the main screen; it
    // must outlive the view.
    AppRulesView(LayoutStore &store, DisplayManager &displayManager, const WindowSystem &windows,
        Applications::Resolver appIds, QWidget *parent = nullptr);

    // The cards made now, in store order: those in and near view.
    QList<AppRuleRow *> rows() const;
    // Every rule, one row each.
    CardListModel *model() const;
    QPushButton *addButton() const { return m_add; }
    bool showsEmptyState() const;
    // The open picker, if any.
    AppPickerSheet *picker() const { return m_picker; }

private:
    void refresh();
    void openPicker();

    LayoutStore &m_store;
    DisplayManager &m_displayManager;
    const WindowSystem &m_windows;
    const Applications::Resolver m_appIds;
    CardList *m_cards;
    QPushButton *m_add;
    QPointer<AppPickerSheet> m_picker;
};
