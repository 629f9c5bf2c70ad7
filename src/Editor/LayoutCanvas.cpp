#include "Editor/LayoutCanvas.h"

#include "Display/DisplayManager.h"
#include "Editor/EditorGeometry.h"
#include "Editor/LayoutCanvasAccessible.h"
#include "Editor/LayoutEditorState.h"
#include "Editor/ZoneContextMenu.h"
#include "Persistence/LayoutStore.h"
#include "Settings/DSBlueprintGrid.h"
#include "Settings/DesignSystem.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace {

// Room around a tile's picture for its shadow and, on the selected tile, the handles.
constexpr int tileMargin = 10;
constexpr double tileRadius = 11;
constexpr double cardRadius = 14;
constexpr double badgeSize = 20;
constexpr double badgeInset = 8;

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

QColor blend(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t), float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// A soft shadow without a blur filter: stacked outlines that fade outwards.
void paintSoftShadow(QPainter &p, const QRectF &shape, double radius, double blur, const QPointF &offset, QColor colour)
{
    const int steps = std::max(4, int(blur / 2));
    const double alpha = colour.alphaF();
    p.setPen(Qt::NoPen);
    for (int i = steps; i >= 1; --i) {
        const double spread = blur * i / steps;
        colour.setAlphaF(float(alpha * 2.0 / steps * (1.0 - double(i - 1) / steps)));
        p.setBrush(colour);
        p.drawRoundedRect(shape.translated(offset).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
            radius + spread / 2, radius + spread / 2);
    }
}

// Where a tile is painted: whole device-independent pixels, so a cached tile lands sharply.
QRectF snapped(const QRectF &frame)
{
    return QRectF(std::round(frame.x()), std::round(frame.y()), std::max(1.0, std::round(frame.width())),
        std::max(1.0, std::round(frame.height())));
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

void LayoutCanvas::paintBackdrop(QPainter &p, const QSizeF &size, const QPalette &pal)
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

LayoutCanvas::LayoutCanvas(LayoutEditorState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    LayoutCanvasAccessible::installFactory();
    setObjectName(QStringLiteral("layoutCanvas"));
    // Keyboard users reach it with Tab; a click on a zone must not focus it (only a tap does).
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setMinimumHeight(280 + 2 * verticalInset);
    connect(&state.store(), &LayoutStore::layoutsChanged, this, &LayoutCanvas::onLayoutsChanged);
    // Bindings and profiles change the card's shape under "match display".
    connect(&state.store(), &LayoutStore::profilesChanged, this, &LayoutCanvas::invalidateAll);
    connect(&state.store(), &LayoutStore::activeProfileIDChanged, this, &LayoutCanvas::invalidateAll);
    connect(&state.displayManager(), &DisplayManager::screensChanged, this, &LayoutCanvas::invalidateAll);
    connect(&state, &LayoutEditorState::selectionChanged, this, &LayoutCanvas::onSelectionChanged);
    connect(&state, &LayoutEditorState::canvasOptionsChanged, this, &LayoutCanvas::invalidateAll);
    connect(&state, &LayoutEditorState::canvasFocusedChanged, this, [this] {
        if (m_state.canvasFocused() && !hasFocus())
            setFocus(Qt::OtherFocusReason);
    });
    updateAccessibleText();
}

LayoutCanvas::~LayoutCanvas() = default;

QRectF LayoutCanvas::canvasArea() const
{
    return QRectF(rect()).adjusted(horizontalInset, verticalInset, -horizontalInset, -verticalInset);
}

QRectF LayoutCanvas::canvasRect() const
{
    const QRectF area = canvasArea();
    const auto idx = m_state.currentIndex();
    const QRectF card = EditorGeometry::canvasRect(area.size(), m_state.targetAspect(idx ? *idx : -1));
    return card.translated(area.topLeft());
}

const Layout *LayoutCanvas::layout() const
{
    const auto idx = m_state.currentIndex();
    return idx ? &m_state.store().layouts()[*idx] : nullptr;
}

QRectF LayoutCanvas::zoneFrame(const Zone &zone) const
{
    return EditorGeometry::zoneFrame(canvasRect(), zone.rect);
}

LayoutCanvas::Hit LayoutCanvas::hitTest(const QPointF &point) const
{
    const Layout *shown = layout();
    if (!shown)
        return {};
    const QRectF card = canvasRect();
    const auto &selected = m_state.selectedZoneID();
    for (qsizetype i = shown->zones.size() - 1; i >= 0; --i) {
        const Zone &z = shown->zones[i];
        const QRectF frame = EditorGeometry::zoneFrame(card, z.rect);
        if (selected == z.id) {
            for (Corner::Value c : Corner::all) {
                const QPointF centre = Corner(c).of(frame);
                const QRectF square(centre.x() - handleSize / 2, centre.y() - handleSize / 2, handleSize, handleSize);
                if (square.contains(point))
                    return {Hit::handle, z.id, c};
            }
        }
        if (frame.contains(point))
            return {Hit::body, z.id, Corner()};
    }
    return {};
}

void LayoutCanvas::tapZone(const QUuid &zoneID)
{
    m_state.setSelectedZoneID(zoneID);
    m_state.setCanvasFocused(true);
}

void LayoutCanvas::updateAccessibleText()
{
    const Layout *shown = layout();
    setAccessibleName(EditorGeometry::canvasAccessibleName(shown ? shown->name : QString()));
    setAccessibleDescription(EditorGeometry::canvasAccessibleHint(shown ? shown->zones.size() : 0));
}

// Painting ---------------------------------------------------------------------------------------

void LayoutCanvas::invalidateAll()
{
    m_staticLayer = QPixmap();
    m_tiles.clear();
    rememberFrames();
    updateAccessibleText();
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void LayoutCanvas::rememberFrames()
{
    const Layout *shown = layout();
    m_drawnLayoutID = shown ? std::optional<QUuid>(shown->id) : std::nullopt;
    m_drawnZoneIDs.clear();
    m_drawnFrames.clear();
    m_drawnSelection = m_state.selectedZoneID();
    m_drawnCanvasRect = canvasRect();
    if (!shown)
        return;
    for (const Zone &z : shown->zones) {
        m_drawnZoneIDs.append(z.id);
        m_drawnFrames.insert(z.id, snapped(EditorGeometry::zoneFrame(m_drawnCanvasRect, z.rect)));
    }
}

QRect LayoutCanvas::dirtyRect(const QRectF &frame) const
{
    return frame.toAlignedRect().adjusted(-tileMargin, -tileMargin, tileMargin, tileMargin);
}

void LayoutCanvas::onLayoutsChanged()
{
    const Layout *shown = layout();
    QList<QUuid> ids;
    if (shown) {
        for (const Zone &z : shown->zones)
            ids.append(z.id);
    }
    const QRectF card = canvasRect();
    // Anything but rectangles changing in place (another layout, zones added, removed or
    // reordered, a new card) is drawn anew.
    if (!shown || m_drawnLayoutID != shown->id || ids != m_drawnZoneIDs || card != m_drawnCanvasRect) {
        invalidateAll();
        return;
    }
    QRegion dirty;
    for (const Zone &z : shown->zones) {
        const QRectF frame = snapped(EditorGeometry::zoneFrame(card, z.rect));
        const QRectF before = m_drawnFrames.value(z.id);
        if (frame != before) {
            dirty += dirtyRect(before);
            dirty += dirtyRect(frame);
            m_drawnFrames.insert(z.id, frame);
        }
    }
    // Names and other texts change the tile pictures; they are keyed on their texts.
    for (const Zone &z : shown->zones) {
        const auto cached = m_tiles.constFind(z.id);
        if (cached != m_tiles.constEnd() && cached->key.title != EditorGeometry::zoneTitle(z))
            dirty += dirtyRect(m_drawnFrames.value(z.id));
    }
    updateAccessibleText();
    if (!dirty.isEmpty())
        update(dirty);
    if (QAccessible::isActive()) {
        // The zones' values (their rectangles) changed. A plain event may not carry ValueChanged:
        // Qt asserts on that type without a value, and the canvas itself holds none.
        QAccessibleEvent changed(this, QAccessible::VisibleDataChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void LayoutCanvas::onSelectionChanged()
{
    const Layout *shown = layout();
    if (!shown || m_drawnLayoutID != shown->id) {
        invalidateAll();
        return;
    }
    const auto now = m_state.selectedZoneID();
    if (now == m_drawnSelection)
        return;
    QRegion dirty;
    if (m_drawnSelection && m_drawnFrames.contains(*m_drawnSelection))
        dirty += dirtyRect(m_drawnFrames.value(*m_drawnSelection));
    if (now && m_drawnFrames.contains(*now))
        dirty += dirtyRect(m_drawnFrames.value(*now));
    m_drawnSelection = now;
    update(dirty);
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::SelectionWithin);
        QAccessible::updateAccessibility(&changed);
    }
}

const QPixmap &LayoutCanvas::staticLayer()
{
    const qreal dpr = devicePixelRatioF();
    if (!m_staticLayer.isNull() && m_staticLayer.size() == size() * dpr)
        return m_staticLayer;
    m_staticLayer = QPixmap(size() * dpr);
    m_staticLayer.setDevicePixelRatio(dpr);
    const QPalette &pal = palette();
    const QColor accent = DS::accent(pal);
    const QColor primary = DS::primary(pal);
    const QColor window = DS::windowBackground(pal);

    QPainter p(&m_staticLayer);
    p.setRenderHint(QPainter::Antialiasing);
    paintBackdrop(p, size(), pal);

    if (layout()) {
        const QRectF card = canvasRect();
        paintSoftShadow(p, card, cardRadius, 16, QPointF(0, 6), withAlpha(Qt::black, 0.1));
        p.setBrush(window);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(card, cardRadius, cardRadius);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(primary, 0.1), 1));
        p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius - 0.5, cardRadius - 0.5);
        if (m_state.snapToGrid()) {
            QPainterPath path;
            for (const QLineF &line : EditorGeometry::gridLines(card, m_state.gridDivisions())) {
                path.moveTo(line.p1());
                path.lineTo(line.p2());
            }
            QPen pen(withAlpha(accent, 0.15), 0.5);
            pen.setDashPattern({6, 6}); // 3-point dashes: the pattern counts in pen widths
            p.setPen(pen);
            p.drawPath(path);
        }
    }
    return m_staticLayer;
}

const QPixmap &LayoutCanvas::tile(const Zone &zone, qsizetype position, const QRectF &frame, bool selected)
{
    const TileKey key{frame.size().toSize(), selected, position, EditorGeometry::zoneTitle(zone),
        EditorGeometry::zoneSizeText(zone.rect)};
    Tile &cached = m_tiles[zone.id];
    const qreal dpr = devicePixelRatioF();
    if (cached.key == key && !cached.pixmap.isNull() && qFuzzyCompare(cached.pixmap.devicePixelRatio(), dpr))
        return cached.pixmap;
    cached.key = key;
    const QSizeF full = frame.size() + QSizeF(2 * tileMargin, 2 * tileMargin);
    cached.pixmap = QPixmap((full * dpr).toSize());
    cached.pixmap.setDevicePixelRatio(dpr);
    cached.pixmap.fill(Qt::transparent);

    const QPalette &pal = palette();
    const QColor accent = DS::accent(pal);
    QPainter p(&cached.pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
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
    const QRectF badge(body.x() + badgeInset, body.y() + badgeInset, badgeSize, badgeSize);
    p.setBrush(accent);
    p.setPen(QPen(withAlpha(Qt::white, 0.5), 1));
    p.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
    const QFont badgeFont = DS::systemFont(12, QFont::Bold);
    p.setFont(badgeFont);
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, QString::number(position + 1));
    return cached.pixmap;
}

void LayoutCanvas::paintHandles(QPainter &p, const QRectF &frame) const
{
    p.setBrush(DS::accent(palette()));
    p.setPen(QPen(Qt::white, 2));
    for (Corner::Value c : Corner::all) {
        const QPointF centre = Corner(c).of(frame);
        p.drawEllipse(centre, handleSize / 2 - 1, handleSize / 2 - 1);
    }
}

void LayoutCanvas::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect dirty = event->rect();
    p.drawPixmap(dirty, staticLayer(),
        QRectF(QPointF(dirty.topLeft()) * devicePixelRatioF(), QSizeF(dirty.size()) * devicePixelRatioF()));
    const Layout *shown = layout();
    if (!shown)
        return;
    const QRectF card = canvasRect();
    const auto &selected = m_state.selectedZoneID();
    p.setRenderHint(QPainter::Antialiasing);
    for (qsizetype i = 0; i < shown->zones.size(); ++i) {
        const Zone &z = shown->zones[i];
        const QRectF frame = snapped(EditorGeometry::zoneFrame(card, z.rect));
        const QRect area = dirtyRect(frame);
        if (!event->region().intersects(area))
            continue;
        const bool isSelected = selected == z.id;
        p.drawPixmap(QPointF(frame.x() - tileMargin, frame.y() - tileMargin), tile(z, i, frame, isSelected));
        if (isSelected)
            paintHandles(p, frame);
    }
}

void LayoutCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    invalidateAll();
}

void LayoutCanvas::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        invalidateAll();
}

// Pointer and keys -------------------------------------------------------------------------------

bool LayoutCanvas::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (const Layout *shown = layout()) {
            const QRectF card = canvasRect();
            for (qsizetype i = shown->zones.size() - 1; i >= 0; --i) {
                const QRectF frame = snapped(EditorGeometry::zoneFrame(card, shown->zones[i].rect));
                const QRectF badge(frame.x() + badgeInset, frame.y() + badgeInset, badgeSize, badgeSize);
                if (badge.contains(help->pos())) {
                    QToolTip::showText(help->globalPos(), EditorGeometry::badgeToolTip(i), this); // plain text
                    return true;
                }
                if (frame.contains(help->pos()))
                    break;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void LayoutCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressPoint = event->position();
    m_pressedEmpty = false;
    const Hit hit = hitTest(event->position());
    const auto idx = m_state.currentIndex();
    if (hit.kind == Hit::none || !idx) {
        // The tap catcher covers the canvas, the margin around the card included.
        m_pressedEmpty = canvasArea().contains(event->position());
        return;
    }
    m_state.beginZoneDrag(*idx, hit.zoneID,
        hit.kind == Hit::handle ? LayoutEditorState::DragKind::resize : LayoutEditorState::DragKind::move, hit.corner,
        canvasRect());
}

void LayoutCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere (a grab was taken and given back).
        m_state.interruptZoneDrag();
        return;
    }
    m_state.updateZoneDrag(event->position() - m_pressPoint);
}

void LayoutCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_pressedEmpty) {
        m_pressedEmpty = false;
        m_state.tapEmptyCanvas();
        return;
    }
    m_state.endZoneDrag(event->position() - m_pressPoint);
}

void LayoutCanvas::keyPressEvent(QKeyEvent *event)
{
    const auto idx = m_state.currentIndex();
    const qsizetype layoutIdx = idx ? *idx : -1;
    const int key = event->key();
    if (isArrow(key)) {
        if (event->isAutoRepeat()) {
            // A held arrow nudges once; its repeats are swallowed while there is a zone to nudge.
            if (m_state.selectedZoneID() && m_state.zone(layoutIdx, *m_state.selectedZoneID()))
                event->accept();
            else
                event->ignore();
            return;
        }
        const ArrowDirection direction = key == Qt::Key_Left ? ArrowDirection::left
            : key == Qt::Key_Right                           ? ArrowDirection::right
            : key == Qt::Key_Up                              ? ArrowDirection::up
                                                             : ArrowDirection::down;
        if (m_state.handleArrowKey(direction, event->modifiers(), layoutIdx))
            event->accept();
        else
            event->ignore();
        return;
    }
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        if (m_state.handleDeleteKey(layoutIdx))
            event->accept();
        else
            event->ignore();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LayoutCanvas::contextMenuEvent(QContextMenuEvent *event)
{
    const auto idx = m_state.currentIndex();
    std::optional<Zone> zone;
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // From the keyboard (the Menu key): the selected zone's menu, at its centre.
        if (idx && m_state.selectedZoneID())
            zone = m_state.zone(*idx, *m_state.selectedZoneID());
        if (zone)
            at = mapToGlobal(zoneFrame(*zone).center().toPoint());
    } else {
        const Hit hit = hitTest(event->pos());
        if (idx && hit.kind != Hit::none)
            zone = m_state.zone(*idx, hit.zoneID);
    }
    if (!zone) {
        event->ignore();
        return;
    }
    auto *menu = new ZoneContextMenu(m_state, *zone, *idx, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
    event->accept();
}

void LayoutCanvas::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_state.setCanvasFocused(true);
}

void LayoutCanvas::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_state.setCanvasFocused(false);
}

void LayoutCanvas::hideEvent(QHideEvent *event)
{
    m_state.interruptZoneDrag();
    QWidget::hideEvent(event);
}

void LayoutCanvas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
}

bool LayoutCanvas::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow) {
        switch (event->type()) {
        case QEvent::WindowDeactivate:
        case QEvent::WindowBlocked:
        case QEvent::Hide:
            m_state.interruptZoneDrag();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
