#pragma once

#include "Platform/Scheduler.h"

#include <QMetaObject>
#include <QObject>

#include <cstdint>

class DisplaySystem;
class PointerMonitor;
class Preferences;
class ZoneOverlayController;

// Hold-to-preview: while the preference is on and the user holds the snap modifier alone, with
// no button down, for the configured delay (at least 0.1 s), the zone overlay shows at the
// pointer and follows it; releasing the key, another modifier, a click or a drag takes it away.
// Shares the one overlay with the drag monitor: any press tears the preview down before a drag
// can start.
class OverlayPreviewMonitor : public QObject
{
    Q_OBJECT

public:
    OverlayPreviewMonitor(ZoneOverlayController &overlay, const Preferences &preferences, PointerMonitor &pointer,
        const DisplaySystem &displays, Scheduler &scheduler, QObject *parent = nullptr);
    ~OverlayPreviewMonitor() override;

    void start();
    void stop();
    bool isRunning() const { return m_running; }
    bool isShowPending() const { return m_pendingShow != 0; }
    bool isShowing() const { return m_isShowing; }

private:
    void buttonPressed(int button);
    void buttonReleased(int button);
    void pointerMoved();
    void updateForModifierStateIfOn();
    void updateForModifierState();
    bool isFeatureOn() const;
    bool isSnapModifierHeldAlone(std::uint64_t flags) const;
    // Ends an armed or shown preview; false when there was none (the event is then ignored).
    bool tearDownIfFeatureOff();
    void showNow();
    void teardown();

    ZoneOverlayController &m_overlay;
    const Preferences &m_preferences;
    PointerMonitor &m_pointer;
    const DisplaySystem &m_displays;
    Scheduler &m_scheduler;
    QList<QMetaObject::Connection> m_connections;
    bool m_running = false;
    Scheduler::TimerId m_pendingShow = 0;
    bool m_isShowing = false;
};
