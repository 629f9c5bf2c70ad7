#pragma once

#include "Editor/Corner.h"
#include "Editor/LayoutCanvasPictures.h"

#include <QHash>
#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <QWidget>

#include <optional>

class LayoutEditorState;
class QPainter;
struct Layout;
struct Zone;

// The editor's miniature display: the backdrop, the card with the display's shape, the grid
// guide and one tile per zone of the selected layout, with corner handles on the selected zone.
// It keeps no data of its own: every pass derives the picture from the store and the editor
// state. A zone drag repaints only what changed, from the pictures it keeps of the backdrop and
// of each tile.
//
// Pointer and keys go to the editor state; the canvas never takes focus from a click (only a
// tap gives it focus, through the state).
class LayoutCanvas : public QWidget
{
    Q_OBJECT
public:
    // Space around the card's area, filled by the backdrop.
    static constexpr int horizontalInset = 24;
    static constexpr int verticalInset = 18;
    static constexpr double handleSize = 14;

    explicit LayoutCanvas(LayoutEditorState &state, QWidget *parent = nullptr);
    ~LayoutCanvas() override;

    LayoutEditorState &state() const { return m_state; }

    // The surface behind the card, also behind the page's empty state.
    static void paintBackdrop(QPainter &painter, const QSizeF &size, const QPalette &palette);

    // The area the card is fitted into (the widget less the insets) and the card itself, in
    // widget coordinates.
    QRectF canvasArea() const;
    QRectF canvasRect() const;
    // The selected layout, when there is one to draw.
    const Layout *layout() const;
    QRectF zoneFrame(const Zone &zone) const;

    struct Hit
    {
        enum Kind { none, body, handle };
        Kind kind = none;
        QUuid zoneID;
        Corner corner;
    };
    // What a click at `point` reaches: later zones lie above earlier ones; handles exist only on
    // the selected zone and only on their small squares.
    Hit hitTest(const QPointF &point) const;

    // Tapping a zone, as a pointer tap or an assistive press.
    void tapZone(const QUuid &zoneID);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateAccessibleText();
    void onLayoutsChanged();
    void onSelectionChanged();
    void invalidateAll();
    void rememberFrames();
    QRect dirtyRect(const QRectF &frame) const;

    LayoutEditorState &m_state;
    LayoutCanvasPictures m_pictures;
    // What the last pass drew, to repaint only what a change moves.
    std::optional<QUuid> m_drawnLayoutID;
    QList<QUuid> m_drawnZoneIDs;
    QHash<QUuid, QRectF> m_drawnFrames;
    std::optional<QUuid> m_drawnSelection;
    QRectF m_drawnCanvasRect;
    // The pointer press: where it happened, and whether it landed on the empty canvas.
    QPointF m_pressPoint;
    bool m_pressedEmpty = false;
    // The window whose deactivation or blocking ends a drag.
    QPointer<QWidget> m_watchedWindow;
};
