#include "Overlay/SnapGhostController.h"

#include "Overlay/OverlayAccent.h"
#include "Overlay/SnapGhostGeometry.h"
#include "Overlay/SnapGhostPanel.h"
#include "Platform/ReducedMotion.h"
#include "Platform/Scheduler.h"
#include "Settings/Preferences.h"

#include <QPointer>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// From its first showing; by then the fade has long finished.
constexpr std::chrono::milliseconds ghostLifetime = 500ms;

} // namespace

SnapGhostController::SnapGhostController(const Preferences &preferences, const ReducedMotion &reducedMotion,
    FloatingPanels &panels, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_reducedMotion(reducedMotion)
    , m_panels(panels)
    , m_scheduler(scheduler)
{ }

SnapGhostController::~SnapGhostController() = default;

void SnapGhostController::animate(const QRectF &fromAX, const QRectF &toAX)
{
    if (!m_preferences.animateSnaps())
        return;
    if (m_reducedMotion.isReduced())
        return;
    if (!SnapGhostGeometry::isWorthAGhost(fromAX, toAX))
        return;

    // Window space is where our own panels are placed, so the frames need no conversion.
    const QRect frame = SnapGhostGeometry::panelFrame(fromAX, toAX).toAlignedRect();
    auto panel = std::make_unique<SnapGhostPanel>(
        m_panels, m_scheduler, frame, fromAX, toAX, OverlayAccent::color(m_preferences));
    SnapGhostPanel *ghost = panel.get();
    m_inFlight.push_back(std::move(panel));

    // Showing a new native window can take long (a compositor redirects it); inside the mover
    // that would hold up the very move the ghost marks.
    QPointer<SnapGhostController> self(this);
    m_scheduler.after(0ms, [self, ghost] {
        if (self)
            self->start(ghost);
    });
}

std::vector<SnapGhostPanel *> SnapGhostController::inFlight() const
{
    std::vector<SnapGhostPanel *> panels;
    for (const auto &panel : m_inFlight)
        panels.push_back(panel.get());
    return panels;
}

void SnapGhostController::start(SnapGhostPanel *panel)
{
    const auto it = std::find_if(
        m_inFlight.begin(), m_inFlight.end(), [panel](const auto &entry) { return entry.get() == panel; });
    if (it == m_inFlight.end())
        return;
    panel->start();
    QPointer<SnapGhostController> self(this);
    m_scheduler.after(ghostLifetime, [self, panel] {
        if (self)
            self->remove(panel);
    });
}

void SnapGhostController::remove(SnapGhostPanel *panel)
{
    const auto it = std::find_if(
        m_inFlight.begin(), m_inFlight.end(), [panel](const auto &entry) { return entry.get() == panel; });
    if (it == m_inFlight.end())
        return;
    (*it)->dismiss();
    m_inFlight.erase(it);
}
