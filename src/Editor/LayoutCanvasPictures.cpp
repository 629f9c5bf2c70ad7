/*
 * Paints the canvas's backdrop, card and zone tiles into pixmaps and hands the same pixmaps back
 * while they still fit. The static layer is checked by its pixel size alone, while a tile is
 * checked by its size, selection, position, texts and pixel ratio. Neither check looks at the
 * palette, and the static layer's does not look at the card or the grid, so the owner must call
 * clear() when one of those changes. The returned references point into the kept pictures: draw
 * from them before the next call to this class.
 */
#include "Editor/LayoutCanvasPictures.h"

#include "Editor/Corner.h"
#include "Editor/EditorGeometry.h"
#include "Models/Zone.h"
#include "Settings/DSBlueprintGrid.h"
#include "Settings/DesignSystem.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double tileRadius = 11;
constexpr double cardRadius = 14;
constexpr double badgeSize = 20;
constexpr double badgeInset = 8;

// Replaces the colour's alpha and does not multiply it; the colour is a copy, so the caller's
// stays as it was.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// Mixes from `a` at t = 0 to `b` at t = 1, and the result is opaque whatever the inputs' alpha.
// With black at 0.08, a channel of 0.5 becomes 0.46.
QColor blend(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t), float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// A soft shadow without a blur filter: stacked outlines that fade outwards.
void paintSoftShadow(QPainter &p, const QRectF &shape, double radius, double blur, const QPointF &offset, QColor colour)
{
    // One outline for every two units of blur, but at least four: blur 16 gives 8 and blur 8 gives
    // 4.
    const int steps = std::max(4, int(blur / 2));
    const double alpha = colour.alphaF();
    p.setPen(Qt::NoPen);
    // Runs from the widest, faintest outline inwards, and the overlaps build up the dark centre.
    // With 4 steps and alpha 0.3 the outlines get 0.0375, 0.075, 0.1125 and 0.15. Half the spread
    // goes to each side, so a tile's blur of 8 reaches 4 px out, or 6 px below with its offset,
    // which fits inside tileMargin.
    for (int i = steps; i >= 1; --i) {
        const double spread = blur * i / steps;
        colour.setAlphaF(float(alpha * 2.0 / steps * (1.0 - double(i - 1) / steps)));
        p.setBrush(colour);
        p.drawRoundedRect(shape.translated(offset).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
            radius + spread / 2, radius + spread / 2);
    }
}

} // namespace

void LayoutCanvasPictures::paintBackdrop(QPainter &p, const QSizeF &size, const QPalette &pal)
{
    // The surface below pages (the window colour a shade darker), blueprint dots and a faint
    // accent wash.
    const QRectF area(QPointF(0, 0), size);
    p.fillRect(area, blend(DS::windowBackground(pal), QColor(Qt::black), 0.08));
    DSBlueprintGrid::paint(p, size, 28, 0.8, DS::primary(pal, 0.1));
    QLinearGradient wash(QPointF(0, 0), QPointF(size.width(), size.height()));
    wash.setColorAt(0, withAlpha(DS::accent(pal), 0.06));
    wash.setColorAt(0.5, Qt::transparent);
    wash.setColorAt(1, withAlpha(DS::accent(pal), 0.04));
    p.fillRect(area, wash);
}

QRectF LayoutCanvasPictures::snapped(const QRectF &frame)
{
    // Rounds the width itself and not the right edge, so a tile that only moves keeps its size and
    // its cached picture. At x 10.4 and then 10.8 with width 50.3, the width stays 50; rounded
    // edges would give 51 and then 50. The minimum of 1 keeps a very thin zone from getting an
    // empty picture.
    return QRectF(std::round(frame.x()), std::round(frame.y()), std::max(1.0, std::round(frame.width())),
        std::max(1.0, std::round(frame.height())));
}

QRectF LayoutCanvasPictures::badgeRect(const QRectF &frame)
{
    return QRectF(frame.x() + badgeInset, frame.y() + badgeInset, badgeSize, badgeSize);
}

// tile() leaves the handles out, so they have to be painted over the finished tile.
void LayoutCanvasPictures::paintHandles(QPainter &p, const QRectF &frame, double handleSize, const QPalette &pal)
{
    p.setBrush(DS::accent(pal));
    p.setPen(QPen(Qt::white, 2));
    for (Corner::Value c : Corner::all) {
        const QPointF centre = Corner(c).of(frame);
        // The 2 px pen adds 1 px outside the radius, hence the -1: a size of 14 gives radius 6 and
        // an outer width of exactly 14.
        p.drawEllipse(centre, handleSize / 2 - 1, handleSize / 2 - 1);
    }
}

void LayoutCanvasPictures::clear()
{
    // A null pixmap is what makes staticLayer() paint again.
    m_staticLayer = QPixmap();
    m_tiles.clear();
}

bool LayoutCanvasPictures::showsOtherTitle(const Zone &zone) const
{
    const auto cached = m_tiles.constFind(zone.id);
    // False when no tile is kept for the zone, since there is then no old title on show.
    return cached != m_tiles.constEnd() && cached->key.title != EditorGeometry::zoneTitle(zone);
}

const QPixmap &LayoutCanvasPictures::staticLayer(const QSize &size, qreal dpr, const QPalette &pal,
    const std::optional<QRectF> &card, std::optional<int> gridDivisions)
{
    // Both sides round in the same way, so a fractional ratio still matches: 401 x 301 at 1.5 is
    // 602 x 452 each time. On a match the palette, card and grid arguments are ignored.
    if (!m_staticLayer.isNull() && m_staticLayer.size() == size * dpr)
        return m_staticLayer;
    m_staticLayer = QPixmap(size * dpr);
    // Set before the painter opens, so everything below is drawn in device-independent pixels.
    m_staticLayer.setDevicePixelRatio(dpr);
    const QColor accent = DS::accent(pal);
    const QColor primary = DS::primary(pal);
    const QColor window = DS::windowBackground(pal);

    QPainter p(&m_staticLayer);
    p.setRenderHint(QPainter::Antialiasing);
    paintBackdrop(p, size, pal);

    if (card) {
        paintSoftShadow(p, *card, cardRadius, 16, QPointF(0, 6), withAlpha(Qt::black, 0.1));
        p.setBrush(window);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(*card, cardRadius, cardRadius);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(primary, 0.1), 1));
        // The half-pixel inset keeps the 1 px line inside the card, and the radius shrinks with it
        // so the two curves stay parallel.
        p.drawRoundedRect(card->adjusted(0.5, 0.5, -0.5, -0.5), cardRadius - 0.5, cardRadius - 0.5);
        if (gridDivisions) {
            QPainterPath path;
            for (const QLineF &line : EditorGeometry::gridLines(*card, *gridDivisions)) {
                path.moveTo(line.p1());
                path.lineTo(line.p2());
            }
            QPen pen(withAlpha(accent, 0.15), 0.5);
            pen.setDashPattern({6, 6}); // 3 px dashes: the pattern counts in pen widths
            p.setPen(pen);
            p.drawPath(path);
        }
    }
    return m_staticLayer;
}

const QPixmap &LayoutCanvasPictures::tile(
    const Zone &zone, qsizetype position, const QRectF &frame, bool selected, qreal dpr, const QPalette &pal)
{
    // The key holds the frame's size but not its place, so dragging a whole zone reuses the
    // picture while resizing it paints a new one.
    const TileKey key{frame.size().toSize(), selected, position, EditorGeometry::zoneTitle(zone),
        EditorGeometry::zoneSizeText(zone.rect)};
    // Adds an empty entry for a zone seen for the first time; its null pixmap fails the test below
    // and so forces the first painting.
    Tile &cached = m_tiles[zone.id];
    if (cached.key == key && !cached.pixmap.isNull() && qFuzzyCompare(cached.pixmap.devicePixelRatio(), dpr))
        return cached.pixmap;
    cached.key = key;
    // The margin counts on both sides: a 200 x 100 frame needs 220 x 120, which is 330 x 180
    // pixels at a ratio of 1.5.
    const QSizeF full = frame.size() + QSizeF(2 * tileMargin, 2 * tileMargin);
    cached.pixmap = QPixmap((full * dpr).toSize());
    cached.pixmap.setDevicePixelRatio(dpr);
    // A new pixmap's contents are undefined, and the margin and rounded corners must let the
    // canvas show through.
    cached.pixmap.fill(Qt::transparent);

    const QColor accent = DS::accent(pal);
    QPainter p(&cached.pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here on, coordinates are the picture's own: the tile starts at the margin, wherever the
    // frame lies on the canvas.
    const QRectF body(tileMargin, tileMargin, frame.width(), frame.height());
    if (selected)
        paintSoftShadow(p, body, tileRadius, 8, QPointF(0, 2), withAlpha(accent, 0.3));
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, withAlpha(accent, selected ? 0.32 : 0.16));
    fill.setColorAt(1, withAlpha(accent, selected ? 0.18 : 0.08));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(body, tileRadius, tileRadius);
    const double border = selected ? 2 : 1.2;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(accent, selected ? 1.0 : 0.55), border));
    p.drawRoundedRect(body.adjusted(border / 2, border / 2, -border / 2, -border / 2), tileRadius - border / 2,
        tileRadius - border / 2);

    QPainterPath clip;
    clip.addRoundedRect(body, tileRadius, tileRadius);
    // Set only after the shadow, which lies outside the body and would be cut away. It keeps the
    // caption and badge of a small tile within its rounded shape.
    p.setClipPath(clip);

    // The centred caption: name over size, on a translucent plate.
    QFont titleFont = DS::caption();
    titleFont.setWeight(QFont::DemiBold);
    const QFont sizeFont = DS::caption2();
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF sizeMetrics(sizeFont);
    const double textWidth
        = std::max(titleMetrics.horizontalAdvance(key.title), sizeMetrics.horizontalAdvance(key.sizeText));
    const double textHeight = titleMetrics.height() + 2 + sizeMetrics.height();
    // The 12 is 6 px of padding on each side. In a body 100 wide, a 130 wide text is held to 88,
    // so the plate is exactly 100 and the title is shortened to the 88 inside.
    QRectF plate(0, 0, std::min(textWidth, body.width() - 12) + 12, textHeight + 12);
    plate.moveCenter(body.center());
    p.setPen(Qt::NoPen);
    p.setBrush(DS::ultraThinMaterial(pal));
    p.drawRoundedRect(plate, 6, 6);
    const QRectF inner = plate.adjusted(6, 6, -6, -6);
    p.setFont(titleFont);
    p.setPen(DS::primary(pal));
    p.drawText(QRectF(inner.x(), inner.y(), inner.width(), titleMetrics.height()), Qt::AlignCenter,
        titleMetrics.elidedText(key.title, Qt::ElideRight, inner.width()));
    p.setFont(sizeFont);
    p.setPen(DS::secondary(pal));
    p.drawText(QRectF(inner.x(), inner.y() + titleMetrics.height() + 2, inner.width(), sizeMetrics.height()),
        Qt::AlignCenter, key.sizeText);

    // The position badge.
    const QRectF badge = badgeRect(body);
    // Painted after the caption plate, so the number stays on top where the two meet in a small
    // tile.
    p.setBrush(DS::accentFill(pal));
    p.setPen(QPen(withAlpha(Qt::white, 0.5), 1));
    p.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
    const QFont badgeFont = DS::systemFont(12, QFont::Bold);
    p.setFont(badgeFont);
    p.setPen(Qt::white);
    // Positions count from zero, the badge from one.
    p.drawText(badge, Qt::AlignCenter, QString::number(position + 1));
    return cached.pixmap;
}
