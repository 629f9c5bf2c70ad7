#include "Overlay/OverlayPreviewMonitor.h"

#include "Display/ScreenSpace.h"
#include "Logging/Log.h"
#include "Overlay/ZoneOverlayController.h"
#include "Platform/PointerMonitor.h"
#include "Settings/Preferences.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace {

// Shorter holds are ordinary use of the modifier (typing a capital), not a wish to see zones.
constexpr double minimumDelay = 0.1;
constexpr int leftButton = 1;
constexpr int rightButton = 3;

// The pointer reports window space; the overlay takes screen space. The flip is its own inverse.
QPointF screenPoint(const DisplaySystem &displays, const QPointF &windowPoint)
{
    return ScreenSpace::axPoint(displays, windowPoint);
}

} // namespace

OverlayPreviewMonitor::OverlayPreviewMonitor(ZoneOverlayController &overlay, const Preferences &preferences,
    PointerMonitor &pointer, const DisplaySystem &displays, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_overlay(overlay)
    , m_preferences(preferences)
    , m_pointer(pointer)
    , m_displays(displays)
    , m_scheduler(scheduler)
{ }

OverlayPreviewMonitor::~OverlayPreviewMonitor()
{
    stop();
}

void OverlayPreviewMonitor::start()
{
    if (m_running)
        return;
    m_running = true;
    m_connections << connect(&m_pointer, &PointerMonitor::buttonPressed, this,
        [this](int button, const QPointF &) { buttonPressed(button); });
    m_connections << connect(&m_pointer, &PointerMonitor::buttonReleased, this,
        [this](int button, const QPointF &) { buttonReleased(button); });
    m_connections << connect(&m_pointer, &PointerMonitor::pointerMoved, this, [this] { pointerMoved(); });
    m_connections << connect(
        &m_pointer, &PointerMonitor::modifiersChanged, this, [this] { updateForModifierStateIfOn(); });
    m_pointer.start();
}

void OverlayPreviewMonitor::stop()
{
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_running = false;
    teardown();
}

bool OverlayPreviewMonitor::isFeatureOn() const
{
    return m_preferences.holdToPreviewEnabled() && m_preferences.snapModifier() != SnapModifier::none;
}

bool OverlayPreviewMonitor::isSnapModifierHeldAlone(std::uint64_t flags) const
{
    // Caps Lock and the other bits do not count; a second modifier among the five does.
    return (flags & allSnapModifierFlags) == ::flags(m_preferences.snapModifier());
}

bool OverlayPreviewMonitor::tearDownIfFeatureOff()
{
    if (isFeatureOn())
        return false;
    // Turning the feature off takes effect at the next event.
    teardown();
    return true;
}

void OverlayPreviewMonitor::buttonPressed(int button)
{
    if (tearDownIfFeatureOff())
        return;
    if (button == leftButton || button == rightButton)
        teardown();
}

void OverlayPreviewMonitor::buttonReleased(int button)
{
    if (tearDownIfFeatureOff())
        return;
    // A release cancels a show still waiting; one already shown stays.
    if (button == leftButton && m_pendingShow) {
        m_scheduler.cancel(m_pendingShow);
        m_pendingShow = 0;
    }
}

void OverlayPreviewMonitor::pointerMoved()
{
    if (tearDownIfFeatureOff())
        return;
    const PointerMonitor::State state = m_pointer.state();
    // Motion with the left button down is a drag, which is the drag monitor's.
    if (state.buttons & (1u << (leftButton - 1))) {
        teardown();
        return;
    }
    if (m_isShowing)
        m_overlay.updateHover(screenPoint(m_displays, state.position));
}

void OverlayPreviewMonitor::updateForModifierStateIfOn()
{
    if (tearDownIfFeatureOff())
        return;
    updateForModifierState();
}

void OverlayPreviewMonitor::updateForModifierState()
{
    const PointerMonitor::State state = m_pointer.state();
    if (state.buttons != 0 || m_preferences.snapModifier() == SnapModifier::none) {
        teardown();
        return;
    }
    if (!isSnapModifierHeldAlone(state.modifierFlags)) {
        // Marks a hold that will never show the overlay, which leaves nothing else to see.
        if (isHeld(m_preferences.snapModifier(), state.modifierFlags))
            Log::app().debug(QStringLiteral("Zone overlay not armed: another modifier is held with the snap modifier"));
        teardown();
        return;
    }
    if (m_isShowing || m_pendingShow)
        return;
    const double delay = std::max(m_preferences.holdToPreviewDelay(), minimumDelay);
    const auto ms = std::chrono::milliseconds(std::isfinite(delay) ? std::llround(delay * 1000) : 100);
    QPointer<OverlayPreviewMonitor> self(this);
    m_pendingShow = m_scheduler.after(ms, [self] {
        if (self)
            self->showNow();
    });
    // The delay is spent drawing the zones the show will bring (the first time, the panel's
    // pictures and its window's pixels), so the zones show when it ends.
    m_overlay.prepareShow(screenPoint(m_displays, state.position));
}

void OverlayPreviewMonitor::showNow()
{
    m_pendingShow = 0;
    if (!isFeatureOn())
        return;
    // The overlay follows the pointer, so motion is wanted while it shows; it is asked for before
    // the pointer is read and the overlay shown, or a move made as soon as the overlay appears
    // (on a busy machine, before motion was followed) would leave it on the wrong display.
    m_pointer.setMotionWanted(true);
    const PointerMonitor::State state = m_pointer.state();
    if (!isSnapModifierHeldAlone(state.modifierFlags) || state.buttons != 0) {
        m_pointer.setMotionWanted(false);
        return;
    }
    m_overlay.show(screenPoint(m_displays, state.position));
    m_isShowing = true;
}

void OverlayPreviewMonitor::teardown()
{
    if (m_pendingShow) {
        m_scheduler.cancel(m_pendingShow);
        m_pendingShow = 0;
    }
    if (!m_isShowing)
        return;
    // Marks the moment the hold was seen to end: the desktop may report the key late, and until
    // then the overlay is rightly still shown.
    Log::app().debug(QStringLiteral("Zone overlay hold ended"));
    m_overlay.hide();
    m_isShowing = false;
    m_pointer.setMotionWanted(false);
}
