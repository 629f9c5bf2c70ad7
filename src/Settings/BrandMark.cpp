/*
 * Draws the brand glyph as vector shapes on an 18-unit grid, so one set of coordinates serves
 * every size; the icon is built from repeated calls to the image function.
 */
#include "Settings/BrandMark.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace BrandMark {

QImage image(int size, const QColor &color, qreal devicePixelRatio, const std::optional<QColor> &outline)
{
    // Kept to at least one pixel, since an empty image cannot be painted on; 18 at a ratio of 1.5
    // gives 27.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Logical units: the painter applies the image's pixel ratio itself, so multiplying by it here
    // would scale twice.
    const qreal u = size / 18.0;

    // The frame: the outer outline less its opening, wider at the bottom like a display's chin.
    QPainterPath frame;
    // Odd-even filling leaves the inner rectangle empty; its bottom edge at 13.5u against the
    // outer 17u makes the 3.5u chin.
    frame.setFillRule(Qt::OddEvenFill);
    frame.addRoundedRect(QRectF(u, 1.5 * u, 16 * u, 15.5 * u), 4 * u, 4 * u);
    frame.addRoundedRect(QRectF(2.5 * u, 3 * u, 13 * u, 10.5 * u), 2.75 * u, 2.75 * u);

    const QRectF tiles[] = {
        QRectF(5 * u, 5 * u, 3.5 * u, 6.5 * u),
        QRectF(9.5 * u, 5 * u, 3.5 * u, 2.75 * u),
        QRectF(9.5 * u, 8.75 * u, 3.5 * u, 2.75 * u),
    };
    QList<QPainterPath> shapes{frame};
    for (const QRectF &tile : tiles) {
        QPainterPath path;
        path.addRoundedRect(tile, 0.8 * u, 0.8 * u);
        shapes << path;
    }
    if (outline) {
        // Drawn first and half covered by the fill, so only a ring around each shape shows.
        const QPen ring(*outline, qMax(1.0, 1.6 * u), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        for (const QPainterPath &shape : shapes)
            painter.strokePath(shape, ring);
    }
    for (const QPainterPath &shape : shapes)
        painter.fillPath(shape, color);
    return image;
}

QIcon icon(const QColor &color, const std::optional<QColor> &outline)
{
    QIcon icon;
    // Each size is drawn afresh at ratio 1, not scaled from another.
    for (int size : {16, 18, 22, 24, 32, 48})
        icon.addPixmap(QPixmap::fromImage(image(size, color, 1.0, outline)));
    return icon;
}

} // namespace BrandMark
