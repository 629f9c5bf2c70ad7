#include "Overlay/LayoutHUDController.h"

#include "Display/ScreenSpace.h"
#include "Overlay/LayoutHUDPanel.h"
#include "Overlay/LayoutHUDView.h"
#include "Overlay/OverlayAccent.h"

#include <QPointer>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds fadeInDuration = 120ms;
constexpr std::chrono::milliseconds fadeOutDuration = 250ms;
// Counted from the start of the fade-in of the latest show.
constexpr std::chrono::milliseconds layoutShownFor = 900ms;
constexpr std::chrono::milliseconds noticeShownFor = 2500ms;

} // namespace

LayoutHUDController::LayoutHUDController(
    const Preferences &preferences, FloatingPanels &panels, const DisplaySystem &displays, Scheduler &scheduler,
    QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_panels(panels)
    , m_displays(displays)
    , m_scheduler(scheduler)
{ }

LayoutHUDController::~LayoutHUDController()
{
    for (const Scheduler::TimerId id : std::as_const(m_dismissWork))
        m_scheduler.cancel(id);
}

LayoutHUDPanel *LayoutHUDController::panel(const QString &displayUUID) const
{
    const auto it = m_panelsByDisplay.find(displayUUID);
    return it == m_panelsByDisplay.end() ? nullptr : it->second.get();
}

LayoutHUDPanel &LayoutHUDController::panelFor(const QString &displayUUID)
{
    auto &slot = m_panelsByDisplay[displayUUID];
    if (!slot) {
        slot = std::make_unique<LayoutHUDPanel>(m_panels, m_scheduler);
        applyAppearance(*slot);
        connect(slot.get(), &FloatingPanel::fadedOut, this, [this, displayUUID] { m_fadingOut.remove(displayUUID); });
    }
    return *slot;
}

void LayoutHUDController::show(const Layout &layout, const Screen &screen, const QString &displayUUID)
{
    // The accent is read at every show, so a changed accent shows on the next announcement.
    LayoutHUDPanel &hud = panelFor(displayUUID);
    hud.card().setContent(layout.name, layout.zones, OverlayAccent::color(m_preferences));
    present(hud, screen, displayUUID, layoutShownFor);
}

void LayoutHUDController::showNotice(const QString &text, const Screen &screen, const QString &displayUUID)
{
    LayoutHUDPanel &hud = panelFor(displayUUID);
    hud.card().setNotice(text);
    present(hud, screen, displayUUID, noticeShownFor);
}

void LayoutHUDController::present(
    LayoutHUDPanel &hud, const Screen &screen, const QString &displayUUID, std::chrono::milliseconds shownFor)
{
    hud.place(ScreenSpace::cocoaRect(m_displays, screen.frame).toAlignedRect());

    if (const auto pending = m_dismissWork.take(displayUUID))
        m_scheduler.cancel(pending);

    // A card already up only changes its content. One that is fading out comes back from where
    // the fade got to, rather than vanishing under the new announcement.
    if (!hud.isVisible() || m_fadingOut.contains(displayUUID)) {
        m_fadingOut.remove(displayUUID);
        hud.fadeIn(fadeInDuration);
    }

    QPointer<LayoutHUDController> self(this);
    m_dismissWork.insert(displayUUID, m_scheduler.after(shownFor, [self, displayUUID] {
        if (self)
            self->fadeOut(displayUUID);
    }));
}

void LayoutHUDController::fadeOut(const QString &displayUUID)
{
    m_dismissWork.remove(displayUUID);
    LayoutHUDPanel *hud = panel(displayUUID);
    if (!hud || !hud->isVisible())
        return;
    m_fadingOut.insert(displayUUID);
    hud->fadeOut(fadeOutDuration);
}

void LayoutHUDController::applyAppearance(const std::optional<QPalette> &appearance)
{
    m_pendingAppearance = appearance;
    for (const auto &[uuid, hud] : m_panelsByDisplay)
        applyAppearance(*hud);
}

void LayoutHUDController::applyAppearance(LayoutHUDPanel &hud) const
{
    // An empty palette resolves every colour from the application's, which follows the desktop.
    hud.setPalette(m_pendingAppearance.value_or(QPalette()));
}
