/*
 * Holds only references to the panels and the scheduler, so both must outlive the factory; each
 * handle made belongs to the caller.
 */
#include "Overlay/SeamHandlePanels.h"

#include "Overlay/SeamHandlePanel.h"

SeamHandlePanels::SeamHandlePanels(FloatingPanels &panels, Scheduler &scheduler)
    : m_panels(panels)
    , m_scheduler(scheduler)
{ }

std::unique_ptr<SeamHandle> SeamHandlePanels::makeHandle(const QString &seamID, const SeamHandle::Look &look)
{
    return std::make_unique<SeamHandlePanel>(m_panels, m_scheduler, seamID, look);
}
