#pragma once

#include "Display/Screen.h"
#include "Models/Layout.h"

#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <optional>

class DisplayManager;
class LayoutStore;

// The active profile's display bindings as the editor shows and changes them. None of these is
// an undo step: bindings are outside the history, so undoing a deletion brings a layout back
// without them.
class LayoutBindings
{
public:
    // The display whose px the inspector shows and a nudge steps by.
    struct ReferenceDisplay
    {
        QSizeF size;
        QString label;
    };

    // A connected display the active profile binds a layout to.
    struct BoundScreen
    {
        qsizetype displayIdx = 0; // position in the display manager's list; shown as +1
        Screen screen;
        friend bool operator==(const BoundScreen &, const BoundScreen &) = default;
    };

    // One display of the apply bar: its position among the connected screens (the chip shows
    // position + 1), its name and UUID, and whether the active profile binds it to the layout.
    struct DisplayChip
    {
        qsizetype index = 0;
        QString name;
        QString displayUUID;
        bool isActive = false;
        friend bool operator==(const DisplayChip &, const DisplayChip &) = default;
    };

    LayoutBindings(LayoutStore &store, DisplayManager &displays);

    // Sorted positions in the screen list of the connected displays bound to the layout.
    QList<int> assignedDisplayIndices(const Layout &layout) const;
    // The same for every layout that has any, by layout id, worked out in one pass.
    QHash<QUuid, QList<int>> assignedDisplayIndicesByLayout() const;
    // "3 zones, bound to displays 1, 3" for the positions (0-based) given.
    static QString layoutRowValue(qsizetype zoneCount, const QList<int> &boundDisplays);
    // Unbinds the display when it is bound to the layout (every binding of that display goes),
    // else binds it there, taking it from any other layout.
    void toggleBinding(const QString &uuid, const QUuid &layoutID);
    bool hasAnyBinding(const QUuid &layoutID) const;
    void removeAllBindings(const QUuid &layoutID);
    // The connected displays the active profile binds the layout to, by display position.
    QList<BoundScreen> boundScreens(const QUuid &layoutID) const;
    // The chips for the layout at `layoutIdx`, in screen order; a screen without a UUID has none
    // but keeps its number. All inactive for an index that is no longer valid.
    QList<DisplayChip> displayChips(qsizetype layoutIdx) const;

    // The display of the layout's first binding, else the system's first screen, else an
    // assumed 1920×1080.
    ReferenceDisplay referenceDisplay(qsizetype layoutIdx) const;
    // Width over height of the display of the layout's first binding, else of the system's first
    // screen, else 1.6.
    double displayAspect(qsizetype layoutIdx) const;

private:
    // The connected screen of the layout's first binding. Only the first binding counts, even
    // when it names a display that is away.
    std::optional<Screen> firstBoundScreen(qsizetype layoutIdx) const;

    LayoutStore &m_store;
    DisplayManager &m_displays;
};
