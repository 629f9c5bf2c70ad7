#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QUuid>

class LayoutCanvas;

// The canvas as assistive technology sees it: a group named after the layout whose children
// are its zone tiles, one button each, in zone order. The card, the grid and the handles are
// decoration and have no element.
class LayoutCanvasAccessible : public QAccessibleWidget
{
public:
    explicit LayoutCanvasAccessible(LayoutCanvas *canvas);
    ~LayoutCanvasAccessible() override;

    // Makes Qt build this interface for every LayoutCanvas; safe to call more than once.
    static void installFactory();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    LayoutCanvas *canvas() const;

private:
    // One interface per zone id, kept for the canvas's life so that assistive tools can hold on
    // to an element while the zone exists.
    mutable QHash<QUuid, QAccessible::Id> m_zoneIds;
};
