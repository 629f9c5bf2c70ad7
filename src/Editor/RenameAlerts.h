#pragma once

#include "Models/Layout.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class EditorHistory;
class LayoutStore;
class ZoneEdits;

// The layout and zone rename alerts: open while their target is set; every way of closing clears
// it. Both share the one draft the alert's field edits.
class RenameAlerts : public QObject
{
    Q_OBJECT
public:
    struct ZoneTarget
    {
        qsizetype layoutIdx = -1;
        QUuid zoneID;
        friend bool operator==(const ZoneTarget &, const ZoneTarget &) = default;
    };

    RenameAlerts(LayoutStore &store, EditorHistory &history, ZoneEdits &zones, QObject *parent = nullptr);

    const std::optional<QUuid> &layoutTarget() const { return m_layoutTarget; }
    void setLayoutTarget(std::optional<QUuid> target);
    const std::optional<ZoneTarget> &zoneTarget() const { return m_zoneTarget; }
    void setZoneTarget(std::optional<ZoneTarget> target);
    const QString &draft() const { return m_draft; }
    void setDraft(const QString &draft) { m_draft = draft; }

    // Opens the layout alert with the layout's name.
    void beginLayoutRename(const Layout &layout);
    // Opens the zone alert with the zone's name (empty without one).
    void startRenamingZone(const Zone &zone, qsizetype layoutIdx);
    // A layout keeps its name when the trimmed draft is empty; a zone loses its name then. Either
    // rename that happens is one undo step and one save; the alert closes either way.
    void commitLayoutRename();
    void commitZoneRename();

Q_SIGNALS:
    void targetsChanged();

private:
    LayoutStore &m_store;
    EditorHistory &m_history;
    ZoneEdits &m_zones;
    std::optional<QUuid> m_layoutTarget;
    std::optional<ZoneTarget> m_zoneTarget;
    QString m_draft;
};
