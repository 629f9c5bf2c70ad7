#pragma once

#include "Overlay/FloatingPanel.h"

#include <QColor>
#include <QRectF>
#include <QVariantAnimation>

// One snap ghost: a translucent rounded rectangle in the accent colour that starts on a
// window's old frame, springs to its new frame and fades out. It covers both frames (and room
// around them) and never takes a click.
//
// The spring's frames come from a QVariantAnimation stepped on the scheduler's clock. Without a
// compositor the panel is cut down to the ghost's 3 px ring, which follows every frame.
class SnapGhostPanel final : public FloatingPanel
{
    Q_OBJECT

public:
    // `frame`: the panel in window space; `from` and `to`: the ghost's frames, also in window
    // space, both inside `frame`.
    SnapGhostPanel(FloatingPanels &panels, Scheduler &scheduler, const QRect &frame, const QRectF &from,
        const QRectF &to, const QColor &accent);
    ~SnapGhostPanel() override;

    // Shows the ghost on the old frame and starts the spring and, 0.26 s later, the fade.
    void start();
    bool isStarted() const { return m_started; }

    // Where the ghost is drawn now, in the panel's own coordinates.
    QRectF ghostRect() const { return m_rect; }

protected:
    void paintEvent(QPaintEvent *event) override;
    QRegion opaqueShape() const override;

private:
    void step();
    void moveGhost(const QRectF &rect);
    QRect damage(const QRectF &rect) const;
    QRect interior(const QRectF &rect) const;

    Scheduler &m_scheduler;
    QColor m_accent;
    QVariantAnimation m_spring;
    QRectF m_rect;
    bool m_started = false;
    Scheduler::Duration m_startedAt{};
    Scheduler::TimerId m_tick = 0;
    Scheduler::TimerId m_fade = 0;
};
