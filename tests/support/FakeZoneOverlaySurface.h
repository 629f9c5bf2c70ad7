/*
 * Stands in for an overlay panel in tests, keeping its last frame, content and appearance and
 * counting calls in public fields. Fading in takes effect at once, while fading out leaves the
 * panel visible until the scheduler reaches the end of the duration. A pending timer id marks that
 * wait, and fading in or restoring the alpha cancels it. The scheduler is held by reference and
 * must outlive the surface.
 */
#pragma once

#include "Overlay/ZoneOverlaySurface.h"
#include "Platform/Sim/FakeScheduler.h"

// A panel that fades the way the real one does (on the scheduler, ordered out at the end) and
// keeps what it was asked to draw.
class FakeZoneOverlaySurface final : public ZoneOverlaySurface
{
public:
    explicit FakeZoneOverlaySurface(FakeScheduler &scheduler)
        : m_scheduler(scheduler)
    { }
    void setFrame(const QRectF &f) override { frame = f; }
    void setContent(const ZoneOverlayContent &c) override
    {
        content = c;
        ++redraws;
    }
    bool isVisible() const override { return visible; }
    bool isFadingOut() const override { return m_fadeOut != 0; }
    void fadeIn(std::chrono::milliseconds) override
    {
        cancelFade();
        visible = true;
        alpha = 1;
        ++fadeIns;
    }
    void restoreFullAlpha() override
    {
        cancelFade();
        alpha = 1;
    }
    void fadeOut(std::chrono::milliseconds duration) override
    {
        alpha = 0.5;
        m_fadeOut = m_scheduler.after(duration, [this] {
            // Cleared first, since a timer that has fired is no longer there to cancel.
            m_fadeOut = 0;
            visible = false;
        });
    }
    void prepare() override { ++prepares; }
    void drawAhead() override { ++drawsAhead; }
    bool drawAheadForAnyZone() override
    {
        ++drawsAheadForAnyZone;
        // True means more calls are needed: with piecesAhead at 3, calls return true, true, false.
        // It must not be zero.
        return drawsAheadForAnyZone % piecesAhead != 0;
    }
    void setAppearance(const std::optional<QPalette> &p) override { appearance = p; }

    QRectF frame;
    ZoneOverlayContent content;
    int redraws = 0;
    int fadeIns = 0;
    int prepares = 0;
    int drawsAhead = 0;
    int drawsAheadForAnyZone = 0;
    // How many calls of drawAheadForAnyZone() one drawing ahead takes.
    int piecesAhead = 1;
    bool visible = false;
    double alpha = 1;
    std::optional<QPalette> appearance;

private:
    void cancelFade()
    {
        if (m_fadeOut)
            m_scheduler.cancel(m_fadeOut);
        m_fadeOut = 0;
    }
    FakeScheduler &m_scheduler;
    Scheduler::TimerId m_fadeOut = 0;
};
