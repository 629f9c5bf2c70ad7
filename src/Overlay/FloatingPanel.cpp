/*
 * Runs a frameless window that floats above the others, translucent while a compositor runs and
 * cut to shape by a mask otherwise. The native window is made on demand, adopted by m_panels once
 * and released before it is destroyed. Showing goes through present(), and fades run on a timer of
 * m_scheduler that calls stepFade(). m_fade is set exactly while a fade is active, so whatever
 * changes visibility or form ends the fade first.
 */
#include "Overlay/FloatingPanel.h"

#include <QBackingStore>
#include <QWindow>

#include <algorithm>

namespace {

constexpr std::chrono::milliseconds fadeStep{16};

Qt::WindowFlags panelFlags(const FloatingPanels::Options &options)
{
    Qt::WindowFlags flags
        = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint;
    // The palette takes the keyboard; every other panel leaves the focus where it is.
    if (options.level != FloatingPanels::Level::Palette)
        flags |= Qt::WindowDoesNotAcceptFocus;
    if (options.clickThrough)
        flags |= Qt::WindowTransparentForInput;
    return flags;
}

} // namespace

FloatingPanel::FloatingPanel(
    FloatingPanels &panels, Scheduler &scheduler, const FloatingPanels::Options &options, QWidget *parent)
    : QWidget(parent, panelFlags(options))
    , m_panels(panels)
    , m_scheduler(scheduler)
    , m_options(options)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Paneloom %1").arg(options.kind));
    m_translucent = m_panels.isCompositorRunning();
    applyForm();
    connect(&m_panels, &FloatingPanels::compositorChanged, this, [this](bool running) {
        // A repeated report of the same state must not cost a rebuild, which destroys the native
        // window.
        if (running == m_translucent)
            return;
        m_translucent = running;
        rebuildNativeWindow();
        Q_EMIT translucencyChanged(running);
    });
}

FloatingPanel::~FloatingPanel()
{
    // The timer's callback holds this object, so it is cancelled before the object goes. The
    // window handle still exists here, because QWidget's destructor removes it later.
    stopFade();
    if (m_adopted && windowHandle())
        m_panels.release(*windowHandle());
}

void FloatingPanel::applyForm()
{
    setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    setAttribute(Qt::WA_NoSystemBackground, m_translucent);
    updateShape();
}

void FloatingPanel::rebuildNativeWindow()
{
    // A panel on its way out ends its fade here: shown again in the new form, it would stay over
    // everything with nobody left to hide it.
    const bool fadingOut = m_fade && m_fade->to == 0.0;
    // Both states are read before stopFade() clears m_fade and hide() changes the visibility.
    const bool wasVisible = isVisible();
    stopFade();
    if (m_adopted && windowHandle())
        m_panels.release(*windowHandle());
    m_adopted = false;
    if (wasVisible)
        hide();
    // The depth of a native window is fixed when it is made.
    destroy();
    applyForm();
    if (fadingOut) {
        setWindowOpacity(1.0);
        Q_EMIT fadedOut();
    } else if (wasVisible) {
        present();
    }
}

void FloatingPanel::makeNativeWindow()
{
    // Called for its side effect: winId() makes Qt create the native window, without which
    // windowHandle() may be null.
    winId();
    if (!m_adopted && windowHandle()) {
        m_panels.adopt(*windowHandle(), m_options);
        m_adopted = true;
    }
}

void FloatingPanel::prepare()
{
    if (isVisible())
        return;
    makeNativeWindow();
    // Rendering once warms the caches of whatever the subclass paints.
    QImage scratch(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    render(&scratch);
}

void FloatingPanel::preparePixels()
{
    if (isVisible())
        return;
    makeNativeWindow();
    QBackingStore *store = backingStore();
    // A store that already has the panel's size is taken as painted, so repeated calls are cheap.
    // After a resize the whole area is rendered again.
    if (!store || store->size() == size())
        return;
    store->resize(size());
    const QRegion all(rect());
    store->beginPaint(all);
    render(store->paintDevice(), QPoint(), all);
    store->endPaint();
}

void FloatingPanel::setPanelGeometry(const QRect &frame, std::optional<QPoint> anchor)
{
    const QRect placed = m_panels.onMonitor(frame, anchor.value_or(frame.center()));
    if (geometry() != placed)
        setGeometry(placed);
}

QRegion FloatingPanel::opaqueShape() const
{
    return QRegion(rect());
}

void FloatingPanel::updateShape()
{
    if (m_translucent)
        clearMask();
    else
        setMask(opaqueShape());
}

void FloatingPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The mask is made from the panel's size, so it has to follow each resize.
    updateShape();
}

void FloatingPanel::restack()
{
    if (!windowHandle())
        return;
    m_panels.restack(*windowHandle());
}

void FloatingPanel::present()
{
    stopFade();
    setWindowOpacity(1.0);
    // The window is adopted before it appears, and stacked once it is shown.
    makeNativeWindow();
    show();
    restack();
}

void FloatingPanel::fadeIn(std::chrono::milliseconds duration)
{
    // The starting opacity is taken before present() ends the fade and sets 1.0. A fade-out caught
    // at 0.4 turns round from 0.4, a hidden panel starts at 0, and a fully shown one needs no
    // fade.
    const bool wasVisible = isVisible() && !m_fade;
    const qreal from = m_fade ? windowOpacity() : (wasVisible ? 1.0 : 0.0);
    present();
    if (!m_translucent || duration.count() <= 0 || from >= 1.0)
        return;
    setWindowOpacity(from);
    startFade(from, 1.0, duration);
}

void FloatingPanel::fadeOut(std::chrono::milliseconds duration)
{
    if (!isVisible())
        return;
    // A second call lets the running fade-out finish rather than starting its time again.
    if (m_fade && m_fade->to == 0.0)
        return;
    if (!m_translucent || duration.count() <= 0) {
        dismiss();
        Q_EMIT fadedOut();
        return;
    }
    startFade(windowOpacity(), 0.0, duration);
}

// Hides at once without emitting fadedOut(); callers that need the signal send it themselves.
// Opacity goes back to 1.0 for the next showing.
void FloatingPanel::dismiss()
{
    stopFade();
    hide();
    setWindowOpacity(1.0);
}

void FloatingPanel::startFade(qreal from, qreal to, std::chrono::milliseconds duration)
{
    stopFade();
    m_fade = Fade{0, m_scheduler.monotonicNow(), duration, from, to};
    m_fade->timer = m_scheduler.every(fadeStep, [this] { stepFade(); });
}

void FloatingPanel::stepFade()
{
    if (!m_fade)
        return;
    const auto elapsed = m_scheduler.monotonicNow() - m_fade->start;
    // Progress comes from the clock, not from counted ticks, so late ticks do not lengthen a fade.
    // Halfway from 0.4 to 1.0 the opacity is 0.7.
    const qreal t = std::clamp(qreal(elapsed.count()) / qreal(std::max<qint64>(1, m_fade->duration.count())), 0.0, 1.0);
    const qreal opacity = m_fade->from + (m_fade->to - m_fade->from) * t;
    setWindowOpacity(opacity);
    // Some compositors take a new opacity only with damage to the window.
    update(QRect(0, 0, 1, 1));
    if (t < 1.0)
        return;
    // Read before stopFade() empties m_fade. The signal goes out last, when the panel is hidden
    // and ready to be shown again.
    const bool out = m_fade->to == 0.0;
    stopFade();
    if (out) {
        hide();
        setWindowOpacity(1.0);
        Q_EMIT fadedOut();
    }
}

void FloatingPanel::stopFade()
{
    if (!m_fade)
        return;
    m_scheduler.cancel(m_fade->timer);
    m_fade.reset();
}
