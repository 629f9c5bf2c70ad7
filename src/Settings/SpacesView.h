#pragma once

#include <QWidget>

class DSToggle;
class DisplayManager;
class LayoutStore;
class Preferences;
class QComboBox;
class QVBoxLayout;
class SpaceTracker;

// The Workspaces page of the settings: a card with the two switches that govern workspace
// bindings and a note when the window manager reports no workspaces, then for each connected
// display a card of numbered workspace rows, each with a layout picker ("Use display default"
// removes the binding). The page has no scroll area of its own: it grows in the settings' one. It
// refreshes the workspace data whenever it is shown.
class SpacesView : public QWidget
{
    Q_OBJECT

public:
    SpacesView(LayoutStore &store, DisplayManager &displayManager, Preferences &preferences, SpaceTracker &spaceTracker,
        QWidget *parent = nullptr);

    // The rows a display section shows: at least 4, one more than the display's workspaces, up
    // to the highest bound ordinal, and never more than 16.
    static qint64 rowCount(qint64 spaceCount, qint64 highestBoundOrdinal);

    DSToggle *autoApplyToggle() const { return m_autoApply; }
    DSToggle *hudToggle() const { return m_hud; }
    bool showsUnavailableNote() const;
    bool showsEmptyState() const;
    // The section of the display with `uuid`, and the picker of one of its rows.
    QWidget *section(const QString &uuid) const;
    QComboBox *picker(const QString &uuid, qint64 ordinal) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    QWidget *buildSections();

    LayoutStore &m_store;
    DisplayManager &m_displayManager;
    Preferences &m_preferences;
    SpaceTracker &m_spaceTracker;
    DSToggle *m_autoApply;
    DSToggle *m_hud;
    QWidget *m_note;
    QWidget *m_empty;
    // The display cards, made anew on each refresh inside their host.
    QWidget *m_sectionsHost = nullptr;
    QVBoxLayout *m_sectionsLayout = nullptr;
    QWidget *m_sections = nullptr;
};
