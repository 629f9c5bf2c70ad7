/*
 * Setters store first and signal afterwards, and only for a real change, so a listener reads the
 * new value and setting 12 divisions over 12 stays silent.
 */
#include "Editor/CanvasOptions.h"

namespace {

// Stores `value` and tells whether anything changed.
template<typename T>
bool assign(T &member, T value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

CanvasOptions::CanvasOptions(QObject *parent)
    : QObject(parent)
{ }

void CanvasOptions::setSnapToGrid(bool on)
{
    if (assign(m_snapToGrid, on))
        Q_EMIT changed();
}

void CanvasOptions::setGridDivisions(int divisions)
{
    if (assign(m_gridDivisions, divisions))
        Q_EMIT changed();
}

void CanvasOptions::setPreviewAspect(PreviewAspect aspect)
{
    if (assign(m_previewAspect, aspect))
        Q_EMIT changed();
}

void CanvasOptions::setInspectorUnit(InspectorUnit unit)
{
    if (assign(m_inspectorUnit, unit))
        Q_EMIT changed();
}

// Focus has its own signal, so listeners to changed() are not run when it moves.
void CanvasOptions::setCanvasFocused(bool focused)
{
    if (assign(m_canvasFocused, focused))
        Q_EMIT canvasFocusedChanged();
}
