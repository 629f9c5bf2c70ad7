#pragma once

#include <QHash>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>

class QPainter;
class QPalette;
struct Zone;

// What the layout canvas draws, and the pictures it keeps of it: the backdrop, the card with
// the display's shape and the grid guide as one layer, and one tile per zone. A zone drag then
// repaints with blits: a moved tile is two, a resized one is one new tile. The pictures are
// kept until clear(); a tile is drawn anew when anything it shows differs.
class LayoutCanvasPictures
{
public:
    // Room around a tile's picture for its shadow and, on the selected tile, the handles.
    static constexpr int tileMargin = 10;

    // The surface behind the card, also behind the page's empty state.
    static void paintBackdrop(QPainter &painter, const QSizeF &size, const QPalette &palette);
    // Where a tile is painted: whole device-independent pixels, so a cached tile lands sharply.
    static QRectF snapped(const QRectF &frame);
    // The position badge of the tile painted at `frame`.
    static QRectF badgeRect(const QRectF &frame);
    // The selected zone's corner handles, `handleSize` across, around `frame`.
    static void paintHandles(QPainter &painter, const QRectF &frame, double handleSize, const QPalette &palette);

    // Forgets every picture.
    void clear();
    // The backdrop layer of a canvas of `size`; the card at `card` when a layout is shown, with
    // the grid guide of `gridDivisions` cells when there is one to show.
    const QPixmap &staticLayer(const QSize &size, qreal dpr, const QPalette &palette, const std::optional<QRectF> &card,
        std::optional<int> gridDivisions);
    // The tile of `zone`, the `position`th of its layout, painted at `frame` (snapped), with its
    // margin on every side.
    const QPixmap &tile(
        const Zone &zone, qsizetype position, const QRectF &frame, bool selected, qreal dpr, const QPalette &palette);
    // Whether the zone's kept tile shows another title than the zone's.
    bool showsOtherTitle(const Zone &zone) const;

private:
    struct TileKey
    {
        QSize size;
        bool selected = false;
        qsizetype position = 0;
        QString title;
        QString sizeText;
        friend bool operator==(const TileKey &, const TileKey &) = default;
    };
    struct Tile
    {
        TileKey key;
        QPixmap pixmap;
    };

    QPixmap m_staticLayer;
    QHash<QUuid, Tile> m_tiles;
};
