#pragma once

#include "Models/Layout.h"

#include <QObject>
#include <QUuid>

#include <optional>

class DisplayManager;
class LayoutStore;

// The Layouts page's selected layout and zone. Selecting another layout clears the zone
// selection; re-selecting the same one keeps it. A new page opens on the layout bound to the
// first screen, else the first layout.
class EditorSelection : public QObject
{
    Q_OBJECT
public:
    EditorSelection(LayoutStore &store, DisplayManager &displays, QObject *parent = nullptr);

    const std::optional<QUuid> &layoutID() const { return m_layoutID; }
    void setLayoutID(std::optional<QUuid> id);
    const std::optional<QUuid> &zoneID() const { return m_zoneID; }
    void setZoneID(std::optional<QUuid> id);
    // That layout with no zone selected, even when it was selected already.
    void selectLayout(std::optional<QUuid> id);
    // The index of the selected layout in the store; none when nothing is selected or it is gone.
    std::optional<qsizetype> currentIndex() const;
    // The store's list was replaced wholesale (undo, redo): a selected layout that is gone gives
    // way to the first of `layouts`, a selected zone that is gone to none.
    void keepValidIn(const QList<Layout> &layouts);

Q_SIGNALS:
    void changed();

private:
    LayoutStore &m_store;
    std::optional<QUuid> m_layoutID;
    std::optional<QUuid> m_zoneID;
};
