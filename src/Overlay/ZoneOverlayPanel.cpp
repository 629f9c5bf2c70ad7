#include "Overlay/ZoneOverlayPanel.h"

#include "Overlay/ZoneOverlayView.h"

ZoneOverlayPanel::ZoneOverlayPanel(FloatingPanels &panels, Scheduler &scheduler, QWidget *parent)
    : FloatingPanel(panels, scheduler,
        FloatingPanels::Options{FloatingPanels::Level::Overlay, true, QStringLiteral("Zone Overlay")}, parent)
    , m_view(new ZoneOverlayView(scheduler, this))
{
    m_view->setOpaqueForm(!isTranslucent());
    connect(this, &FloatingPanel::translucencyChanged, this, [this](bool translucent) {
        // The native window was made again: shown at full opacity if it was shown, hidden if it
        // was fading out.
        m_fadingOut = false;
        m_view->setOpaqueForm(!translucent);
        updateShape();
        // The first show after the change must be as quick as any other.
        if (!QWidget::isVisible())
            prepare();
    });
    connect(this, &FloatingPanel::fadedOut, this, [this] { m_fadingOut = false; });
    // The opaque form's shape follows what is drawn.
    connect(m_view, &ZoneOverlayView::repaintRequested, this, [this] {
        if (!isTranslucent())
            updateShape();
    });
}

void ZoneOverlayPanel::setFrame(const QRectF &frame)
{
    setPanelGeometry(frame.toAlignedRect());
}

void ZoneOverlayPanel::setContent(const ZoneOverlayContent &content)
{
    m_view->setContent(content);
    m_nextDrawnAhead = 0;
}

void ZoneOverlayPanel::fadeIn(std::chrono::milliseconds duration)
{
    m_fadingOut = false;
    FloatingPanel::fadeIn(duration);
}

void ZoneOverlayPanel::restoreFullAlpha()
{
    m_fadingOut = false;
    present();
}

void ZoneOverlayPanel::fadeOut(std::chrono::milliseconds duration)
{
    m_fadingOut = true;
    FloatingPanel::fadeOut(duration);
    if (!QWidget::isVisible())
        m_fadingOut = false;
}

void ZoneOverlayPanel::drawAhead()
{
    if (QWidget::isVisible())
        return;
    m_view->drawAhead(false);
    preparePixels();
}

bool ZoneOverlayPanel::drawAheadForAnyZone()
{
    if (QWidget::isVisible())
        return false;
    // The looks are drawn in the font and palette the panel will show with.
    ensurePolished();
    if (m_nextDrawnAhead < m_view->zoneCount()) {
        m_view->drawAhead(m_nextDrawnAhead++, true);
        return true;
    }
    preparePixels();
    return false;
}

void ZoneOverlayPanel::setAppearance(const std::optional<QPalette> &palette)
{
    setPalette(palette.value_or(QPalette()));
    if (!palette)
        setAttribute(Qt::WA_SetPalette, false);
}

QRegion ZoneOverlayPanel::opaqueShape() const
{
    const QRegion shape = m_view->shape();
    // An empty mask would show the whole panel; one pixel off-screen shows nothing instead.
    return shape.isEmpty() ? QRegion(-1, -1, 1, 1) : shape;
}

void ZoneOverlayPanel::resizeEvent(QResizeEvent *event)
{
    m_view->setGeometry(rect());
    FloatingPanel::resizeEvent(event);
}
