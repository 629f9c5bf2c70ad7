#include "Platform/Sim/SimPointerArea.h"

SimPointerArea::SimPointerArea(FloatingPanels::Level level, const QString &kind)
    : m_level(level)
    , m_kind(kind)
{ }

SimPointerArea::~SimPointerArea() = default;

void SimPointerArea::press(Qt::MouseButton button)
{
    if (!m_visible)
        return;
    m_held = true;
    Q_EMIT pressed(button);
}

void SimPointerArea::move()
{
    // The press grabs the pointer: its motion reaches the area wherever it goes, even hidden.
    if (m_held)
        Q_EMIT moved();
}

void SimPointerArea::release(Qt::MouseButton button)
{
    if (!m_held)
        return;
    m_held = false;
    Q_EMIT released(button);
}
