/*
 * Scripted buttons, motion and modifiers change one shared state first and signal second, so a
 * slot that reads state() sees the new values. While stopped, the state still changes, silently.
 */
#include "Platform/Sim/SimPointerMonitor.h"

bool SimPointerMonitor::start()
{
    if (m_unavailable)
        return false;
    // A repeated start succeeds without counting again.
    if (!m_running) {
        m_running = true;
        ++m_starts;
    }
    return true;
}

void SimPointerMonitor::stop()
{
    m_running = false;
}

void SimPointerMonitor::press(int button)
{
    // Keeps the shift below within 0 to 31; button 3 sets bit 2, mask 0x4.
    if (button < 1 || button > 32)
        return;
    m_state.buttons |= 1u << (button - 1);
    if (m_running)
        Q_EMIT buttonPressed(button, m_state.position);
}

void SimPointerMonitor::release(int button)
{
    if (button < 1 || button > 32)
        return;
    m_state.buttons &= ~(1u << (button - 1));
    if (m_running)
        Q_EMIT buttonReleased(button, m_state.position);
}

void SimPointerMonitor::moveTo(const QPointF &position)
{
    const bool reported = isFollowingMotion();
    m_state.position = position;
    if (reported)
        Q_EMIT pointerMoved(position);
}

void SimPointerMonitor::setModifiers(std::uint64_t modifierFlags)
{
    if (m_state.modifierFlags == modifierFlags)
        return;
    m_state.modifierFlags = modifierFlags;
    if (m_running)
        Q_EMIT modifiersChanged(modifierFlags);
}

void SimPointerMonitor::pressEscape()
{
    // Modifiers alone don't count: some button bit must be set.
    if (m_running && m_state.buttons != 0)
        Q_EMIT escapePressed();
}
