#pragma once

#include "Editor/Corner.h"
#include "Editor/ZoneSnapping.h"

#include <QPointF>
#include <QRectF>
#include <QUuid>

#include <optional>

class CanvasOptions;
class EditorHistory;
class EditorSelection;
class LayoutStore;
class ZoneEdits;

// A zone dragged on the canvas. A session starts at the press on a zone's body (move) or on a
// handle of the selected zone (resize) and ends at the release or at any interruption (lost
// pointer, a dialog or menu, deactivation, the page going away, undo, redo, import). The first
// update that counts takes the undo snapshot and records the zone's starting rectangle; the end
// saves once when anything changed. Only a released move shorter than a tap selects the zone and
// focuses the canvas. Updates without a session do nothing.
class ZoneDragSession
{
public:
    static constexpr double tapMaxDistance = 4.0; // px
    static constexpr double resizeStartDistance = 1.0; // px

    enum class Kind { move, resize };

    ZoneDragSession(LayoutStore &store, EditorHistory &history, EditorSelection &selection, CanvasOptions &options,
        ZoneEdits &zones);

    void begin(qsizetype layoutIdx, const QUuid &zoneID, Kind kind, Corner corner, const QRectF &canvasRect);
    // `translation` is the total pointer movement since the press, in canvas px.
    void update(const QPointF &translation);
    void end(const QPointF &translation);
    void interrupt();
    bool isActive() const { return m_drag.has_value(); }
    // The zone's rectangle when the current drag took effect; none before that and between drags.
    std::optional<QRectF> originalRect() const { return m_drag ? m_drag->originalRect : std::nullopt; }

private:
    struct Session
    {
        qsizetype layoutIdx = -1;
        QUuid zoneID;
        Kind kind = Kind::move;
        Corner corner;
        QRectF canvasRect;
        std::optional<QRectF> originalRect;
        bool started = false; // a resize counts from its first point of movement
    };

    ZoneSnapping::Candidates snapCandidates(qsizetype layoutIdx, const QUuid &excluding) const;

    LayoutStore &m_store;
    EditorHistory &m_history;
    EditorSelection &m_selection;
    CanvasOptions &m_options;
    ZoneEdits &m_zones;
    std::optional<Session> m_drag;
};
