#pragma once

#include "Hotkeys/HotkeyAction.h"
#include "Hotkeys/HotkeyBindings.h"
#include "Models/Layout.h"
#include "Models/WindowSession.h"
#include "Settings/Symbols.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class DSToggle;
class KeyboardLayout;
class QAbstractButton;
class LayoutStore;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SessionStore;
class UserDefaults;

// The Shortcuts page of the settings: every bindable action with its chord recorder, in
// collapsible group cards, including one "Switch to Layout" action per layout and one "Run
// Scene" action per scene. A search text and "Bound only" filter the list; "Reset to Defaults"
// puts back the default chords. Which groups are collapsed is kept in the user defaults.
class ShortcutsView : public QWidget
{
    Q_OBJECT

public:
    static inline const QString collapsedGroupsKey = QStringLiteral("shortcuts.collapsedGroups");

    struct Row
    {
        QString id; // the action's storage key
        QString label;
        HotkeyAction action;
    };
    struct Group
    {
        QString title; // as displayed
        Symbol icon;
        QList<Row> rows;
        std::optional<QString> emptyMessage; // only the layout and scene groups, when they are empty
    };

    ShortcutsView(HotkeyBindings &bindings, LayoutStore &store, SessionStore &sessions, UserDefaults &defaults,
        const KeyboardLayout *keyboardLayout, const QString &seedQuery = {}, QWidget *parent = nullptr);

    // Every group in order, from the fixed actions, the layouts and the scenes.
    static QList<Group> allGroups(const QList<Layout> &layouts, const QList<WindowSession> &scenes);
    // The groups and rows that the search text and "Bound only" keep.
    // A chord matches by its text in `keyboardLayout`.
    static QList<Group> filteredGroups(const QList<Group> &groups, const QString &searchQuery, bool boundOnly,
        const HotkeyBindings::Assignments &assignments, const KeyboardLayout *keyboardLayout);
    // The stored form of the collapsed titles: sorted by code points in composed form, one a
    // line; and back.
    static QString collapsedRaw(const QSet<QString> &titles);
    static QSet<QString> collapsedGroups(const QString &raw);

    // The settings search hands its text over; a changed seed replaces the search text.
    void setSeedQuery(const QString &seed);

    QLineEdit *searchField() const { return m_search; }
    QToolButton *clearButton() const { return m_clear; }
    DSToggle *boundOnlyToggle() const { return m_boundOnly; }
    QPushButton *resetButton() const { return m_reset; }
    // The group cards shown, by title, and the message of the empty-state card while it shows.
    QStringList shownGroups() const;
    qsizetype shownRowCount(const QString &groupTitle) const;
    bool isExpanded(const QString &groupTitle) const;
    QString emptyMessage() const;
    // The header button of a group card.
    QAbstractButton *header(const QString &groupTitle) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void makeCards();
    // Puts "Reset to Defaults" after the cards' controls in the Tab order, as it stands below them.
    void orderResetLast();
    void toggleCollapse(const QString &title);
    bool isFilterActive() const;

    HotkeyBindings &m_bindings;
    const KeyboardLayout *m_keyboardLayout;
    LayoutStore &m_store;
    SessionStore &m_sessions;
    UserDefaults &m_defaults;
    QString m_seed;
    QLineEdit *m_search;
    QToolButton *m_clear;
    DSToggle *m_boundOnly;
    QPushButton *m_reset;
    QVBoxLayout *m_list;
    QList<QWidget *> m_cards;
    QWidget *m_empty = nullptr;
};
