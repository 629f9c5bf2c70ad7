#pragma once

#include "Overlay/SeamHandle.h"
#include "Platform/FloatingPanels.h"
#include "Platform/Scheduler.h"

// Makes every seam handle a SeamHandlePanel on the desktop's floating panels.
class SeamHandlePanels final : public SeamHandleFactory
{
public:
    SeamHandlePanels(FloatingPanels &panels, Scheduler &scheduler);
    std::unique_ptr<SeamHandle> makeHandle(const QString &seamID, const SeamHandle::Look &look) override;

private:
    FloatingPanels &m_panels;
    Scheduler &m_scheduler;
};
