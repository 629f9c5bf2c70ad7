/*
 * Opens one panel at the pointer, gets the keyboard for it and takes it away again. show() builds
 * the view and its callbacks, places the panel, records it in m_panel and then starts
 * holdKeyboard(). Clicks, keys, window changes and a lost keyboard all end in close(), which
 * releases the keyboard first, clears m_panel and leaves the panel to fade in m_closing. The
 * callbacks compare their own panel with m_panel, so clearing or replacing that pointer is what
 * switches them off.
 */
#include "Overlay/SnapPaletteController.h"

#include "Display/MainScreen.h"
#include "Display/ScreenSpace.h"
#include "Logging/Log.h"
#include "Overlay/SnapGridView.h"
#include "Overlay/SnapPalettePanel.h"
#include "Platform/DisplaySystem.h"
#include "Platform/FloatingPanels.h"
#include "Platform/PointerMonitor.h"
#include "Platform/Scheduler.h"
#include "Platform/WindowSystem.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

constexpr double screenInset = 8;

} // namespace

SnapPaletteController::SnapPaletteController(FloatingPanels &panels, Scheduler &scheduler,
    PointerMonitor &pointerMonitor, WindowSystem &windows, const DisplaySystem &displays, KeyFilter closesOnKey,
    QObject *parent)
    : QObject(parent)
    , m_panels(panels)
    , m_scheduler(scheduler)
    , m_pointer(pointerMonitor)
    , m_windows(windows)
    , m_displays(displays)
    , m_closesOnKey(std::move(closesOnKey))
{
    connect(&m_pointer, &PointerMonitor::buttonPressed, this, [this](int, const QPointF &at) { pressedElsewhere(at); });
    // Ignored unless the open panel holds the keyboard by a grab: when the palette took the focus
    // instead, its own activation would arrive here and close it. A signal that leaves the same
    // window active as at opening changes nothing either.
    connect(&m_windows, &WindowSystem::activeWindowChanged, this, [this] {
        if (!m_keyboardHolder || m_panel != m_keyboardHolder || m_windows.activeWindow() == m_activeAtOpen)
            return;
        Log::app().info(QStringLiteral("Snap palette closed: another window became active"));
        close();
    });
}

SnapPaletteController::~SnapPaletteController()
{
    // The keyboard goes first, because releasing it needs the window handle of a panel that still
    // exists. Panels already deleted read as null through their QPointer, and deleting null does
    // nothing.
    letKeyboardGo();
    delete m_panel.data();
    for (const QPointer<SnapPalettePanel> &panel : std::as_const(m_closing))
        delete panel.data();
}

QPointF SnapPaletteController::origin(
    const QPointF &point, const QSizeF &size, const QList<Screen> &screens, const std::optional<Screen> &mainScreen)
{
    // A 300 × 200 panel for the point (500, 400) starts as the candidate (350, 300).
    const QPointF candidate(point.x() - size.width() / 2, point.y() - size.height() / 2);
    std::optional<Screen> reference;
    for (const Screen &screen : screens) {
        // Minimum edges in, maximum edges out.
        if (point.x() >= screen.frame.left() && point.x() < screen.frame.right() && point.y() >= screen.frame.top()
            && point.y() < screen.frame.bottom()) {
            reference = screen;
            break;
        }
    }
    if (!reference)
        reference = mainScreen;
    if (!reference)
        return candidate;
    // With a visible frame from 0 to 1000 the room is 8 to 992: a 300 wide panel for x = 950 has
    // the candidate 800 and ends at 692. In a frame only 250 wide the room ends at 242, so x
    // becomes -58 and the right edge stays at 242.
    const QRectF inset = reference->visibleFrame.adjusted(screenInset, screenInset, -screenInset, -screenInset);
    // The upper bound wins when the panel is larger than the room.
    const double x = std::min(std::max(candidate.x(), inset.left()), inset.right() - size.width());
    // y grows upwards in this space, so QRectF::bottom() is the higher edge, and a panel too tall
    // for the room keeps its top in view.
    const double y = std::min(std::max(candidate.y(), inset.top()), inset.bottom() - size.height());
    return QPointF(x, y);
}

std::optional<int> SnapPaletteController::zoneNumber(int key, qsizetype zoneCount)
{
    // The digit key codes are consecutive, so subtracting Key_0 gives the number. Key_0 itself
    // picks nothing; with four zones Key_4 gives 4 and Key_5 gives none.
    if (key < Qt::Key_1 || key > Qt::Key_9)
        return std::nullopt;
    const int n = key - Qt::Key_0;
    if (n > zoneCount)
        return std::nullopt;
    return n;
}

void SnapPaletteController::show(const std::optional<Layout> &layout, const std::optional<QColor> &accent, bool motion,
    std::function<void(const QRectF &)> onSnap, std::optional<WindowRef> target)
{
    // Closing first releases the keyboard before the new panel asks for it, and moves the old
    // panel to m_closing.
    close();
    const QList<Zone> zones = layout ? layout->zones : QList<Zone>();
    const std::optional<QString> layoutName = layout ? std::optional<QString>(layout->name) : std::nullopt;

    // Everything the palette hands out acts only while its panel is the open one: a panel that
    // fades out after closing picks nothing and closes nothing.
    QPointer<SnapPaletteController> self(this);
    // The callbacks are made before the panel they belong to, so they share this pointer, which is
    // filled in once the panel exists. Until then it is null and isOpen() answers false.
    auto shown = std::make_shared<QPointer<SnapPalettePanel>>();
    const auto isOpen = [self, shown] { return self && *shown && self->m_panel == *shown; };
    auto pick = [self, isOpen, onSnap, target](const QRectF &rect) {
        if (!isOpen())
            return;
        if (onSnap)
            onSnap(rect);
        // onSnap is the caller's code and may have destroyed this controller, so the pointer is
        // checked again before it is used.
        if (!self)
            return;
        self->close();
        self->returnFocus(target);
    };
    auto *view = new SnapGridView(layoutName, zones, accent, !zones.isEmpty(), pick);
    // The order decides which meaning a key has: Escape, then the closing hot key, then the
    // digits, so a hot key on a digit closes the palette rather than picking a zone. The zones are
    // captured by value, so the numbers keep matching the tiles while the palette is up. False
    // hands the key back to the panel's default handling.
    const auto onKeyDown = [self, isOpen, zones, pick, target](QKeyEvent &event) {
        if (!isOpen())
            return false;
        if (event.key() == Qt::Key_Escape) {
            Log::app().info(QStringLiteral("Snap palette closed by Escape"));
            self->close();
            self->returnFocus(target);
            return true;
        }
        if (self->m_closesOnKey && self->m_closesOnKey(event)) {
            Log::app().info(QStringLiteral("Snap palette closed by its hot key"));
            self->close();
            self->returnFocus(target);
            return true;
        }
        const std::optional<int> n = zoneNumber(event.key(), zones.size());
        if (!n) {
            Log::app().debug([&] { return QStringLiteral("Snap palette: no zone for key %1").arg(event.key()); });
            return false;
        }
        // zoneNumber() answers 1 to zones.size(), so the index is in range.
        pick(zones.at(*n - 1).rect);
        return true;
    };
    // The panel gets no parent: this class owns it through m_panel and later m_closing, and
    // deletes it after closing or in the destructor.
    auto *panel = new SnapPalettePanel(m_panels, m_scheduler, view, onKeyDown);
    *shown = panel;
    // The size is read below to centre the panel, so the layout has to settle it first.
    panel->adjustSize();
    connect(panel, &SnapPalettePanel::resignedKey, this, [self, isOpen, shown] {
        if (!isOpen())
            return;
        // The toolkit can hear of a lost keyboard the desktop never took away (focus events around
        // a key grab); only a keyboard that really went elsewhere closes the palette.
        const QWindow *window = (*shown)->windowHandle();
        if (window && self->m_panels.hasKeyboardFocus(*window)) {
            Log::app().info(QStringLiteral("Snap palette still has the keyboard; it stays open"));
            return;
        }
        Log::app().info(QStringLiteral("Snap palette closed: the keyboard went to another window"));
        self->close();
    });

    const QList<Screen> screens = ScreenSpace::screensOf(m_displays);
    const QSizeF size(panel->size());
    // origin() works in the y-up screen space. The pointer is converted as an empty rectangle,
    // whose corner is the point itself, and the finished frame goes back through the same
    // conversion below.
    const QPointF at
        = origin(ScreenSpace::cocoaRect(m_displays, QRectF(m_pointer.state().position, QSizeF(0, 0))).topLeft(), size,
            screens, MainScreen::of(screens, m_windows, m_displays));
    const QRectF frameAX = ScreenSpace::cocoaRect(m_displays, QRectF(at, size));
    panel->setPanelGeometry(QRect(frameAX.topLeft().toPoint(), panel->size()));
    panel->fadeIn(motion ? fadeInDuration : quickFadeDuration);
    // From here on isOpen() holds for this panel, so a keyboard loss reported while it was being
    // shown closes nothing. The active window is noted before holdKeyboard(), which may activate
    // the palette itself.
    m_panel = panel;
    m_activeAtOpen = m_windows.activeWindow();
    holdKeyboard(keyboardHoldPatience);
}

// Each failed try schedules the next with 25 ms less patience. Starting from 500 ms that makes 21
// tries, at 500, 475 and so on down to 0, and when the last one fails the panel is activated
// instead. Does nothing without a panel or once the keyboard is held.
void SnapPaletteController::holdKeyboard(std::chrono::milliseconds patience)
{
    SnapPalettePanel *panel = m_panel;
    if (!panel || m_keyboardHolder)
        return;
    // A panel without a native window yet counts as a failed try and is tried again.
    if (panel->windowHandle() && m_panels.grabKeyboard(*panel->windowHandle())) {
        Log::app().info(QStringLiteral("Snap palette holds the keyboard"));
        m_keyboardHolder = panel;
        // Installed on the application, the filter also sees keys meant for other windows of this
        // process.
        if (qApp)
            qApp->installEventFilter(this);
        return;
    }
    if (patience > std::chrono::milliseconds::zero()) {
        QPointer<SnapPaletteController> self(this);
        QPointer<SnapPalettePanel> tried(panel);
        // A try left over from a closed panel ends here; a palette opened since runs its own
        // series.
        m_scheduler.after(keyboardRetryDelay, [self, tried, patience] {
            if (self && tried && self->m_panel == tried)
                self->holdKeyboard(patience - keyboardRetryDelay);
        });
        return;
    }
    Log::app().info(QStringLiteral("Snap palette cannot hold the keyboard; it takes the focus"));
    panel->activateWindow();
}

// Undoes a successful grab and does nothing if there was none, so close() can call it in either
// case. Clearing m_keyboardHolder also silences the active window check.
void SnapPaletteController::letKeyboardGo()
{
    if (!m_keyboardHolder)
        return;
    if (qApp)
        qApp->removeEventFilter(this);
    if (QWindow *window = m_keyboardHolder->windowHandle())
        m_panels.releaseKeyboard(*window);
    m_keyboardHolder.clear();
}

void SnapPaletteController::pressedElsewhere(const QPointF &at)
{
    if (!m_panel || !m_panel->isVisible())
        return;
    // Presses on the palette are its own clicks; the pointer reports every press on the desktop.
    if (m_panel->frameGeometry().contains(at.toPoint()))
        return;
    Log::app().info(QStringLiteral("Snap palette closed: a click outside it"));
    close();
}

bool SnapPaletteController::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!m_keyboardHolder || m_panel != m_keyboardHolder
        || (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride))
        return QObject::eventFilter(watched, event);
    // Keys for the panel's own window or widgets pass through untouched. That also ends the detour
    // below: the event sent to the panel comes through this filter again, with the panel as the
    // watched object, and is let go.
    QWidget *panel = m_keyboardHolder;
    if (watched == panel->windowHandle())
        return false;
    if (auto *widget = qobject_cast<QWidget *>(watched); widget && (widget == panel || panel->isAncestorOf(widget)))
        return false;
    if (!qobject_cast<QWidget *>(watched) && !qobject_cast<QWindow *>(watched))
        return false;
    // Another of our windows had the focus when the palette opened: its shortcuts and fields get
    // nothing while the palette is up.
    if (type == QEvent::KeyPress)
        QCoreApplication::sendEvent(panel, event);
    // An accepted ShortcutOverride tells Qt not to run a shortcut for the key, which then arrives
    // as a KeyPress and is forwarded. Releases are swallowed without being forwarded.
    event->accept();
    return true;
}

void SnapPaletteController::close()
{
    if (!m_panel)
        return;
    SnapPalettePanel *panel = m_panel;
    // Both steps come before the fade: the keyboard is free at once, and with m_panel cleared the
    // focus loss that may follow finds isOpen() false.
    letKeyboardGo();
    m_panel.clear();
    // Drops the entries of panels deleted since the last close, so the list does not grow with
    // each showing.
    m_closing.removeAll(nullptr);
    m_closing << panel;
    connect(panel, &FloatingPanel::fadedOut, panel, &QObject::deleteLater);
    // A hidden panel has nothing to fade, so it does not wait for fadedOut. deleteLater() matters
    // because close() can run inside the panel's own key handler or a click in its view.
    if (!panel->isVisible()) {
        panel->deleteLater();
        return;
    }
    panel->fadeOut(quickFadeDuration);
}

void SnapPaletteController::returnFocus(std::optional<WindowRef> target)
{
    if (!target)
        return;
    // Most window managers hand the focus back to the window it came from; where none is
    // active afterwards, the window the pick was for takes it.
    // Not while a palette opened since has the keyboard: the window manager would take it away.
    const WindowRef window = *target;
    QPointer<SnapPaletteController> self(this);
    // Checked after the delay rather than now, so that the desktop's own choice of window stands
    // if it made one.
    m_scheduler.after(focusReturnDelay, [self, window] {
        if (!self || self->isOpen())
            return;
        WindowSystem &windows = self->m_windows;
        if (!windows.activeWindow())
            windows.requestActivate(window);
    });
}
