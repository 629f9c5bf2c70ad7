/*
 * Joins a visible panel, whose view draws the pill and tracks the drag, with a separate pointer
 * area that can take the mouse in its place. With translucency the panel is up and the area
 * hidden. Without it the area stays up to catch presses, and the panel appears only during a drag,
 * cut to the pill. Both routes end in the view's drag signals, which are passed on as the handle's
 * own, and updateForm() decides what is on screen.
 */
#include "Overlay/SeamHandlePanel.h"

#include "Overlay/SeamHandleView.h"

#include <QEvent>

namespace {

Qt::CursorShape cursorFor(ZoneSeams::Axis axis)
{
    // A vertical seam is dragged sideways, hence the horizontal resize cursor.
    return axis == ZoneSeams::Axis::vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

// The handle's panel: in the opaque form it keeps only the pill.
class HandleWindow final : public FloatingPanel
{
public:
    HandleWindow(FloatingPanels &panels, Scheduler &scheduler)
        : FloatingPanel(panels, scheduler,
              FloatingPanels::Options{FloatingPanels::Level::SeamHandles, false, QStringLiteral("Seam Handle")})
    { }

    void setView(const SeamHandleView *view) { m_view = view; }
    void pillChanged() { updateShape(); }

protected:
    QRegion opaqueShape() const override
    {
        // The view is made with this panel as its parent, so it can only be handed over
        // afterwards; until then the base shape applies.
        if (!m_view)
            return FloatingPanel::opaqueShape();
        return QRegion(m_view->pillPath().toFillPolygon().toPolygon());
    }

private:
    const SeamHandleView *m_view = nullptr;
};

} // namespace

SeamHandlePanel::SeamHandlePanel(
    FloatingPanels &panels, Scheduler &scheduler, const QString &seamID, const SeamHandle::Look &look)
    : m_seamID(seamID)
    , m_panel(std::make_unique<HandleWindow>(panels, scheduler))
    , m_view(new SeamHandleView(look.axis, look.accent, look.opacity, m_panel.get()))
    , m_area(panels.makePointerArea(FloatingPanels::Level::SeamHandles, QStringLiteral("Seam Handle")))
{
    static_cast<HandleWindow *>(m_panel.get())->setView(m_view);
    m_view->setOpaqueForm(!m_panel->isTranslucent());
    m_area->setCursor(cursorFor(look.axis));
    // The view learns its form first, since updateForm() may present the panel straight away.
    connect(m_panel.get(), &FloatingPanel::translucencyChanged, this, [this](bool translucent) {
        m_view->setOpaqueForm(!translucent);
        updateForm();
    });
    connect(m_view, &SeamHandleView::dragBegan, this, &SeamHandle::dragBegan);
    connect(m_view, &SeamHandleView::dragMoved, this, &SeamHandle::dragMoved);
    connect(m_view, &SeamHandleView::dragEnded, this, &SeamHandle::dragEnded);
    connect(m_view, &SeamHandleView::dragBegan, this, &SeamHandlePanel::updateForm);
    connect(m_view, &SeamHandleView::dragEnded, this, &SeamHandlePanel::updateForm);
    // Presses on the area start the same drag as presses on the view would, for the left button
    // only.
    connect(m_area.get(), &PointerArea::pressed, m_view, [view = m_view](Qt::MouseButton button) {
        if (button == Qt::LeftButton)
            view->beginDrag();
    });
    connect(m_area.get(), &PointerArea::moved, m_view, &SeamHandleView::continueDrag);
    connect(m_area.get(), &PointerArea::released, m_view, [view = m_view](Qt::MouseButton button) {
        if (button == Qt::LeftButton)
            view->endDrag();
    });
    m_panel->installEventFilter(this);
}

SeamHandlePanel::~SeamHandlePanel()
{
    // The filter goes first, so events raised while the windows are taken down no longer reach
    // this object.
    m_panel->removeEventFilter(this);
    m_area->hide();
    m_panel->dismiss();
}

SeamHandle::Look SeamHandlePanel::look() const
{
    return SeamHandle::Look{m_view->axis(), m_view->accent(), m_view->opacity()};
}

void SeamHandlePanel::setLook(const SeamHandle::Look &look)
{
    m_view->setLook(look.axis, look.accent, look.opacity);
    m_area->setCursor(cursorFor(look.axis));
    // The pill may have changed with the look, and the opaque form is cut to it.
    static_cast<HandleWindow *>(m_panel.get())->pillChanged();
}

void SeamHandlePanel::setFrame(const QRect &frame)
{
    m_frame = frame;
    m_panel->setPanelGeometry(frame);
    // Taken from the panel rather than from `frame`, so the area lies exactly where the panel
    // ended up.
    m_area->setGeometry(m_panel->geometry());
}

void SeamHandlePanel::show()
{
    m_shown = true;
    updateForm();
}

void SeamHandlePanel::updateForm()
{
    const bool opaque = !m_panel->isTranslucent();
    // Until show() is called, a change of translucency must not bring the handle up.
    if (!m_shown) {
        m_area->hide();
        m_panel->dismiss();
        return;
    }
    if (!opaque) {
        m_area->hide();
        // Also put back on top, as a panel shown again is.
        m_panel->present();
        return;
    }
    m_area->show();
    if (m_view->isDragging()) {
        // The cut is renewed before the panel appears, so it matches the pill as it is during the
        // drag.
        static_cast<HandleWindow *>(m_panel.get())->pillChanged();
        m_panel->present();
    } else {
        // Only the picture goes; the area stays to catch the next press.
        m_panel->dismiss();
    }
}

bool SeamHandlePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel.get() && event->type() == QEvent::Resize)
        m_view->setGeometry(m_panel->rect());
    // The resize is passed on, not consumed, so the panel still handles it itself.
    return SeamHandle::eventFilter(watched, event);
}
