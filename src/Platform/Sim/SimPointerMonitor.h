#pragma once

#include "Platform/PointerMonitor.h"

// A pointer for tests: the script methods play the user's part and are reported the way the
// desktop reports them (nothing while stopped, motion only while a button is down or motion is
// wanted). `unavailable` makes start() fail, like a desktop without the input extension.
class SimPointerMonitor final : public PointerMonitor
{
    Q_OBJECT

public:
    using PointerMonitor::PointerMonitor;

    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }
    void setMotionWanted(bool wanted) override { m_motionWanted = wanted; }
    State state() const override { return m_state; }

    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }
    // Whether motion would be selected on the desktop now.
    bool isFollowingMotion() const { return m_running && (m_motionWanted || m_state.buttons != 0); }
    int startCount() const { return m_starts; }

    void press(int button);
    void release(int button);
    void moveTo(const QPointF &position);
    void setModifiers(std::uint64_t modifierFlags);
    // Escape pressed; reported while a button is down.
    void pressEscape();

private:
    State m_state;
    bool m_running = false;
    bool m_motionWanted = false;
    bool m_unavailable = false;
    int m_starts = 0;
};
