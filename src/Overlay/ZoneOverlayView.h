#pragma once

#include "Overlay/SpringCurve.h"
#include "Overlay/ZoneOverlayContent.h"
#include "Platform/Scheduler.h"

#include <QImage>
#include <QList>
#include <QRegion>
#include <QWidget>

#include <array>
#include <optional>

// What fills a zone overlay panel: one rounded tile per zone, the hovered zone (the target)
// highlighted with a stronger outline of one width all round, the zones collected for a span
// marked with a badge and, from two on, outlined together, and a staggered entrance each time the
// panel is shown from hidden. Numbers sit on plates that keep them readable over any window, at full opacity whatever
// the overlay's; the target's plate is its accent.
//
// Each tile's four looks (plain, hovered, selected, both) are drawn once into images; a hover or
// selection change repaints only the tiles it changed. Translucent, the tiles are drawn as
// designed; in the opaque form (no compositor) only their outlines, bands, badges and numbers on
// solid plates with small corners inside an edge line are drawn, and shape() gives the panel's
// mask. Animations run on the scheduler and
// only in the translucent form.
class ZoneOverlayView : public QWidget
{
    Q_OBJECT

public:
    explicit ZoneOverlayView(Scheduler &scheduler, QWidget *parent = nullptr);
    ~ZoneOverlayView() override;

    void setContent(const ZoneOverlayContent &content);
    const ZoneOverlayContent &content() const { return m_content; }

    // Opaque: outlines and numbers only, no animation; the panel cuts itself to shape().
    void setOpaqueForm(bool opaque);
    bool isOpaqueForm() const { return m_opaque; }
    QRegion shape() const;
    // Draws each tile's pictures (look, number, and in the opaque form its part of the shape)
    // for its state now, as the next paint will want them; with `anyHover` also as the zone under
    // the pointer.
    void drawAhead(bool anyHover) const;
    // As drawAhead(), for the zone at `index` only.
    void drawAhead(int index, bool anyHover) const;
    int zoneCount() const { return int(m_tiles.size()); }

    bool isAnimating() const { return m_timer != 0; }
    // The tile of each zone as drawn now: its rectangle at rest, scale and opacity.
    struct TileLook
    {
        QRectF rect;
        double scale = 1;
        double opacity = 1;
    };
    TileLook tileLook(int index) const;

    // "Zone 3", or "Zone 3, Left" for a zone with a name.
    static QString zoneAccessibilityLabel(const Zone &zone, int index);
    // "selected, cursor inside", "selected", "cursor inside" or empty.
    static QString zoneAccessibilityValue(bool isHovered, bool isSelected);

Q_SIGNALS:
    // After a repaint was asked for (the whole view or some tiles).
    void repaintRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum State { Plain = 0, Hovered = 1, Selected = 2, Both = 3 };

    struct Motion
    {
        double start = 0; // seconds on the scheduler's clock
        SpringCurve spring;
        bool easeOut = false; // a 0.1 s ease-out in place of the spring
        bool instant = true;
        double fromScale = 1, toScale = 1;
        double fromOpacity = 1, toOpacity = 1;
        int fromState = Plain;
    };

    struct Tile
    {
        QUuid id;
        QRectF rect;
        int state = Plain;
        Motion motion;
        // The looks, drawn on demand for the key they were drawn with.
        QString key;
        std::array<QImage, 4> images;
        // The numbers on their plates, drawn apart: they show at full opacity whatever the
        // overlay's, so that they stay readable.
        std::array<QImage, 4> numbers;
        std::array<std::optional<QRegion>, 4> regions;
    };

    int stateOf(const Zone &zone) const;
    double restingScale(int state) const;
    double now() const;
    double progress(const Motion &motion, double t) const;
    bool isSettled(const Motion &motion, double t) const;
    const QImage &image(Tile &tile, int index, int state) const;
    // Empty when numbers are not shown.
    const QImage &numberImage(Tile &tile, int index, int state) const;
    void checkCache(Tile &tile, int index) const;
    void drawLook(Tile &tile, int index, int state) const;
    QRegion tileRegion(Tile &tile, int index, int state) const;
    QImage drawTile(const QSize &size, int state) const;
    void paintNumber(QPainter &painter, const QRectF &tile, int index, int state) const;
    QColor accent() const;
    QString cacheKey(const Tile &tile, int index) const;
    std::optional<QRectF> outlineRect() const;
    void paintOutline(QPainter &painter, const QRectF &u) const;
    void startTimerIfNeeded();
    void step();
    void rebuildTiles(bool entrance);

    Scheduler &m_scheduler;
    ZoneOverlayContent m_content;
    bool m_hasContent = false;
    bool m_opaque = false;
    mutable QList<Tile> m_tiles;
    Scheduler::TimerId m_timer = 0;
};
