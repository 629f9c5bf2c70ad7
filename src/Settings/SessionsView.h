#pragma once

#include "Settings/DSMessage.h"
#include "Settings/SceneSheets.h"
#include "Models/WindowSession.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <QDialog>

#include <functional>

class CardList;
class CardListModel;
class QPushButton;
class SessionStore;

// The Scenes page of the settings: the saved scenes, newest first, each with its "Open missing
// apps" switch, "Run" and a menu to rename or delete it, and "Save Scene…", which names and saves
// a new scene from the windows open now. Saving and running go to the application through the
// two callbacks; everything else goes through the scene store.
class SessionsView : public QWidget
{
    Q_OBJECT

public:
    SessionsView(SessionStore &store, std::function<void(const QString &name)> onCapture,
        std::function<void(const WindowSession &scene)> onRestore, QWidget *parent = nullptr);

    // "3 windows in 2 apps • Saved <date and time>".
    static QString subtitle(const WindowSession &scene);

    bool showsEmptyState() const;
    // The rows made now, in store order: those in and near view.
    QList<QWidget *> rows() const;
    // Every scene, one row each.
    CardListModel *model() const;
    QPushButton *saveSceneButton() const { return m_save; }
    // The open sheet or alert, if any.
    SceneNameSheet *openSheet() const { return m_sheet; }
    DSMessage *deleteAlert() const { return m_deleteAlert; }

    void openCapture();
    void openRename(const WindowSession &scene);
    void openDelete(const WindowSession &scene);

private:
    void refresh();
    QWidget *makeRow(int index, QWidget *parent);

    SessionStore &m_store;
    std::function<void(const QString &)> m_onCapture;
    std::function<void(const WindowSession &)> m_onRestore;
    CardList *m_cards;
    QPushButton *m_save;
    QPointer<SceneNameSheet> m_sheet;
    QPointer<DSMessage> m_deleteAlert;
};
