#pragma once

#include "Overlay/FloatingPanel.h"
#include "Overlay/ZoneOverlaySurface.h"

class ZoneOverlayView;

// One display's zone overlay: a click-through floating panel at the overlay level covering the
// display's frame, holding a ZoneOverlayView. Without a compositor it is cut to the tiles'
// outlines and numbers.
class ZoneOverlayPanel final : public FloatingPanel, public ZoneOverlaySurface
{
    Q_OBJECT

public:
    ZoneOverlayPanel(FloatingPanels &panels, Scheduler &scheduler, QWidget *parent = nullptr);

    ZoneOverlayView &view() const { return *m_view; }

    // ZoneOverlaySurface
    void setFrame(const QRectF &frame) override;
    void setContent(const ZoneOverlayContent &content) override;
    bool isVisible() const override { return QWidget::isVisible(); }
    bool isFadingOut() const override { return m_fadingOut; }
    void fadeIn(std::chrono::milliseconds duration) override;
    void restoreFullAlpha() override;
    void fadeOut(std::chrono::milliseconds duration) override;
    void setAppearance(const std::optional<QPalette> &palette) override;
    void prepare() override { FloatingPanel::prepare(); }
    void drawAhead() override;
    bool drawAheadForAnyZone() override;

protected:
    QRegion opaqueShape() const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ZoneOverlayView *m_view;
    bool m_fadingOut = false;
    // The zone whose looks drawAheadForAnyZone() draws next; past the last, the window's pixels.
    int m_nextDrawnAhead = 0;
};
