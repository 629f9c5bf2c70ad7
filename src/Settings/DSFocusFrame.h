#pragma once

#include "Settings/DesignSystem.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

// The focus ring of one window. The ring stands outside the control it marks, with a gap of the
// page between them, and a control paints only within its own bounds; so the ring is drawn by this
// see-through child of the window, laid over the control and following it as it moves. It takes
// no input and no focus.
class DSFocusFrame : public QWidget
{
    Q_OBJECT
public:
    // The frame of `window`, made on first use.
    static DSFocusFrame *of(QWidget *window);

    // Rings `rect` (in `target`'s coordinates) in `shape` while `target` shows the ring.
    void place(QWidget *target, const QRectF &rect, const DS::Shape &shape);
    // Looks again whether the ring still belongs where it is: the focus or the way it came moved.
    void recheck();

    // The control ringed now, if any.
    QWidget *target() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit DSFocusFrame(QWidget *window);

    void watch(QWidget *target);
    void scheduleLayout();
    void layOut();

    QPointer<QWidget> m_target;
    QRectF m_rect;
    DS::Shape m_shape;
    QList<QPointer<QWidget>> m_watched;
    // Where the ring may show, in this frame's coordinates: outside a scrolled view it would float
    // over what frames the view.
    QRectF m_clip;
    bool m_layoutPending = false;
};
