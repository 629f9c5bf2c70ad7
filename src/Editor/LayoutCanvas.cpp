/*
 * Draws the current layout as a card of zones and turns mouse, keys and menu requests into calls
 * on the shared editor state. The canvas edits no layout itself: the state and its store announce
 * changes by signals, and the slots here decide what to repaint. The m_drawn members record what
 * was last laid out, so a moved rectangle or a new selection repaints only the tiles concerned,
 * while larger changes go through invalidateAll(). Focus runs both ways between widget and state,
 * and a drag is broken off when its release may never arrive.
 */
#include "Editor/LayoutCanvas.h"

#include "Display/DisplayManager.h"
#include "Editor/EditorGeometry.h"
#include "Editor/LayoutCanvasAccessible.h"
#include "Editor/LayoutCanvasPictures.h"
#include "Editor/LayoutEditorState.h"
#include "Editor/ZoneContextMenu.h"
#include "Persistence/LayoutStore.h"
#include "Settings/DSFocusRing.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

void LayoutCanvas::paintBackdrop(QPainter &painter, const QSizeF &size, const QPalette &palette)
{
    LayoutCanvasPictures::paintBackdrop(painter, size, palette);
}

LayoutCanvas::LayoutCanvas(LayoutEditorState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    LayoutCanvasAccessible::installFactory();
    setObjectName(QStringLiteral("layoutCanvas"));
    // Keyboard users reach it with Tab; a click on a zone must not focus it (only a tap does).
    setFocusPolicy(Qt::TabFocus);
    // Qt then does not clear the background, so paintEvent() has to cover every dirty pixel; the
    // static layer it draws first does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves arrive only while a button is held. With tracking on, every plain hover would run into
    // the interrupt in mouseMoveEvent().
    setMouseTracking(false);
    // The whole canvas, its insets too: with the rest of the page at its size, the window at its
    // least height still shows the footer whole.
    setMinimumHeight(280);
    // Layout and selection changes have slots that repaint single tiles; the other signals can
    // alter the card or its grid and so rebuild everything.
    connect(&state.store(), &LayoutStore::layoutsChanged, this, &LayoutCanvas::onLayoutsChanged);
    // Bindings and profiles change the card's shape under "match display".
    connect(&state.store(), &LayoutStore::profilesChanged, this, &LayoutCanvas::invalidateAll);
    connect(&state.store(), &LayoutStore::activeProfileIDChanged, this, &LayoutCanvas::invalidateAll);
    connect(&state.displayManager(), &DisplayManager::screensChanged, this, &LayoutCanvas::invalidateAll);
    connect(&state, &LayoutEditorState::selectionChanged, this, &LayoutCanvas::onSelectionChanged);
    connect(&state, &LayoutEditorState::canvasOptionsChanged, this, &LayoutCanvas::invalidateAll);
    // The state can ask for keyboard focus this way, and focusInEvent() reports it back. The
    // hasFocus() test ends that circle. Clearing the flag does not take the focus away from the
    // widget.
    connect(&state, &LayoutEditorState::canvasFocusedChanged, this, [this] {
        if (m_state.canvasFocused() && !hasFocus())
            setFocus(Qt::OtherFocusReason);
    });
    // The signals report only later changes, so the first texts are set here.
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
    // The card is fitted into the area's size at the origin and then moved to the area's corner.
    // An index of -1 stands for no layout.
    const QRectF card = EditorGeometry::canvasRect(area.size(), m_state.targetAspect(idx ? *idx : -1));
    return card.translated(area.topLeft());
}

// Null when no layout is current. The pointer leads into the store's own list, so fetch it again
// after any call that may change the layouts.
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
    // Zones are painted first to last, so the search runs backwards and the topmost zone wins. The
    // selected zone's handles are tested at that zone's own turn: where a later zone covers a
    // handle, the later zone is hit.
    for (qsizetype i = shown->zones.size() - 1; i >= 0; --i) {
        const Zone &z = shown->zones[i];
        const QRectF frame = EditorGeometry::zoneFrame(card, z.rect);
        if (selected == z.id) {
            // Handles come before the body. Each square is centred on its corner and reaches half
            // its side beyond the frame, so a point just outside the zone can still start a
            // resize.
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
    // This comes back through canvasFocusedChanged, whose handler gives the widget the real
    // keyboard focus.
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
    // The cached pictures go first, then the frames are recorded anew. Without the new record, the
    // next onLayoutsChanged() would compare against outdated frames and repaint the wrong places.
    m_pictures.clear();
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
    // With no layout the id is emptied too, so whichever layout comes next differs from the record
    // and is drawn anew.
    m_drawnLayoutID = shown ? std::optional<QUuid>(shown->id) : std::nullopt;
    m_drawnZoneIDs.clear();
    m_drawnFrames.clear();
    m_drawnSelection = m_state.selectedZoneID();
    m_drawnCanvasRect = canvasRect();
    if (!shown)
        return;
    for (const Zone &z : shown->zones) {
        m_drawnZoneIDs.append(z.id);
        // Frames are kept snapped, just as paintEvent() draws them, so a change too small to move
        // the drawn tile causes no repaint.
        m_drawnFrames.insert(z.id, LayoutCanvasPictures::snapped(EditorGeometry::zoneFrame(m_drawnCanvasRect, z.rect)));
    }
}

QRect LayoutCanvas::dirtyRect(const QRectF &frame) const
{
    constexpr int margin = LayoutCanvasPictures::tileMargin;
    // toAlignedRect() rounds outwards: a frame from 10.4 to 30.6 covers 10 to 31. The margin is
    // the one by which paintEvent() draws a tile beyond its frame; with less, a moved tile would
    // leave traces.
    return frame.toAlignedRect().adjusted(-margin, -margin, margin, margin);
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
        const QRectF frame = LayoutCanvasPictures::snapped(EditorGeometry::zoneFrame(card, z.rect));
        const QRectF before = m_drawnFrames.value(z.id);
        if (frame != before) {
            // The old place must be repainted to remove the tile from it, the new one to show it
            // there.
            dirty += dirtyRect(before);
            dirty += dirtyRect(frame);
            m_drawnFrames.insert(z.id, frame);
        }
    }
    // Names and other texts change the tile pictures; they are keyed on their texts.
    for (const Zone &z : shown->zones) {
        // Runs after the loop above, so m_drawnFrames already holds the new places.
        if (m_pictures.showsOtherTitle(z))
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
    // The selection can change along with the layout. The remembered frames then belong to another
    // layout and cannot tell which tiles to repaint.
    if (!shown || m_drawnLayoutID != shown->id) {
        invalidateAll();
        return;
    }
    const auto now = m_state.selectedZoneID();
    if (now == m_drawnSelection)
        return;
    QRegion dirty;
    // A zone deleted or not yet recorded has no frame here and adds nothing to the region.
    if (m_drawnSelection && m_drawnFrames.contains(*m_drawnSelection))
        dirty += dirtyRect(m_drawnFrames.value(*m_drawnSelection));
    if (now && m_drawnFrames.contains(*now))
        dirty += dirtyRect(m_drawnFrames.value(*now));
    // Replaced only now, because the region above needed the previous selection.
    m_drawnSelection = now;
    update(dirty);
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::SelectionWithin);
        QAccessible::updateAccessibility(&changed);
    }
}

void LayoutCanvas::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect dirty = event->rect();
    const Layout *shown = layout();
    const std::optional<QRectF> card = shown ? std::optional<QRectF>(canvasRect()) : std::nullopt;
    const std::optional<int> grid = m_state.snapToGrid() ? std::optional<int>(m_state.gridDivisions()) : std::nullopt;
    // The source rectangle is in the pixmap's own pixels. At a ratio of 2, a dirty area of 30 × 40
    // at (10, 20) is read as 60 × 80 at (20, 40).
    p.drawPixmap(dirty, m_pictures.staticLayer(size(), devicePixelRatioF(), palette(), card, grid),
        QRectF(QPointF(dirty.topLeft()) * devicePixelRatioF(), QSizeF(dirty.size()) * devicePixelRatioF()));
    if (!shown)
        return;
    const auto &selected = m_state.selectedZoneID();
    p.setRenderHint(QPainter::Antialiasing);
    for (qsizetype i = 0; i < shown->zones.size(); ++i) {
        const Zone &z = shown->zones[i];
        const QRectF frame = LayoutCanvasPictures::snapped(EditorGeometry::zoneFrame(*card, z.rect));
        const QRect area = dirtyRect(frame);
        // Tests the region, not its bounding box: when the selection jumps between opposite
        // corners, the box spans the whole card but the region just two tiles, and the zones
        // between are skipped.
        if (!event->region().intersects(area))
            continue;
        const bool isSelected = selected == z.id;
        constexpr int margin = LayoutCanvasPictures::tileMargin;
        // The tile picture includes the margin on all sides, so it starts that far left of and
        // above the frame.
        p.drawPixmap(QPointF(frame.x() - margin, frame.y() - margin),
            m_pictures.tile(z, i, frame, isSelected, devicePixelRatioF(), palette()));
        // Drawn in the zone's turn, not after the loop, so later zones cover the handles in the
        // same order as hitTest() finds them.
        if (isSelected)
            LayoutCanvasPictures::paintHandles(p, frame, handleSize, palette());
    }
    // Reached by Tab, the canvas says so around its card: the arrow keys act on it now.
    DSFocusRing::paint(p, *card, DS::Shape::rounded(14), *this);
}

void LayoutCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    invalidateAll();
}

void LayoutCanvas::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The cached pictures contain colours and text, so they are outdated once either changes.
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
                // Snapped as in painting, so the badge is looked for exactly where it is drawn.
                const QRectF frame
                    = LayoutCanvasPictures::snapped(EditorGeometry::zoneFrame(card, shown->zones[i].rect));
                if (LayoutCanvasPictures::badgeRect(frame).contains(help->pos())) {
                    QToolTip::showText(help->globalPos(), EditorGeometry::badgeToolTip(i), this); // plain text
                    return true;
                }
                // This zone covers whatever lies beneath it, so the badges of lower zones must not
                // answer here.
                if (frame.contains(help->pos()))
                    break;
            }
        }
        QToolTip::hideText();
        // Left unaccepted, the event passes on to the parent widget, which may have a tool tip of
        // its own.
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
    // Moves and the release are measured from this point, so it stays fixed for the whole drag.
    m_pressPoint = event->position();
    m_pressedEmpty = false;
    const Hit hit = hitTest(event->position());
    const auto idx = m_state.currentIndex();
    if (hit.kind == Hit::none || !idx) {
        // The tap catcher covers the canvas, the margin around the card included.
        m_pressedEmpty = canvasArea().contains(event->position());
        return;
    }
    // The state gets the card's rectangle along with the zone because the later drag calls pass
    // offsets in pixels only.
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
    // The offset is the total since the press, not the step since the last move, so skipped move
    // events do not add up to an error.
    m_state.updateZoneDrag(event->position() - m_pressPoint);
}

void LayoutCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A press on empty canvas started no drag, so its release is a tap, wherever the pointer has
    // gone in the meantime.
    if (m_pressedEmpty) {
        m_pressedEmpty = false;
        m_state.tapEmptyCanvas();
        return;
    }
    // Also reached after a press in the outer inset, which starts neither a tap nor a drag, so
    // endZoneDrag() has to cope with no drag running.
    m_state.endZoneDrag(event->position() - m_pressPoint);
}

void LayoutCanvas::keyPressEvent(QKeyEvent *event)
{
    const auto idx = m_state.currentIndex();
    const qsizetype layoutIdx = idx ? *idx : -1;
    const int key = event->key();
    if (isArrow(key)) {
        // Every press nudges, the repeats of a held key too: whether the toolkit marks a press as
        // a repeat depends on how quickly the server's release and press reach it, so telling
        // them apart would lose some of a held key's presses and not others.
        const ArrowDirection direction = key == Qt::Key_Left ? ArrowDirection::left
            : key == Qt::Key_Right                           ? ArrowDirection::right
            : key == Qt::Key_Up                              ? ArrowDirection::up
                                                             : ArrowDirection::down;
        // The server's time of the press: a run of presses is one undo step however late they
        // are handled. An event without one (made by the program itself) says 0.
        const std::optional<std::uint32_t> pressedAt
            = event->timestamp() ? std::optional<std::uint32_t>(std::uint32_t(event->timestamp())) : std::nullopt;
        // An arrow the state has no use for is ignored, which lets Qt offer it to the parent
        // widget; the delete keys below do the same.
        if (m_state.handleArrowKey(direction, event->modifiers(), layoutIdx, pressedAt))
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
        // The menu acts on the zone under the pointer; the selection shows which one that is.
        if (zone)
            m_state.setSelectedZoneID(zone->id);
    }
    // Nothing was hit, or nothing is selected for the Menu key: the request goes on to the parent.
    if (!zone) {
        event->ignore();
        return;
    }
    // A zone was found only if there is a current layout, so `*idx` is valid here. popup() returns
    // at once, so the menu lives on the heap and deletes itself on closing.
    auto *menu = new ZoneContextMenu(m_state, *zone, *idx, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
    event->accept();
}

void LayoutCanvas::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_state.setCanvasFocused(true);
    // The focus ring is drawn in paintEvent(), so gaining or losing focus needs a repaint.
    update();
}

void LayoutCanvas::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_state.setCanvasFocused(false);
    update();
}

void LayoutCanvas::hideEvent(QHideEvent *event)
{
    // A hidden canvas may never see the button's release, which would leave the drag open.
    m_state.interruptZoneDrag();
    QWidget::hideEvent(event);
}

void LayoutCanvas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The top-level window is looked up on each show, since the canvas may have been moved to
    // another one. The filter then leaves the old window, and a repeated show in the same window
    // installs nothing twice.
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
        // Sent when a modal dialog blocks the window; the release may then go elsewhere, as it may
        // after a deactivation or a hide.
        case QEvent::WindowBlocked:
        case QEvent::Hide:
            m_state.interruptZoneDrag();
            break;
        default:
            break;
        }
    }
    // The filter only watches: the window still receives each of these events.
    return QWidget::eventFilter(watched, event);
}
