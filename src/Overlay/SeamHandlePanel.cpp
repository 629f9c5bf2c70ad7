#include "Overlay/SeamHandlePanel.h"

#include "Overlay/SeamHandleView.h"

SeamHandlePanel::SeamHandlePanel(
    FloatingPanels &panels, Scheduler &scheduler, const QString &seamID, const SeamHandle::Look &look)
    : FloatingPanel(panels, scheduler,
        FloatingPanels::Options{FloatingPanels::Level::SeamHandles, false, QStringLiteral("Seam Handle")})
    , m_seamID(seamID)
    , m_view(new SeamHandleView(look.axis, look.accent, look.opacity, this))
{
    m_view->setOpaqueForm(!isTranslucent());
    connect(this, &FloatingPanel::translucencyChanged, m_view,
        [view = m_view](bool translucent) { view->setOpaqueForm(!translucent); });
    connect(m_view, &SeamHandleView::dragBegan, this, [this] {
        if (onDragBegan)
            onDragBegan();
    });
    connect(m_view, &SeamHandleView::dragMoved, this, [this] {
        if (onDragMoved)
            onDragMoved();
    });
    connect(m_view, &SeamHandleView::dragEnded, this, [this] {
        if (onDragEnded)
            onDragEnded();
    });
}

SeamHandlePanel::~SeamHandlePanel()
{
    dismiss();
}

SeamHandle::Look SeamHandlePanel::look() const
{
    return SeamHandle::Look{m_view->axis(), m_view->accent(), m_view->opacity()};
}

void SeamHandlePanel::setLook(const SeamHandle::Look &look)
{
    m_view->setLook(look.axis, look.accent, look.opacity);
}

void SeamHandlePanel::setFrame(const QRect &frame)
{
    setGeometry(frame);
}

void SeamHandlePanel::resizeEvent(QResizeEvent *event)
{
    FloatingPanel::resizeEvent(event);
    m_view->setGeometry(rect());
}
