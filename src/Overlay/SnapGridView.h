#pragma once

#include "Models/Zone.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// The zone picker of the snap palette and the tray's snap grid: the zones of one layout as a
// mini-map of numbered tiles, numbered in the layout's stored order as the digit keys count
// them, and five quick actions (the halves and the whole display). Whatever is picked is
// reported as one unit rectangle (fractions of the visible frame, top-left origin); the view
// moves nothing itself and keeps no state, so its hosts build one per showing.
class SnapGridView : public QWidget
{
    Q_OBJECT

public:
    struct QuickAction
    {
        QString title;
        QString symbol;
        QRectF rect;
    };
    // Left, right, top and bottom half, and the whole display.
    static const QList<QuickAction> &quickActions();

    static constexpr int fixedWidth = 300;
    static constexpr QSize miniMapSize{268, 158};

    // A zone's tile in a mini-map of `mapSize`: 3 px smaller than its share of the map, so
    // neighbours show a gap, and never smaller than 2 × 2, centred on the zone's centre.
    static QRectF tileRect(const QRectF &zoneRect, const QSizeF &mapSize);

    // `accent` none: the palette's accent. `layoutName` none: no layout governs the display.
    SnapGridView(const std::optional<QString> &layoutName, const QList<Zone> &zones,
        const std::optional<QColor> &accent, bool showsKeyboardHint, std::function<void(const QRectF &)> onSnap,
        QWidget *parent = nullptr);

private:
    std::function<void(const QRectF &)> m_onSnap;
};
