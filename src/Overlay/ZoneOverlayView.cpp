/*
 * Draws a layout's zones as tiles over a display, with an outline round a multi-zone selection,
 * and animates their changes. Content enters through setContent, which either starts a motion on
 * just the tiles whose hover or selection changed, or rebuilds the whole list; a frame timer then
 * repaints until the tiles have settled and cancels itself. A tile keeps one picture per state,
 * drawn on first need or ahead of a show, which paintEvent scales and blends. The opaque form has
 * no blending: it stands still, has hard edges, and is cut to the region shape() returns, so its
 * window has to follow repaintRequested.
 */
#include "Overlay/ZoneOverlayView.h"

#include "Localization/L10n.h"
#include "Overlay/ZoneOverlayAccessible.h"
#include "Overlay/PixelShape.h"
#include "Overlay/ZoneOverlayGeometry.h"
#include "Settings/DesignSystem.h"

#include <QBitmap>
#include <QEvent>
#include <QPaintEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace {

constexpr double cornerRadius = 14;
constexpr double outlineRadius = 18;
// shape() cuts its ring with this same width and reach, so the outline and the window's mask
// change together.
constexpr double outlineWidth = 5;
constexpr double outlineReach = 4;
constexpr double badgeSize = 28;
constexpr double badgePadding = 10;
constexpr double numberSize = 64;
// Without blending the target zone has no fill to stand out by: its outline is thicker, evenly all
// round.
constexpr double opaqueTargetWidth = 6;
// An alpha of 158 out of 255 is the 62 % that the contrast figure in paintNumber counts on.
const QColor translucentPlate(0, 0, 0, 158);
// The plate of the translucent form as it shows over a mid-grey window, solid.
const QColor opaquePlate(0x30, 0x30, 0x30);
constexpr double entranceScale = 0.92;
constexpr double restingScaleOther = 0.975;
// These two are in seconds, the unit of now(), while the frame interval below is in milliseconds.
constexpr double staggerSeconds = 0.018;
constexpr double easeOutSeconds = 0.1;
const SpringCurve hoverSpring{0.26, 0.62};
const SpringCurve entranceSpring{0.34, 0.72};
constexpr std::chrono::milliseconds frame = 16ms;

// Fill and border are opacities laid on the accent. The opaque form uses neither: it draws no fill
// and a solid border.
struct Look
{
    double fill;
    double border;
    double width;
};

// The cases are the numeric values of the state bits joined by stateOf(), so renumbering those
// bits would silently swap the looks.
Look lookOf(int state)
{
    switch (state) {
    // The zone under the pointer stands out from the rest at a glance, in either look.
    case 3:
        return {0.52, 1.0, 4};
    case 2:
        return {0.35, 0.95, 3};
    case 1:
        return {0.44, 1.0, 4};
    default:
        return {0.12, 0.55, 2};
    }
}

// The tick is laid out round the centre of a disc 28 wide and scaled from there: at badgeSize the
// factor is 1, and a disc of 14 would halve every offset. The middle point has the largest y
// because painter coordinates run down.
QPainterPath badgeCheck(const QRectF &disc)
{
    QPainterPath check;
    const QPointF c = disc.center();
    const double s = disc.width() / 28.0;
    check.moveTo(c + QPointF(-6.5 * s, 0.5 * s));
    check.lineTo(c + QPointF(-2 * s, 5 * s));
    check.lineTo(c + QPointF(7 * s, -5 * s));
    return check;
}

} // namespace

ZoneOverlayView::ZoneOverlayView(Scheduler &scheduler, QWidget *parent)
    : QWidget(parent)
    , m_scheduler(scheduler)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // With no background painted by Qt, paintEvent has to clear the area itself.
    setAttribute(Qt::WA_NoSystemBackground);
    // Before anything asks for the view's interface, which Qt then keeps.
    ZoneOverlayAccessible::installFactory();
    setAccessibleName(L10n::text("Snap zone overlay"));
}

ZoneOverlayView::~ZoneOverlayView()
{
    // The repeating callback captures this view, so it must not outlive it.
    if (m_timer)
        m_scheduler.cancel(m_timer);
}

// Takes the zero-based index and speaks the number drawn on the tile: in English, index 0 with the
// name "Left" gives "Zone 1, Left". A missing or empty name adds no comma.
QString ZoneOverlayView::zoneAccessibilityLabel(const Zone &zone, int index)
{
    QString label = L10n::text("Zone %1").arg(index + 1);
    if (zone.name && !zone.name->isEmpty())
        label += QStringLiteral(", ") + *zone.name;
    return label;
}

QString ZoneOverlayView::zoneAccessibilityValue(bool isHovered, bool isSelected)
{
    if (isHovered && isSelected)
        return L10n::text("selected, cursor inside");
    if (isSelected)
        return L10n::text("selected");
    if (isHovered)
        return L10n::text("cursor inside");
    return QString();
}

// Seconds on the monotonic clock, so a change of the wall clock cannot make a motion jump; a count
// of 1500 becomes 1.5.
double ZoneOverlayView::now() const
{
    return double(m_scheduler.monotonicNow().count()) / 1000.0;
}

// Reads m_content, so the new content must be stored before this is called. The result also
// indexes a tile's arrays of pictures, numbers and regions. With no hovered zone the comparison is
// false for every id.
int ZoneOverlayView::stateOf(const Zone &zone) const
{
    int state = Plain;
    if (m_content.hoveredZoneID == zone.id)
        state |= Hovered;
    if (m_content.selectedZoneIDs.contains(zone.id))
        state |= Selected;
    return state;
}

// With motion on, a plain tile rests slightly small, 390 wide for a tile of 400, and grows to full
// size when hovered or selected. The opaque form stays at 1 because its mask is taken from the
// unscaled pictures.
double ZoneOverlayView::restingScale(int state) const
{
    if (!m_content.motion || m_opaque)
        return 1;
    return state == Plain ? restingScaleOther : 1;
}

QColor ZoneOverlayView::accent() const
{
    // The Active group is named outright, so the colour does not depend on whether the window has
    // the focus.
    return m_content.accent.value_or(palette().color(QPalette::Active, QPalette::Highlight));
}

void ZoneOverlayView::setOpaqueForm(bool opaque)
{
    if (m_opaque == opaque)
        return;
    m_opaque = opaque;
    // The tiles drop any motion under way; their pictures are redrawn on next use because the
    // cache key holds the form.
    rebuildTiles(false);
    update();
    Q_EMIT repaintRequested();
}

// Takes the cheap path when only hover or selection differ, and otherwise rebuilds the tiles. The
// cheap path pairs tiles and zones by index, which is why the two lists must be of equal length.
void ZoneOverlayView::setContent(const ZoneOverlayContent &content)
{
    const ZoneOverlayContent previous = m_content;
    const bool hadContent = m_hasContent;
    m_content = content;
    m_hasContent = true;
    // The first content has no earlier entrance to compare with, so it appears without one.
    const bool entrance = hadContent && previous.entranceID != content.entranceID;

    // Only the hover and the selection changed: the tiles they touched are repainted alone.
    ZoneOverlayContent sameLook = previous;
    // With the new hover and selection copied into the old content, equality means that nothing
    // else differs.
    sameLook.hoveredZoneID = content.hoveredZoneID;
    sameLook.selectedZoneIDs = content.selectedZoneIDs;
    if (hadContent && !entrance && sameLook == content && m_tiles.size() == content.zones.size()) {
        const double t = now();
        QRegion dirty;
        for (int i = 0; i < m_tiles.size(); ++i) {
            Tile &tile = m_tiles[i];
            const int state = stateOf(content.zones[i]);
            // A tile whose state stays keeps the motion it is in, so an entrance still running is
            // not cut short by a hover elsewhere.
            if (state == tile.state)
                continue;
            // Read before the motion is replaced: a tile caught halfway goes on from the scale and
            // opacity it has now instead of jumping back.
            const TileLook current = tileLook(i);
            Motion motion;
            motion.start = t;
            motion.fromState = tile.state;
            motion.fromScale = current.scale;
            motion.toScale = restingScale(state);
            motion.fromOpacity = current.opacity;
            motion.toOpacity = 1;
            // Hidden, there is nothing on screen to move from: the hold-to-preview monitor sets the
            // zone under the pointer while the panel waits to show, and easing that in would tick a
            // frame timer through the wait for no one.
            motion.instant = m_opaque || !isVisible();
            // With motion off the change is still a short cross-fade, but without a spring.
            motion.easeOut = !content.motion;
            motion.spring = hoverSpring;
            tile.motion = motion;
            tile.state = state;
            dirty += tile.rect.toAlignedRect().adjusted(-2, -2, 2, 2);
        }
        // Applies the threshold of two from outlineRect() to the previous selection, to find where
        // the old outline was.
        const auto before = ZoneOverlayGeometry::unionRect(
            previous.zones, previous.selectedZoneIDs.size() >= 2 ? previous.selectedZoneIDs : QSet<QUuid>());
        const auto after = outlineRect();
        // Both the old and the new outline are repainted, each widened by 4 + 5 + 12 = 21 pixels;
        // without the old one, a shrinking selection would leave its outline behind.
        if (before.has_value() != after.has_value() || previous.selectedZoneIDs != content.selectedZoneIDs) {
            // The outline reaches beyond the tiles, with its shadow.
            const auto reach = outlineReach + outlineWidth + 12;
            if (const auto u = outlineRect())
                dirty += u->toAlignedRect().adjusted(-reach, -reach, reach, reach);
            if (before) {
                const QRectF old = ZoneOverlayGeometry::tileRect(
                    *before, previous.visibleFrameInPanel, previous.zoneGap, previous.screenMargin);
                dirty += old.toAlignedRect().adjusted(-reach, -reach, reach, reach);
            }
        }
        if (!dirty.isEmpty()) {
            update(dirty);
            Q_EMIT repaintRequested();
        }
        startTimerIfNeeded();
        return;
    }
    // The new looks and sizes may touch any part of the view, so all of it is repainted.
    rebuildTiles(entrance);
    update();
    Q_EMIT repaintRequested();
    startTimerIfNeeded();
}

// Fits the tile list to m_content. A tile is reused only when the same zone id stands at the same
// index; its pictures survive if the cache key still matches. State, rectangle and motion are set
// afresh.
void ZoneOverlayView::rebuildTiles(bool entrance)
{
    QList<Tile> previous = std::move(m_tiles);
    m_tiles.clear();
    const double t = now();
    for (int i = 0; i < m_content.zones.size(); ++i) {
        const Zone &zone = m_content.zones[i];
        Tile tile;
        // Keep the looks already drawn for a zone that stays.
        if (i < previous.size() && previous[i].id == zone.id)
            tile = std::move(previous[i]);
        tile.id = zone.id;
        tile.rect = ZoneOverlayGeometry::tileRect(
            zone.rect, m_content.visibleFrameInPanel, m_content.zoneGap, m_content.screenMargin);
        tile.state = stateOf(zone);
        Motion motion;
        motion.toScale = restingScale(tile.state);
        motion.fromScale = motion.toScale;
        motion.fromState = tile.state;
        if (entrance && m_content.motion && !m_opaque) {
            // Every tile jumps small and transparent, then springs in, one after the other.
            motion.instant = false;
            // Each tile starts 18 ms after the one before it, so the fifth starts 72 ms after the
            // first.
            motion.start = t + i * staggerSeconds;
            motion.spring = entranceSpring;
            motion.fromScale = entranceScale;
            motion.fromOpacity = 0;
        }
        tile.motion = motion;
        m_tiles.append(std::move(tile));
    }
}

// How far a motion has come, 0 at its start and 1 at its target. The ease-out is quadratic:
// halfway through its 0.1 seconds it stands at 1 - 0.5 * 0.5 = 0.75. The spring's value is passed
// on unclamped, so callers clamp where they need a fraction.
double ZoneOverlayView::progress(const Motion &motion, double t) const
{
    if (motion.instant)
        return 1;
    const double elapsed = t - motion.start;
    if (motion.easeOut) {
        const double x = std::clamp(elapsed / easeOutSeconds, 0.0, 1.0);
        return 1 - (1 - x) * (1 - x);
    }
    return motion.spring.valueAt(elapsed);
}

bool ZoneOverlayView::isSettled(const Motion &motion, double t) const
{
    if (motion.instant)
        return true;
    const double elapsed = t - motion.start;
    if (motion.easeOut)
        return elapsed >= easeOutSeconds;
    return motion.spring.isSettled(elapsed);
}

// The tile's scale and opacity at this moment. Only the opacity is clamped; the scale may follow a
// spring beyond its target. An index outside the list gives a default look.
ZoneOverlayView::TileLook ZoneOverlayView::tileLook(int index) const
{
    TileLook look;
    if (index < 0 || index >= m_tiles.size())
        return look;
    const Tile &tile = m_tiles[index];
    const double p = progress(tile.motion, now());
    look.rect = tile.rect;
    look.scale = tile.motion.fromScale + (tile.motion.toScale - tile.motion.fromScale) * p;
    look.opacity
        = std::clamp(tile.motion.fromOpacity + (tile.motion.toOpacity - tile.motion.fromOpacity) * p, 0.0, 1.0);
    return look;
}

// Safe to call after any change: a running timer is kept, as step() picks up new motions by
// itself, and none is started when every tile is at rest.
void ZoneOverlayView::startTimerIfNeeded()
{
    if (m_timer)
        return;
    const double t = now();
    const bool moving
        = std::any_of(m_tiles.cbegin(), m_tiles.cend(), [&](const Tile &tile) { return !isSettled(tile.motion, t); });
    if (!moving)
        return;
    m_timer = m_scheduler.every(frame, [this] { step(); });
}

void ZoneOverlayView::step()
{
    const double t = now();
    QRegion dirty;
    bool moving = false;
    for (Tile &tile : m_tiles) {
        if (tile.motion.instant)
            continue;
        dirty += tile.rect.toAlignedRect().adjusted(-2, -2, 2, 2);
        // The tile was added to the dirty region above, so it is painted once more at its final
        // place before later steps skip it.
        if (isSettled(tile.motion, t))
            tile.motion.instant = true;
        else
            moving = true;
    }
    if (!dirty.isEmpty())
        update(dirty);
    // The timer is cancelled from its own callback; setting it to 0 lets startTimerIfNeeded()
    // start the next one.
    if (!moving && m_timer) {
        m_scheduler.cancel(m_timer);
        m_timer = 0;
    }
}

// Holds what a tile's pictures depend on apart from its state, which picks the slot. Position is
// left out, so a tile that only moves keeps its pictures. Numbers count from 1, which leaves 0 to
// mean that none are shown. Anything new that drawTile or paintNumber reads from outside must be
// added here, or old pictures stay in use.
QString ZoneOverlayView::cacheKey(const Tile &tile, int index) const
{
    const QSize size = tile.rect.size().toSize();
    return QStringLiteral("%1x%2 %3 %4 %5 %6")
        .arg(size.width())
        .arg(size.height())
        .arg(accent().rgba())
        .arg(m_content.showNumbers ? index + 1 : 0)
        .arg(m_opaque ? 1 : 0)
        .arg(font().key());
}

// Drops the pictures of every state at once when the key changes. References handed out by image()
// and numberImage() stay valid only until then.
void ZoneOverlayView::checkCache(Tile &tile, int index) const
{
    const QString key = cacheKey(tile, index);
    if (tile.key == key)
        return;
    tile.key = key;
    tile.images = {};
    tile.numbers = {};
    tile.regions = {};
}

const QImage &ZoneOverlayView::image(Tile &tile, int index, int state) const
{
    checkCache(tile, index);
    QImage &cached = tile.images[std::size_t(state)];
    // A null image marks a look not drawn yet. A picture of zero size would be null too and be
    // drawn again at each call, hence the minimum of one pixel.
    if (cached.isNull())
        cached = drawTile(tile.rect.size().toSize().expandedTo(QSize(1, 1)), state);
    return cached;
}

// The number has a picture of its own because paintEvent gives it another opacity than the tile.
// With numbers off the result is a null image.
const QImage &ZoneOverlayView::numberImage(Tile &tile, int index, int state) const
{
    checkCache(tile, index);
    QImage &cached = tile.numbers[std::size_t(state)];
    if (cached.isNull() && m_content.showNumbers) {
        cached = QImage(tile.rect.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        cached.fill(Qt::transparent);
        QPainter p(&cached);
        p.setRenderHint(QPainter::Antialiasing, !m_opaque);
        p.setRenderHint(QPainter::TextAntialiasing, !m_opaque);
        paintNumber(p, QRectF(QPointF(0, 0), QSizeF(cached.size())), index, state);
    }
    return cached;
}

// The pixels the tile and its number cover, in view coordinates. The region is cached relative to
// the tile's corner and moved into place on return, so it holds wherever the tile lies.
QRegion ZoneOverlayView::tileRegion(Tile &tile, int index, int state) const
{
    const QImage &look = image(tile, index, state);
    // Both calls compare the same key, so this one cannot clear the picture that the reference
    // above points to.
    const QImage &number = numberImage(tile, index, state);
    std::optional<QRegion> &region = tile.regions[std::size_t(state)];
    if (!region) {
        region = QRegion(QBitmap::fromImage(look.createAlphaMask()));
        if (!number.isNull())
            *region += QRegion(QBitmap::fromImage(number.createAlphaMask()));
    }
    return region->translated(tile.rect.topLeft().toPoint());
}

QImage ZoneOverlayView::drawTile(const QSize &size, int state) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The opaque form is cut to the drawn pixels, so its edges must be hard.
    p.setRenderHint(QPainter::Antialiasing, !m_opaque);
    p.setRenderHint(QPainter::TextAntialiasing, !m_opaque);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    const Look look = lookOf(state);
    const QColor color = accent();
    const DS::Shape shape = DS::Shape::rounded(cornerRadius);
    if (!m_opaque)
        p.fillPath(shape.path(r), DS::withOpacity(color, look.fill));
    // Only the opaque form's hovered tile gets the wider border; the others take the width of
    // their look.
    const double width = m_opaque && state & Hovered ? opaqueTargetWidth : look.width;
    DS::strokeBorder(p, r, shape, width, m_opaque ? color : DS::withOpacity(color, look.border));

    if (state & Selected) {
        // The badge sits in the top right corner: on a tile 300 wide the disc spans 262 to 290.
        const QRectF disc(r.right() - badgePadding - badgeSize, r.top() + badgePadding, badgeSize, badgeSize);
        if (!m_opaque) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 102));
            p.drawEllipse(disc.translated(0, 1).adjusted(-1, -1, 1, 1));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(disc);
        QPen check(m_opaque ? QColor(Qt::white) : QColor(Qt::white), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(check);
        p.setBrush(Qt::NoBrush);
        p.drawPath(badgeCheck(disc));
    }

    return image;
}

void ZoneOverlayView::drawAhead(bool anyHover) const
{
    for (int i = 0; i < m_tiles.size(); ++i)
        drawAhead(i, anyHover);
}

// Fills the cache for one tile in its present state and, with anyHover, as the hovered one too. An
// index outside the list is ignored. A look already drawn costs only the key comparison.
void ZoneOverlayView::drawAhead(int index, bool anyHover) const
{
    if (index < 0 || index >= m_tiles.size())
        return;
    Tile &tile = m_tiles[index];
    drawLook(tile, index, tile.state);
    if (anyHover)
        drawLook(tile, index, tile.state | Hovered);
}

// The results are dropped on purpose: the calls are made to fill the cache. A region is needed
// only where the window is cut to shape.
void ZoneOverlayView::drawLook(Tile &tile, int index, int state) const
{
    image(tile, index, state);
    numberImage(tile, index, state);
    if (m_opaque)
        tileRegion(tile, index, state);
}

void ZoneOverlayView::paintNumber(QPainter &p, const QRectF &r, int index, int state) const
{
    const QFont f = DS::systemFont(int(numberSize), QFont::DemiBold);
    p.setFont(f);
    const QString number = QString::number(index + 1);
    // The numeral sits on a plate dark enough to keep it readable over any content: white on
    // black at 62 % over a white window is still 6:1. The target zone's plate is its accent,
    // solid, darkened as far as white needs.
    const QRectF text = QFontMetricsF(f).tightBoundingRect(number);
    const QSizeF plateSize(text.width() + 28, text.height() + 20);
    const QRectF plate(r.center() - QPointF(plateSize.width() / 2, plateSize.height() / 2), plateSize);
    // A numeral measuring 40 by 46 needs a plate of 68 by 66, so a tile 60 wide shows the bare
    // numeral in the accent instead. In the opaque form that numeral keeps hard edges, since the
    // mask is cut to it directly.
    const bool fits = plate.width() < r.width() && plate.height() < r.height();
    if (fits) {
        const QColor plateColor = (state & Hovered) ? DS::fillUnderWhiteText(accent())
                                                    : (m_opaque ? opaquePlate : translucentPlate);
        // Cut to its pixels, a wide rounded plate would show its corners as steps.
        if (m_opaque)
            PixelShape::paint(p, plate.toAlignedRect(), plateColor);
        else
            p.fillPath(DS::Shape::rounded(14).path(plate), plateColor);
        // On the solid plate the numeral's soft edges blend with the plate alone.
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setPen(Qt::white);
    } else {
        p.setPen(accent());
    }
    p.drawText(r, Qt::AlignCenter, number);
}

// None for fewer than two selected ids, or when none of them belongs to a zone here. The union
// goes through tileRect like a single zone, so the outline gets the same margins and gaps as the
// tiles it encloses.
std::optional<QRectF> ZoneOverlayView::outlineRect() const
{
    if (m_content.selectedZoneIDs.size() < 2)
        return std::nullopt;
    const auto u = ZoneOverlayGeometry::unionRect(m_content.zones, m_content.selectedZoneIDs);
    if (!u)
        return std::nullopt;
    return ZoneOverlayGeometry::tileRect(*u, m_content.visibleFrameInPanel, m_content.zoneGap, m_content.screenMargin);
}

void ZoneOverlayView::paintOutline(QPainter &painter, const QRectF &u) const
{
    const QRectF r = u.adjusted(-outlineReach, -outlineReach, outlineReach, outlineReach);
    const DS::Shape shape = DS::Shape::rounded(outlineRadius);
    if (!m_opaque)
        DS::strokeBorder(painter, r.translated(0, 2), shape, outlineWidth, QColor(0, 0, 0, 60));
    DS::strokeBorder(painter, r, shape, outlineWidth, accent());
}

// The region the opaque window is cut to, built from the tiles' present states at full size.
QRegion ZoneOverlayView::shape() const
{
    QRegion region;
    for (int i = 0; i < m_tiles.size(); ++i)
        region += tileRegion(m_tiles[i], i, m_tiles[i].state);
    if (const auto u = outlineRect()) {
        const QRect outer = u->adjusted(-outlineReach, -outlineReach, outlineReach, outlineReach).toAlignedRect();
        // Only a ring is added, so the gaps between the enclosed tiles stay cut out.
        region += QRegion(outer)
            - QRegion(outer.adjusted(int(outlineWidth), int(outlineWidth), -int(outlineWidth), -int(outlineWidth)));
    }
    return region;
}

void ZoneOverlayView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Source mode replaces the old pixels with transparency; drawing transparent colour in the
    // normal mode would leave the last frame standing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double t = now();
    const double stackOpacity = m_opaque ? 1.0 : std::clamp(m_content.opacity, 0.0, 1.0);
    for (int i = 0; i < m_tiles.size(); ++i) {
        Tile &tile = m_tiles[i];
        if (!event->region().intersects(tile.rect.toAlignedRect().adjusted(-2, -2, 2, 2)))
            continue;
        const TileLook look = tileLook(i);
        // Clamped because a spring may pass 1, while this is the weight of a cross-fade: at 0.25
        // the old state's picture is drawn at 0.75 and the new one's at 0.25.
        const double mix = std::clamp(progress(tile.motion, t), 0.0, 1.0);
        painter.save();
        // Moving the origin to the tile's centre makes it scale about its middle instead of its
        // corner.
        painter.translate(tile.rect.center());
        painter.scale(look.scale, look.scale);
        const QPointF origin(-tile.rect.width() / 2, -tile.rect.height() / 2);
        if (mix < 1 && tile.motion.fromState != tile.state) {
            painter.setOpacity(stackOpacity * look.opacity * (1 - mix));
            painter.drawImage(origin, image(tile, i, tile.motion.fromState));
        }
        // When the state has not changed, as in an entrance, there is one picture to draw and the
        // fade comes from look.opacity alone.
        painter.setOpacity(stackOpacity * look.opacity * (tile.motion.fromState != tile.state ? mix : 1.0));
        painter.drawImage(origin, image(tile, i, tile.state));
        if (m_content.showNumbers) {
            if (mix < 1 && tile.motion.fromState != tile.state) {
                // The numbers leave out stackOpacity, so they stay fully readable when the overlay
                // is set faint: at 0.5 the tile is drawn at half strength and its settled number
                // at full.
                painter.setOpacity(look.opacity * (1 - mix));
                painter.drawImage(origin, numberImage(tile, i, tile.motion.fromState));
            }
            painter.setOpacity(look.opacity * (tile.motion.fromState != tile.state ? mix : 1.0));
            painter.drawImage(origin, numberImage(tile, i, tile.state));
        }
        painter.restore();
    }
    // Drawn after the tiles so that it lies on top of them. It takes no part in their motion and
    // appears at once.
    if (const auto u = outlineRect()) {
        painter.setOpacity(stackOpacity);
        painter.setRenderHint(QPainter::Antialiasing, !m_opaque);
        paintOutline(painter, *u);
    }
}

void ZoneOverlayView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        // The looks are drawn in the accent of the palette; the cache key notices the change.
        update();
        Q_EMIT repaintRequested();
    }
}
