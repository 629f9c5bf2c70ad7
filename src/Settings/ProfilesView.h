#pragma once

#include "Models/DisplayProfile.h"
#include "Settings/DSMessage.h"
#include "Settings/DSNameSheet.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class CardList;
class CardListModel;
class DSToggle;
class DisplayManager;
class LayoutStore;
class Preferences;
class ProfileRow;
class QPushButton;
class SessionStore;

// The Profiles page of the settings: the display profiles as cards with the active one marked,
// the switch for automatic activation, and buttons that create a profile from the connected
// displays (and activate it) or add an empty one. Renaming asks for the new name; deleting asks
// for confirmation.
class ProfilesView : public QWidget
{
    Q_OBJECT

public:
    ProfilesView(LayoutStore &store, DisplayManager &displayManager, Preferences &preferences, SessionStore &sessions,
        QWidget *parent = nullptr);

    // "New Profile", else the first free "New Profile N" from 2 on (names compared exactly).
    static QString nextUntitledName(const QList<DisplayProfile> &profiles);

    // The cards made now, in store order: those in and near view.
    QList<ProfileRow *> rows() const;
    // Every profile, one row each.
    CardListModel *model() const;
    bool showsEmptyState() const;
    DSToggle *autoActivateToggle() const { return m_autoActivate; }
    QPushButton *createFromCurrentButton() const { return m_fromCurrent; }
    QPushButton *addEmptyButton() const { return m_addEmpty; }
    // The open rename and delete alerts, if any.
    DSNameSheet *renameAlert() const { return m_renameAlert; }
    DSMessage *deleteAlert() const { return m_deleteAlert; }

    void addProfileFromCurrent();
    void openRename(const DisplayProfile &profile);
    void openDelete(const DisplayProfile &profile);

private:
    void refresh();
    QWidget *makeRow(int index, QWidget *parent);

    LayoutStore &m_store;
    DisplayManager &m_displayManager;
    Preferences &m_preferences;
    SessionStore &m_sessions;
    DSToggle *m_autoActivate;
    CardList *m_cards;
    QPushButton *m_fromCurrent;
    QPushButton *m_addEmpty;
    QPointer<DSNameSheet> m_renameAlert;
    QPointer<DSMessage> m_deleteAlert;
};
