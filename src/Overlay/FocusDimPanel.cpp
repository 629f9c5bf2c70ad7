/*
 * Wraps a FocusDimView in a floating panel: the surface calls are passed on to the view, while
 * placement, the loss of the compositor and the panel's own deletion are handled here.
 */
#include "Overlay/FocusDimPanel.h"

#include "Overlay/FocusDimView.h"

FocusDimPanel::FocusDimPanel(
    FloatingPanels &panels, Scheduler &scheduler, const QRectF &frameAX, double dimOpacity, QWidget *parent)
    : FloatingPanel(panels, scheduler,
        FloatingPanels::Options{FloatingPanels::Level::Dimming, true, QStringLiteral("Focus Dim")}, parent)
    , m_view(new FocusDimView(scheduler, this))
{
    setPanelGeometry(frameAX.toAlignedRect());
    // A hidden widget gets its resize event only when it is about to be shown, so the view is
    // sized here too.
    m_view->setGeometry(rect());
    m_view->setDimOpacity(dimOpacity);
    connect(this, &FloatingPanel::translucencyChanged, this, [this](bool translucent) {
        if (!translucent)
            dismiss();
    });
}

void FocusDimPanel::resizeEvent(QResizeEvent *event)
{
    FloatingPanel::resizeEvent(event);
    m_view->setGeometry(rect());
}

void FocusDimPanel::setHole(const std::optional<QRectF> &hole, bool animated)
{
    m_view->setHole(hole);
    m_view->updatePath(animated);
}

void FocusDimPanel::setDimOpacity(double opacity)
{
    m_view->setDimOpacity(opacity);
}

void FocusDimPanel::setDimArea(const QRegion &area)
{
    m_view->setDimArea(area);
}

void FocusDimPanel::retire(std::chrono::milliseconds duration)
{
    if (!isVisible()) {
        deleteLater();
        return;
    }
    // Connected before the fade starts: without a compositor a fade is instant, so fadedOut()
    // could come within fadeOut() itself.
    connect(this, &FloatingPanel::fadedOut, this, &QObject::deleteLater);
    // A compositor that goes mid-fade hides the panel at once.
    connect(this, &FloatingPanel::translucencyChanged, this, &QObject::deleteLater);
    fadeOut(duration);
}
