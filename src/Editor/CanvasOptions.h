#pragma once

#include "Editor/InspectorUnit.h"
#include "Editor/PreviewAspect.h"

#include <QObject>

#include <optional>

// How the page's canvas draws and steps zones, and whether it holds the keyboard focus. Nothing
// of it is stored: a new page starts with the defaults.
class CanvasOptions : public QObject
{
    Q_OBJECT
public:
    explicit CanvasOptions(QObject *parent = nullptr);

    bool snapToGrid() const { return m_snapToGrid; }
    void setSnapToGrid(bool on);
    int gridDivisions() const { return m_gridDivisions; }
    void setGridDivisions(int divisions);
    // The divisions edits snap to: none while snapping to the grid is off.
    std::optional<int> activeGrid() const { return m_snapToGrid ? std::optional<int>(m_gridDivisions) : std::nullopt; }
    PreviewAspect previewAspect() const { return m_previewAspect; }
    void setPreviewAspect(PreviewAspect aspect);
    InspectorUnit inspectorUnit() const { return m_inspectorUnit; }
    void setInspectorUnit(InspectorUnit unit);

    bool canvasFocused() const { return m_canvasFocused; }
    void setCanvasFocused(bool focused);

Q_SIGNALS:
    void changed();
    void canvasFocusedChanged();

private:
    bool m_snapToGrid = false;
    int m_gridDivisions = 12;
    PreviewAspect m_previewAspect = PreviewAspect::matchDisplay;
    InspectorUnit m_inspectorUnit = InspectorUnit::percent;
    bool m_canvasFocused = false;
};
