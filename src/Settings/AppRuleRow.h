#pragma once

#include "Models/AppRule.h"
#include "Models/Zone.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class DSLabel;
class DSToggle;
class DisplayManager;
class LayoutStore;
class QComboBox;
class QLabel;
class QToolButton;
class WindowSystem;

// The card of one app rule on the Apps page: the application, a trash button, the "Skip
// drag-to-snap" and "Auto-place new windows" switches and, while auto-placing, the display and
// zone pickers with a warning when the zone cannot be used. Every control writes a copy of the
// rule with one field changed through LayoutStore::upsert, which replaces the rule by its id.
class AppRuleRow : public QWidget
{
    Q_OBJECT

public:
    AppRuleRow(const AppRule &rule, LayoutStore &store, DisplayManager &displayManager, const WindowSystem &windows,
        QWidget *parent = nullptr);

    // Shows `rule` (the same rule, as the store holds it now) and the current displays and zones.
    void setRule(const AppRule &rule);
    const AppRule &rule() const { return m_rule; }

    // The zones a target's windows go into: those of the layout of the target's display when it
    // is connected, else of the main screen, else of the first screen; empty without a display
    // UUID or a layout. A display that is not connected does not count, because placement then
    // uses the main screen too.
    static QList<Zone> effectiveZones(const std::optional<QString> &displayUUID, const LayoutStore &store,
        const DisplayManager &displayManager, const WindowSystem &windows);
    // "N. name" for a named zone, else "Zone N" (N counted from 1).
    static QString zoneLabel(const Zone &zone, qsizetype index);
    // Why the stored zone cannot be used, or none.
    static std::optional<QString> warningText(const QList<Zone> &zones, qint64 zoneIndex);

    DSToggle *ignoreToggle() const { return m_ignore; }
    DSToggle *autoPlaceToggle() const { return m_autoPlace; }
    QComboBox *displayPicker() const { return m_display; }
    QComboBox *zonePicker() const { return m_zone; }
    QToolButton *trashButton() const { return m_trash; }
    // The warning's text while it shows, else empty.
    QString shownWarning() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();
    void write(AppRule rule);
    void refreshPickers();

    AppRule m_rule;
    LayoutStore &m_store;
    DisplayManager &m_displayManager;
    const WindowSystem &m_windows;
    QLabel *m_icon;
    DSLabel *m_name;
    DSLabel *m_bundleID;
    QToolButton *m_trash;
    DSToggle *m_ignore;
    DSToggle *m_autoPlace;
    QWidget *m_pickers;
    QComboBox *m_display;
    QComboBox *m_zone;
    QLabel *m_warning; // orange text, so not in one of the text tones
};
