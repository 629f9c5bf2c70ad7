// Actions over all windows of a display or of a zone: tiling them into the layout and cycling
// the focus through the windows that share a zone.
#include "Hotkeys/WindowActions.h"

#include "Display/DisplayManager.h"
#include "Display/SpaceManager.h"
#include "Logging/Log.h"
#include "Persistence/LayoutStore.h"
#include "Window/AXWindow.h"
#include "Window/WindowMover.h"
#include "Window/WindowOccupancy.h"

#include <algorithm>

namespace {

// Tops closer than this (fractions of the display height) form one row.
constexpr double rowTolerance = 0.05;

// Rows from the top, then from the left.
bool tilesBefore(const QRectF &a, const QRectF &b)
{
    const QRectF p = a.normalized();
    const QRectF q = b.normalized();
    if (std::abs(p.top() - q.top()) > rowTolerance)
        return p.top() < q.top();
    return p.left() < q.left();
}

// Plain comparison of texts by Unicode scalar values after canonical normalisation.
int compareTexts(const QString &a, const QString &b)
{
    const QList<uint> p = a.normalized(QString::NormalizationForm_D).toUcs4();
    const QList<uint> q = b.normalized(QString::NormalizationForm_D).toUcs4();
    if (std::lexicographical_compare(p.begin(), p.end(), q.begin(), q.end()))
        return -1;
    if (std::lexicographical_compare(q.begin(), q.end(), p.begin(), p.end()))
        return 1;
    return 0;
}

} // namespace

void WindowActions::tileWindowsIntoActiveLayout(const Screen &on)
{
    const auto uuid = DisplayManager::displayUUID(on);
    if (!uuid)
        return;
    const auto layout = m_layoutStore.effectiveLayout(*uuid);
    if (!layout || layout->zones.isEmpty())
        return;
    QList<WindowOccupancy::OccupantWindow> windows
        = WindowOccupancy::windows(m_windows, m_displayManager.displaySystem(), on, SpaceManager::windowIDsOnActiveSpace(m_windows, m_desktops));
    if (windows.isEmpty())
        return;
    std::stable_sort(windows.begin(), windows.end(),
        [](const auto &a, const auto &b) { return tilesBefore(a.normalizedRect, b.normalizedRect); });
    QList<Zone> zones = layout->zones;
    std::stable_sort(
        zones.begin(), zones.end(), [](const Zone &a, const Zone &b) { return tilesBefore(a.rect, b.rect); });

    // More windows than zones: the extra ones start again at the first zone.
    for (qsizetype i = 0; i < windows.size(); ++i)
        m_mover.move(windows.at(i).element, zoneFrame(zones.at(i % zones.size()).rect, on), m_animation);
    Log::hotkey().info(QStringLiteral("Tiled %1 windows into %2 zones").arg(windows.size()).arg(zones.size()));
}

void WindowActions::cycleWindowsInZone(WindowRef window, Direction direction)
{
    const auto ctx = context(window);
    if (!ctx || !ctx->currentZone)
        return;
    QList<WindowOccupancy::OccupantWindow> occupants
        = WindowOccupancy::occupants(m_windows, m_displayManager.displaySystem(), ctx->currentZone->rect, ctx->screen, SpaceManager::windowIDsOnActiveSpace(m_windows, m_desktops));
    if (occupants.size() < 2)
        return;
    std::stable_sort(occupants.begin(), occupants.end(), [](const auto &a, const auto &b) {
        if (const int byName = compareTexts(a.appName, b.appName))
            return byName < 0;
        if (const int byTitle = compareTexts(a.title.value_or(QString()), b.title.value_or(QString())))
            return byTitle < 0;
        return a.ordinal < b.ordinal;
    });

    const qsizetype count = occupants.size();
    qsizetype index = -1;
    for (qsizetype i = 0; i < count; ++i) {
        if (occupants.at(i).element == window) {
            index = i;
            break;
        }
    }
    const bool forward = direction == Direction::right || direction == Direction::down;
    qsizetype next;
    if (index < 0)
        next = forward ? 0 : count - 1;
    else
        next = forward ? (index + 1) % count : (index + count - 1) % count;
    // Raising, focusing and activating the owner are one request to the window manager here.
    AXWindow::raise(m_windows, occupants.at(next).element);
}
