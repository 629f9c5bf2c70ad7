#pragma once

#include "Overlay/FloatingPanel.h"
#include "Overlay/FocusDimSurface.h"

class FocusDimView;

// The click-through panel that dims one whole display for focus mode, the lowest of the
// program's panels. It exists only while a compositor runs: should the compositor go, it hides
// rather than paint the display black.
class FocusDimPanel final : public FloatingPanel, public FocusDimSurface
{
    Q_OBJECT

public:
    FocusDimPanel(FloatingPanels &panels, Scheduler &scheduler, const QRectF &frameAX, double dimOpacity,
        QWidget *parent = nullptr);

    FocusDimView &dimView() const { return *m_view; }

    // FocusDimSurface
    void setHole(const std::optional<QRectF> &hole, bool animated) override;
    void setDimOpacity(double opacity) override;
    void setDimArea(const QRegion &area) override;
    void retire(std::chrono::milliseconds duration) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    FocusDimView *m_view;
};
