/*
 * Draws a set of zones as small rounded tiles, reusing images of pieces drawn before. For each
 * tile paint works out the rectangle, gets an image for its size, pixel ratio and colours, and
 * places that on a whole device pixel. A missing image is rendered at its own origin, without the
 * tile's position, so one image serves equal tiles wherever they lie. The images are shared by all
 * previews.
 */
#include "Editor/ZoneShapePreview.h"

#include "Settings/DesignSystem.h"

#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ZoneShapePreview {

namespace {

enum class Piece { colourTile, monochromeTile, backdrop };

// Whatever can change a piece's pixels has to be part of the key, or an image drawn for other
// conditions would be returned. The radii and opacities are fixed for each piece and need no
// field.
struct PieceKey
{
    QSize pixels;
    qreal ratio;
    Piece piece;
    QRgb fill;
    QRgb accent;

    friend bool operator==(const PieceKey &, const PieceKey &) = default;
};

// Covers the same fields as the comparison, so equal keys hash alike; a new field belongs in both.
size_t qHash(const PieceKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.pixels.width(), key.pixels.height(), key.ratio, int(key.piece), key.fill, key.accent);
}

void drawPiece(QPainter &painter, const QRectF &t, Piece piece, const QPalette &palette)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (piece == Piece::backdrop) {
        const DS::Shape backdrop = DS::Shape::rounded(7);
        painter.fillPath(backdrop.path(t), DS::primary(palette, 0.04));
        DS::strokeBorder(painter, t, backdrop, 0.5, DS::primary(palette, 0.08));
        return;
    }
    if (piece == Piece::monochromeTile) {
        painter.fillPath(DS::Shape::rounded(2.5).path(t), DS::primary(palette, 0.8));
        return;
    }
    const DS::Shape shape = DS::Shape::rounded(4);
    QLinearGradient fill(t.topLeft(), t.bottomLeft());
    fill.setColorAt(0, DS::accent(palette, 0.30));
    fill.setColorAt(1, DS::accent(palette, 0.16));
    painter.fillPath(shape.path(t), fill);
    DS::strokeBorder(painter, t, shape, 1, DS::accent(palette, 0.65));
}

// The backdrop and the tiles are kept as images by size and colours. A preview repaints at every
// step of a zone drag (the card of the layout being edited), where the backdrop and every tile but
// the dragged one keep their size, and drawing an image is many times cheaper than filling and
// stroking a rounded outline.
const QImage &pieceImage(const QSizeF &size, qreal ratio, Piece piece, const QPalette &palette)
{
    // The map has no lock, so calls have to stay on one thread. A returned reference holds only
    // until the next call, which may clear the map or insert into it; paint therefore draws each
    // image at once.
    static QHash<PieceKey, QImage> cache;
    // Rounding to device pixels lets nearly equal sizes share an image: 40.2 wide at ratio 2 gives
    // 80 pixels, as 40 does. The floor of one pixel avoids a null image, which cannot be painted
    // on.
    const QSize pixels(std::max(1, qRound(size.width() * ratio)), std::max(1, qRound(size.height() * ratio)));
    const PieceKey key{pixels, ratio, piece, DS::primary(palette).rgba(), DS::accent(palette).rgba()};
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    // A zone being resized can add a new size at every step, so the map is emptied once it has
    // grown past 512 images.
    if (cache.size() > 512)
        cache.clear();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // The scope ends the painter before the image is moved into the map.
        QPainter p(&image);
        drawPiece(p, QRectF(QPointF(0, 0), QSizeF(pixels) / ratio), piece, palette);
    }
    return *cache.insert(key, std::move(image));
}

} // namespace

QRectF tile(const Zone &zone, const QSizeF &size)
{
    const QRectF &r = zone.rect;
    // In a preview 100 wide, a left and a right half run from 1.5 to 48.5 and from 51.5 to 98.5.
    const qreal w = std::max<qreal>(0, r.width() * size.width() - 3);
    const qreal h = std::max<qreal>(0, r.height() * size.height() - 3);
    return QRectF(r.x() * size.width() + 1.5, r.y() * size.height() + 1.5, w, h);
}

void paint(QPainter &painter, const QRectF &bounds, const QList<Zone> &zones, bool monochrome, const QPalette &palette)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // On whole device pixels, so the images land sharp.
    const auto place = [ratio](const QPointF &p) {
        return QPointF(std::round(p.x() * ratio) / ratio, std::round(p.y() * ratio) / ratio);
    };
    if (!monochrome && !bounds.isEmpty())
        DS::drawKeptImage(painter, place(bounds.topLeft()), pieceImage(bounds.size(), ratio, Piece::backdrop, palette));
    const Piece piece = monochrome ? Piece::monochromeTile : Piece::colourTile;
    for (const Zone &zone : zones) {
        const QRectF t = tile(zone, bounds.size()).translated(bounds.topLeft());
        // Skips tiles that the inset left without width or height; pieceImage would otherwise give
        // them one pixel.
        if (!t.isEmpty())
            DS::drawKeptImage(painter, place(t.topLeft()), pieceImage(t.size(), ratio, piece, palette));
    }
}

} // namespace ZoneShapePreview
