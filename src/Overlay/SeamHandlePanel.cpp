#include "Overlay/SeamHandlePanel.h"

#include "Overlay/SeamHandleView.h"

#include <QEvent>

SeamHandlePanel::SeamHandlePanel(
    FloatingPanels &panels, Scheduler &scheduler, const QString &seamID, const SeamHandle::Look &look)
    : m_seamID(seamID)
    , m_panel(std::make_unique<FloatingPanel>(panels, scheduler,
          FloatingPanels::Options{FloatingPanels::Level::SeamHandles, false, QStringLiteral("Seam Handle")}))
    , m_view(new SeamHandleView(look.axis, look.accent, look.opacity, m_panel.get()))
{
    m_view->setOpaqueForm(!m_panel->isTranslucent());
    connect(m_panel.get(), &FloatingPanel::translucencyChanged, m_view,
        [view = m_view](bool translucent) { view->setOpaqueForm(!translucent); });
    connect(m_view, &SeamHandleView::dragBegan, this, &SeamHandle::dragBegan);
    connect(m_view, &SeamHandleView::dragMoved, this, &SeamHandle::dragMoved);
    connect(m_view, &SeamHandleView::dragEnded, this, &SeamHandle::dragEnded);
    m_panel->installEventFilter(this);
}

SeamHandlePanel::~SeamHandlePanel()
{
    m_panel->removeEventFilter(this);
    m_panel->dismiss();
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
    m_panel->setGeometry(frame);
}

bool SeamHandlePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel.get() && event->type() == QEvent::Resize)
        m_view->setGeometry(m_panel->rect());
    return SeamHandle::eventFilter(watched, event);
}
