#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QUuid>

class ZoneOverlayView;

// The overlay as assistive technology sees it: one group, "Snap zone overlay", whose children are
// the zone tiles in zone order, each announced by number and name, with whether it is selected
// and whether the pointer is inside it.
class ZoneOverlayAccessible : public QAccessibleWidget
{
public:
    explicit ZoneOverlayAccessible(ZoneOverlayView *view);
    ~ZoneOverlayAccessible() override;

    // Makes Qt build this interface for every ZoneOverlayView; safe to call more than once.
    static void installFactory();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

    ZoneOverlayView *view() const;

private:
    // One interface per zone id, kept while the view lives.
    mutable QHash<QUuid, QAccessible::Id> m_zoneIds;
};
