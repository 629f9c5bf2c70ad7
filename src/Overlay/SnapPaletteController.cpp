#include "Overlay/SnapPaletteController.h"

#include "Display/DisplayManager.h"
#include "Display/MainScreen.h"
#include "Display/ScreenSpace.h"
#include "Logging/Log.h"
#include "Overlay/SnapGridView.h"
#include "Overlay/SnapPalettePanel.h"
#include "Platform/Platform.h"

#include <QCursor>
#include <QKeyEvent>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

constexpr double screenInset = 8;

} // namespace

SnapPaletteController::SnapPaletteController(FloatingPanels &panels, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , pointer([] { return QPointF(QCursor::pos()); })
    , m_panels(panels)
    , m_scheduler(scheduler)
{ }

SnapPaletteController::~SnapPaletteController()
{
    delete m_panel.data();
    for (const QPointer<SnapPalettePanel> &panel : std::as_const(m_closing))
        delete panel.data();
}

QPointF SnapPaletteController::origin(
    const QPointF &point, const QSizeF &size, const QList<Screen> &screens, const std::optional<Screen> &mainScreen)
{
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
    const QRectF inset = reference->visibleFrame.adjusted(screenInset, screenInset, -screenInset, -screenInset);
    // The upper bound wins when the panel is larger than the room.
    const double x = std::min(std::max(candidate.x(), inset.left()), inset.right() - size.width());
    const double y = std::min(std::max(candidate.y(), inset.top()), inset.bottom() - size.height());
    return QPointF(x, y);
}

std::optional<int> SnapPaletteController::zoneNumber(int key, qsizetype zoneCount)
{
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
    close();
    const QList<Zone> zones = layout ? layout->zones : QList<Zone>();
    const std::optional<QString> layoutName = layout ? std::optional<QString>(layout->name) : std::nullopt;

    // Everything the palette hands out acts only while its panel is the open one: a panel that
    // fades out after closing picks nothing and closes nothing.
    QPointer<SnapPaletteController> self(this);
    auto shown = std::make_shared<QPointer<SnapPalettePanel>>();
    const auto isOpen = [self, shown] { return self && *shown && self->m_panel == *shown; };
    auto pick = [self, isOpen, onSnap, target](const QRectF &rect) {
        if (!isOpen())
            return;
        if (onSnap)
            onSnap(rect);
        if (!self)
            return;
        self->close();
        self->returnFocus(target);
    };
    auto *view = new SnapGridView(layoutName, zones, accent, !zones.isEmpty(), pick);
    auto *panel = new SnapPalettePanel(m_panels, m_scheduler, view);
    *shown = panel;
    panel->adjustSize();

    panel->onKeyDown = [self, isOpen, zones, pick, target](QKeyEvent &event) {
        if (!isOpen())
            return false;
        if (event.key() == Qt::Key_Escape) {
            Log::app().info(QStringLiteral("Snap palette closed by Escape"));
            self->close();
            self->returnFocus(target);
            return true;
        }
        const std::optional<int> n = zoneNumber(event.key(), zones.size());
        if (!n)
            return false;
        pick(zones.at(*n - 1).rect);
        return true;
    };
    panel->onResignKey = [self, isOpen, shown] {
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
    };

    const QList<Screen> screens = DisplayManager::currentScreens();
    const QSizeF size(panel->size());
    const QPointF at = origin(
        ScreenSpace::cocoaRect(QRectF(pointer(), QSizeF(0, 0))).topLeft(), size, screens, MainScreen::of(screens));
    const QRectF frameAX = ScreenSpace::cocoaRect(QRectF(at, size));
    panel->move(frameAX.topLeft().toPoint());
    panel->fadeIn(motion ? fadeInDuration : quickFadeDuration);
    panel->activateWindow();
    m_panel = panel;
}

void SnapPaletteController::close()
{
    if (!m_panel)
        return;
    SnapPalettePanel *panel = m_panel;
    m_panel.clear();
    m_closing.removeAll(nullptr);
    m_closing << panel;
    connect(panel, &FloatingPanel::fadedOut, panel, &QObject::deleteLater);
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
    m_scheduler.after(focusReturnDelay, [self, window] {
        if (!self || self->isOpen())
            return;
        WindowSystem &windows = Platform::windows();
        if (!windows.activeWindow())
            windows.requestActivate(window);
    });
}
