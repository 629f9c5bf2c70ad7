/*
 * Matches bindings, which name a display by its UUID, with the connected screens, which the editor
 * addresses by position. Nothing is cached: each query reads the store and the display manager
 * again, so an answer holds only until one of them changes. Removals edit a copy of the binding
 * list, hand it back to the store and save. The reference size and the aspect both start from the
 * layout's first binding and fall back step by step, so they have a value even with no screen
 * connected.
 */
#include "Editor/LayoutBindings.h"

#include "Display/DisplayManager.h"
#include "Editor/LayoutIndex.h"
#include "Localization/L10n.h"
#include "Persistence/LayoutStore.h"

#include <algorithm>

namespace {

// An empty frame gives no ratio, so the caller moves on to its next choice instead of dividing by
// zero.
std::optional<double> frameRatio(const QRectF &frame)
{
    if (frame.width() > 0 && frame.height() > 0)
        return frame.width() / frame.height();
    return std::nullopt;
}

} // namespace

LayoutBindings::LayoutBindings(LayoutStore &store, DisplayManager &displays)
    : m_store(store)
    , m_displays(displays)
{ }

QList<int> LayoutBindings::assignedDisplayIndices(const Layout &layout) const
{
    // A layout without connected displays has no entry in the hash, and value() then gives an
    // empty list.
    return assignedDisplayIndicesByLayout().value(layout.id);
}

QHash<QUuid, QList<int>> LayoutBindings::assignedDisplayIndicesByLayout() const
{
    QHash<QUuid, QList<int>> positions;
    const auto index = m_store.activeProfileIndex();
    // Without an active profile there are no bindings to show, so every layout reads as unbound.
    if (!index)
        return positions;
    const QList<Screen> &screens = m_displays.screens();
    for (const DisplayBinding &binding : m_store.profiles().at(*index).bindings) {
        for (int i = 0; i < screens.size(); ++i) {
            // A screen without a readable UUID matches nothing; a display not connected adds nothing.
            if (DisplayManager::displayUUID(screens[i]) == binding.displayUUID) {
                positions[binding.layoutID].append(i);
                // One binding adds at most one position, that of the first screen that matches.
                break;
            }
        }
    }
    // Positions arrive in the order of the bindings: displays bound as third and then first give
    // [2, 0] until this sort makes it [0, 2].
    for (QList<int> &list : positions)
        std::sort(list.begin(), list.end());
    return positions;
}

QString LayoutBindings::layoutRowValue(qsizetype zoneCount, const QList<int> &boundDisplays)
{
    const QString zones = L10n::plural("%n zone", "%n zones", zoneCount);
    if (boundDisplays.isEmpty())
        return zones;
    QStringList numbers;
    for (int position : boundDisplays)
        numbers.append(QString::number(position + 1));
    const QString list = numbers.join(QStringLiteral(", "));
    // Both texts go into one arg() call, which fills the markers in a single pass, so nothing
    // inside the first text can be taken for a marker.
    return boundDisplays.size() == 1 ? L10n::text("%1, bound to display %2").arg(zones, list)
                                     : L10n::text("%1, bound to displays %2").arg(zones, list);
}

void LayoutBindings::toggleBinding(const QString &uuid, const QUuid &layoutID)
{
    QList<DisplayBinding> bindings = m_store.bindings();
    // Display and layout must both match. A display bound to some other layout counts as not bound
    // here, so the toggle moves it rather than freeing it.
    const bool boundHere = std::any_of(bindings.cbegin(), bindings.cend(),
        [&](const DisplayBinding &b) { return b.displayUUID == uuid && b.layoutID == layoutID; });
    if (!boundHere) {
        m_store.bind(uuid, layoutID);
        return;
    }
    bindings.removeIf([&](const DisplayBinding &b) { return b.displayUUID == uuid; });
    m_store.setBindings(std::move(bindings));
    m_store.save();
}

bool LayoutBindings::hasAnyBinding(const QUuid &layoutID) const
{
    // The local copy makes both iterators below belong to the same list.
    const QList<DisplayBinding> bindings = m_store.bindings();
    return std::any_of(
        bindings.cbegin(), bindings.cend(), [&](const DisplayBinding &b) { return b.layoutID == layoutID; });
}

void LayoutBindings::removeAllBindings(const QUuid &layoutID)
{
    QList<DisplayBinding> bindings = m_store.bindings();
    bindings.removeIf([&](const DisplayBinding &b) { return b.layoutID == layoutID; });
    m_store.setBindings(std::move(bindings));
    m_store.save();
}

QList<LayoutBindings::BoundScreen> LayoutBindings::boundScreens(const QUuid &layoutID) const
{
    QList<BoundScreen> bound;
    const QList<Screen> &screens = m_displays.screens();
    for (const DisplayBinding &binding : m_store.bindings()) {
        if (binding.layoutID != layoutID)
            continue;
        for (qsizetype i = 0; i < screens.size(); ++i) {
            if (DisplayManager::displayUUID(screens[i]) == binding.displayUUID) {
                bound.append(BoundScreen{i, screens[i]});
                break;
            }
        }
    }
    // Two bindings of the same display have equal positions; the stable sort keeps them in binding
    // order.
    std::stable_sort(bound.begin(), bound.end(),
        [](const BoundScreen &a, const BoundScreen &b) { return a.displayIdx < b.displayIdx; });
    return bound;
}

QList<LayoutBindings::DisplayChip> LayoutBindings::displayChips(qsizetype layoutIdx) const
{
    const QList<Layout> &layouts = m_store.layouts();
    // A null id stands for no layout: no binding holds one.
    const QUuid layoutID = LayoutIndex::valid(layoutIdx, layouts.size()) ? layouts[layoutIdx].id : QUuid();
    const QList<DisplayBinding> bindings = m_store.bindings();
    QList<DisplayChip> chips;
    const QList<Screen> screens = m_displays.screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const std::optional<QString> uuid = DisplayManager::displayUUID(screens[i]);
        // Skipped without renumbering: if the second of three screens has no UUID, the chips carry
        // the indices 0 and 2.
        if (!uuid)
            continue;
        // The null test keeps all chips inactive when there is no layout, whatever the bindings
        // hold.
        const bool active = !layoutID.isNull()
            && std::any_of(bindings.cbegin(), bindings.cend(),
                [&](const DisplayBinding &b) { return b.displayUUID == *uuid && b.layoutID == layoutID; });
        chips.append(DisplayChip{i, screens[i].name, *uuid, active});
    }
    return chips;
}

std::optional<Screen> LayoutBindings::firstBoundScreen(qsizetype layoutIdx) const
{
    const QList<Layout> &layouts = m_store.layouts();
    if (!LayoutIndex::valid(layoutIdx, layouts.size()))
        return std::nullopt;
    const QUuid layoutID = layouts[layoutIdx].id;
    const QList<DisplayBinding> bindings = m_store.bindings();
    // The binding is chosen before any screen is looked at. If the first one names an absent
    // display and the second a connected one, the result is none and the callers use their
    // fallbacks.
    const auto binding = std::find_if(
        bindings.cbegin(), bindings.cend(), [&](const DisplayBinding &b) { return b.layoutID == layoutID; });
    if (binding == bindings.cend())
        return std::nullopt;
    for (const Screen &screen : m_displays.screens()) {
        if (DisplayManager::displayUUID(screen) == binding->displayUUID)
            return screen;
    }
    return std::nullopt;
}

LayoutBindings::ReferenceDisplay LayoutBindings::referenceDisplay(qsizetype layoutIdx) const
{
    // This takes the visible frame, while displayAspect() takes the whole frame. On a 1920×1080
    // screen with a 40 px panel the size is 1920×1040, yet the aspect stays 16:9.
    if (const auto screen = firstBoundScreen(layoutIdx))
        return {screen->visibleFrame.size(), screen->name};
    const QList<Screen> screens = m_displays.currentScreens();
    if (!screens.isEmpty())
        return {screens.first().visibleFrame.size(), L10n::text("primary display")};
    return {QSizeF(1920, 1080), L10n::text("1920×1080 (assumed)")};
}

double LayoutBindings::displayAspect(qsizetype layoutIdx) const
{
    if (const auto screen = firstBoundScreen(layoutIdx)) {
        // A bound screen with an empty frame does not end the search; the first current screen is
        // tried next, then the constant.
        if (const auto ratio = frameRatio(screen->frame))
            return *ratio;
    }
    const QList<Screen> screens = m_displays.currentScreens();
    if (!screens.isEmpty()) {
        if (const auto ratio = frameRatio(screens.first().frame))
            return *ratio;
    }
    return 1.6;
}
