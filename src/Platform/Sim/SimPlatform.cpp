/*
 * Holds a whole desktop in memory: windows, screens, virtual desktops and a window manager that
 * can be started and stopped. Three nested services read and change this shared state through a
 * reference to the SimPlatform that owns them. Requests made through the services are queued on
 * the FakeScheduler and take effect m_applyDelay later, so a test has to advance the clock to see
 * them. The scripted methods, such as setUserFrame() or closeWindow(), change the state at once
 * and emit the same signals.
 */
#include "Platform/Sim/SimPlatform.h"

#include "Logging/Log.h"
#include "Platform/FrameLimits.h"

#include <algorithm>
#include <cmath>

// Reads answer at once from the SimPlatform's state. A request that returns true has only been
// accepted: it can still come to nothing if the window closes or the window manager stops before
// the delay is over.
class SimPlatform::Windows final : public WindowSystem
{
    Q_OBJECT

public:
    explicit Windows(SimPlatform &sim)
        : m_sim(sim)
    { }

    bool isConnected() const override { return true; }
    bool isWindowManagerRunning() const override { return m_sim.m_wmRunning; }

    QList<WindowRef> managedWindows() const override
    {
        QList<WindowRef> result;
        if (!m_sim.m_wmRunning)
            return result;
        // In the order the windows were added, which raising does not change.
        for (std::uint32_t id : m_sim.m_mapping)
            result.append(WindowRef(id));
        return result;
    }

    QList<WindowRef> stackingOrder() const override
    {
        QList<WindowRef> result;
        if (!m_sim.m_wmRunning)
            return result;
        // m_stacking runs from bottom to top, so it is walked backwards to give the topmost window
        // first.
        for (auto it = m_sim.m_stacking.crbegin(); it != m_sim.m_stacking.crend(); ++it)
            result.append(WindowRef(*it));
        return result;
    }

    std::optional<WindowRef> activeWindow() const override
    {
        if (!m_sim.m_wmRunning || !m_sim.m_active)
            return std::nullopt;
        return WindowRef(*m_sim.m_active);
    }

    std::optional<WindowInfo> windowInfo(WindowRef window, WindowInfo::Fields fields) const override
    {
        return m_sim.info(window, fields);
    }

    QList<WindowInfo> windowInfos(const QList<WindowRef> &windows, WindowInfo::Fields fields) const override
    {
        QList<WindowInfo> result;
        // Windows that no longer exist are left out, so the result can be shorter than the list
        // asked for. Match entries by their window, not by index.
        for (WindowRef window : windows) {
            if (auto info = m_sim.info(window, fields))
                result.append(*info);
        }
        return result;
    }

    bool requestFrame(WindowRef window, const QRectF &outerFrame) override
    {
        return m_sim.request(window, outerFrame, false);
    }

    QPointF landingOffset() const override { return m_sim.m_landingOffset; }
    void setLandingOffset(const QPointF &offset) override { m_sim.m_landingOffset = offset; }

    bool requestPosition(WindowRef window, const QPointF &outerOrigin) override
    {
        auto info = m_sim.info(window, WindowInfo::Frame);
        if (!info) {
            Log::ax().info(QStringLiteral("Window 0x%1 is gone; position request skipped").arg(window.id, 0, 16));
            return false;
        }
        // The size comes from info(), which prefers a pending frame to the applied one. A move
        // asked for while a resize to 800x600 is pending thus keeps 800x600 instead of bringing
        // the old size back.
        return m_sim.request(window, QRectF(outerOrigin, info->frame.size()), true);
    }

    bool requestFullscreen(WindowRef window, bool fullscreen) override
    {
        if (!m_sim.contains(window))
            return false;
        std::uint32_t id = window.id;
        SimPlatform *sim = &m_sim;
        // The scheduler is only referenced and may outlive this platform, so the task checks the
        // alive token before it touches sim. The window is looked up again by id because it may
        // have closed during the delay.
        m_sim.m_scheduler.after(m_sim.m_applyDelay, [sim, alive = m_sim.alive(), id, fullscreen] {
            if (!alive.expired() && sim->m_wmRunning && sim->m_windows.contains(id))
                sim->setFullscreenNow(WindowRef(id), fullscreen);
        });
        return true;
    }

    bool requestActivate(WindowRef window) override
    {
        if (!m_sim.contains(window))
            return false;
        std::uint32_t id = window.id;
        SimPlatform *sim = &m_sim;
        m_sim.m_scheduler.after(m_sim.m_applyDelay, [sim, alive = m_sim.alive(), id] {
            if (!alive.expired() && sim->m_wmRunning && sim->m_windows.contains(id))
                sim->activate(WindowRef(id));
        });
        return true;
    }

private:
    SimPlatform &m_sim;
};

class SimPlatform::Displays final : public DisplaySystem
{
    Q_OBJECT

public:
    explicit Displays(SimPlatform &sim)
        : m_sim(sim)
    { }
    QList<PlatformScreen> screens() const override { return m_sim.m_screens; }

private:
    SimPlatform &m_sim;
};

class SimPlatform::Desktops final : public DesktopSystem
{
    Q_OBJECT

public:
    explicit Desktops(SimPlatform &sim)
        : m_sim(sim)
    { }
    // Without a window manager there are no desktops to report; m_desktopCount itself is kept for
    // the next start.
    int desktopCount() const override { return m_sim.m_wmRunning ? m_sim.m_desktopCount : 0; }
    std::uint32_t currentDesktop() const override { return m_sim.m_wmRunning ? m_sim.m_currentDesktop : 0; }
    bool requestDesktop(std::uint32_t index) override
    {
        if (!m_sim.m_wmRunning)
            return false;
        SimPlatform *sim = &m_sim;
        // The index is not checked here. One that is out of range is accepted, and switchDesktop()
        // then ignores it when the delay is over.
        m_sim.m_scheduler.after(m_sim.m_applyDelay, [sim, alive = m_sim.alive(), index] {
            if (!alive.expired() && sim->m_wmRunning)
                sim->switchDesktop(index);
        });
        return true;
    }

private:
    SimPlatform &m_sim;
};

// The services take *this while it is still being built, so their constructors may use only
// members that already exist. SimDragObserver connects to windows() in its constructor and
// therefore needs m_windowSystem before it.
SimPlatform::SimPlatform(FakeScheduler &scheduler)
    : m_scheduler(scheduler)
    , m_windowSystem(std::make_unique<Windows>(*this))
    , m_displaySystem(std::make_unique<Displays>(*this))
    , m_desktopSystem(std::make_unique<Desktops>(*this))
    , m_dragObserver(std::make_unique<SimDragObserver>(*this))
{
    m_panels.setDisplays(m_displaySystem.get());
}

SimPlatform::~SimPlatform() = default;

WindowSystem &SimPlatform::windows()
{
    return *m_windowSystem;
}

DisplaySystem &SimPlatform::displays()
{
    return *m_displaySystem;
}

DesktopSystem &SimPlatform::desktops()
{
    return *m_desktopSystem;
}

// The pointers stay owned by this object or by whoever passed them in, so the Backend must not be
// used after the SimPlatform is gone. The keyboard layout is the one set at the time of the call;
// a later setKeyboardLayout() does not reach a Backend already handed out. The empty braces leave
// appIds unset.
Platform::Backend SimPlatform::backend()
{
    return Platform::Backend{m_windowSystem.get(), m_displaySystem.get(), m_desktopSystem.get(), &m_scheduler,
        &m_hotkeys, m_keyboardLayout, &m_pointer, &m_panels, {}, m_dragObserver.get()};
}

void SimPlatform::setKeyboardLayout(const KeyboardLayout *layout)
{
    m_keyboardLayout = layout;
}

void SimPlatform::addScreen(
    const QRectF &frame, std::optional<QRectF> visibleFrame, const QString &name, const QByteArray &edid, bool primary)
{
    QList<PlatformScreen> screens = m_screens;
    PlatformScreen screen;
    // Unnamed screens are numbered by position: the second one added becomes SIM-2.
    screen.name = name.isEmpty() ? QStringLiteral("SIM-%1").arg(screens.size() + 1) : name;
    screen.frame = frame;
    screen.visibleFrame = visibleFrame.value_or(frame);
    screen.edid = edid;
    // The first screen is primary even when not asked for, so a desktop built with addScreen() has
    // one. A later primary screen takes the flag from the others and goes to the front of the
    // list.
    screen.primary = primary || screens.isEmpty();
    if (primary) {
        for (PlatformScreen &other : screens)
            other.primary = false;
        screens.prepend(screen);
    } else {
        screens.append(screen);
    }
    setScreens(screens);
}

void SimPlatform::setScreens(const QList<PlatformScreen> &screens)
{
    // Setting an equal list emits nothing.
    if (screens == m_screens)
        return;
    m_screens = screens;
    Q_EMIT m_displaySystem->screensChanged();
}

WindowRef SimPlatform::addWindow(const SimWindow &window, bool activateIt)
{
    const std::uint32_t id = m_nextId++;
    SimWindow w = window;
    // A window without a desktop is put on the current one. To have a window with no desktop at
    // all, call setWindowDesktop() with nullopt afterwards.
    if (!w.desktop)
        w.desktop = m_currentDesktop;
    m_windows.insert(id, w);
    m_mapping.append(id);
    m_stacking.append(id);
    // Without a window manager the window is added silently; managedWindows() lists it once one
    // has started.
    if (m_wmRunning) {
        Q_EMIT m_windowSystem->windowCreated(WindowRef(id));
        Q_EMIT m_windowSystem->managedWindowsChanged();
        Q_EMIT m_windowSystem->stackingOrderChanged();
    }
    if (activateIt && m_wmRunning)
        activate(WindowRef(id));
    return WindowRef(id);
}

void SimPlatform::closeWindow(WindowRef window)
{
    // An unknown or already closed window emits nothing.
    if (!m_windows.remove(window.id))
        return;
    m_mapping.removeAll(window.id);
    m_stacking.removeAll(window.id);
    m_restoreFrames.remove(window.id);
    // Everything kept for the window is dropped before the first signal, so listeners find it gone
    // from each list. Changes still queued for it find no window and do nothing.
    m_pending.forget(window);
    const bool wasActive = m_active == window.id;
    if (wasActive)
        m_active.reset();
    if (m_wmRunning) {
        Q_EMIT m_windowSystem->windowDestroyed(window);
        Q_EMIT m_windowSystem->managedWindowsChanged();
        Q_EMIT m_windowSystem->stackingOrderChanged();
        if (wasActive)
            Q_EMIT m_windowSystem->activeWindowChanged();
    }
}

const SimWindow &SimPlatform::window(WindowRef window) const
{
    // Stands in for windows that do not exist, so callers get default values; use contains() to
    // tell the two apart.
    static const SimWindow none;
    auto it = m_windows.constFind(window.id);
    return it == m_windows.cend() ? none : *it;
}

void SimPlatform::setUserFrame(WindowRef window, const QRectF &frame)
{
    auto it = m_windows.find(window.id);
    if (it == m_windows.end())
        return;
    it->frame = frame;
    // Without this, info() could go on reporting the requested frame instead of the one the user
    // chose. It does not unqueue the request, which still lands when its delay is over.
    m_pending.forget(window);
    Q_EMIT m_windowSystem->windowFrameChanged(window);
}

void SimPlatform::setTitle(WindowRef window, const std::optional<QString> &title)
{
    auto it = m_windows.find(window.id);
    if (it == m_windows.end())
        return;
    it->title = title;
    Q_EMIT m_windowSystem->windowPropertiesChanged(window);
}

void SimPlatform::setMinimized(WindowRef window, bool minimized)
{
    auto it = m_windows.find(window.id);
    if (it == m_windows.end())
        return;
    it->minimized = minimized;
    Q_EMIT m_windowSystem->windowPropertiesChanged(window);
    // No other window becomes active in its place; a test that wants one calls activate().
    if (minimized && m_active == window.id) {
        m_active.reset();
        Q_EMIT m_windowSystem->activeWindowChanged();
    }
}

void SimPlatform::setFullscreenNow(WindowRef window, bool fullscreen)
{
    auto it = m_windows.find(window.id);
    // Leaving early when nothing changes also protects the saved frame: a second switch to full
    // screen would otherwise overwrite it with the full-screen one.
    if (it == m_windows.end() || it->fullscreen == fullscreen)
        return;
    it->fullscreen = fullscreen;
    if (fullscreen) {
        m_restoreFrames.insert(window.id, it->frame);
        // The screen that holds the window's centre is covered. With no screens at all the frame
        // stays as it is and only the state changes.
        const QRectF screen = screenFrameAt(it->frame.center());
        if (!screen.isEmpty())
            it->frame = screen;
    } else if (m_restoreFrames.contains(window.id)) {
        // take() removes the saved frame as well, so the next switch to full screen saves a fresh
        // one.
        it->frame = m_restoreFrames.take(window.id);
    }
    Q_EMIT m_windowSystem->windowPropertiesChanged(window);
    Q_EMIT m_windowSystem->windowFrameChanged(window);
}

void SimPlatform::setMaximized(WindowRef window, bool maximized)
{
    auto it = m_windows.find(window.id);
    if (it == m_windows.end())
        return;
    it->maximized = maximized;
    Q_EMIT m_windowSystem->windowPropertiesChanged(window);
}

void SimPlatform::setWindowDesktop(WindowRef window, std::optional<std::uint32_t> desktop)
{
    auto it = m_windows.find(window.id);
    if (it == m_windows.end())
        return;
    it->desktop = desktop;
    Q_EMIT m_windowSystem->windowPropertiesChanged(window);
}

// The end of m_stacking is the top. Removing the id first keeps it listed once; telling listeners
// is left to the caller.
void SimPlatform::raise(std::uint32_t id)
{
    m_stacking.removeAll(id);
    m_stacking.append(id);
}

// Raises the window and makes it active before either signal goes out. Both are emitted even if
// the window was already active and on top.
void SimPlatform::activate(WindowRef window)
{
    if (!m_windows.contains(window.id))
        return;
    raise(window.id);
    m_active = window.id;
    Q_EMIT m_windowSystem->stackingOrderChanged();
    Q_EMIT m_windowSystem->activeWindowChanged();
}

void SimPlatform::clearActiveWindow()
{
    if (!m_active)
        return;
    m_active.reset();
    Q_EMIT m_windowSystem->activeWindowChanged();
}

void SimPlatform::setDesktopCount(int count)
{
    // At least one desktop remains. If the current one is cut off, the last one left becomes
    // current: being on index 3 when the count drops to 2 moves to index 1. Windows keep the
    // desktop they were given.
    m_desktopCount = std::max(1, count);
    if (m_currentDesktop >= std::uint32_t(m_desktopCount))
        m_currentDesktop = std::uint32_t(m_desktopCount - 1);
    Q_EMIT m_desktopSystem->desktopsChanged();
}

void SimPlatform::switchDesktop(std::uint32_t index)
{
    if (index >= std::uint32_t(m_desktopCount) || index == m_currentDesktop)
        return;
    m_currentDesktop = index;
    Q_EMIT m_desktopSystem->desktopsChanged();
}

void SimPlatform::startWindowManager()
{
    if (m_wmRunning)
        return;
    // The landing offset is cleared at each start and stop, so a value set under one window
    // manager is not applied to requests under the next.
    m_landingOffset = {};
    m_wmRunning = true;
    Q_EMIT m_windowSystem->windowManagerChanged();
    Q_EMIT m_windowSystem->managedWindowsChanged();
    Q_EMIT m_desktopSystem->desktopsChanged();
}

void SimPlatform::stopWindowManager()
{
    if (!m_wmRunning)
        return;
    m_landingOffset = {};
    m_wmRunning = false;
    // The active window is forgotten, but the windows and their stacking stay and are listed again
    // after startWindowManager().
    m_active.reset();
    Q_EMIT m_windowSystem->windowManagerChanged();
    Q_EMIT m_windowSystem->managedWindowsChanged();
    Q_EMIT m_windowSystem->activeWindowChanged();
    Q_EMIT m_desktopSystem->desktopsChanged();
}

int SimPlatform::frameRequestCount(WindowRef window) const
{
    // Counts accepted requests, moves included, whether or not the window followed them. Requests
    // turned away by request() are not recorded.
    return int(std::count_if(
        m_requests.cbegin(), m_requests.cend(), [window](const FrameRequest &r) { return r.window == window; }));
}

// Builds a snapshot of the fields asked for; the others keep their defaults, so a caller must not
// read what it did not request. Gives nullopt for a window that does not exist.
std::optional<WindowInfo> SimPlatform::info(WindowRef window, WindowInfo::Fields fields) const
{
    auto it = m_windows.constFind(window.id);
    if (it == m_windows.cend())
        return std::nullopt;
    const SimWindow &w = *it;
    WindowInfo info;
    info.window = window;
    info.fields = fields;
    if (fields & WindowInfo::Frame) {
        // A requested frame takes precedence while m_pending still gives one for the current time;
        // otherwise the applied frame is reported.
        info.frame = m_pending.frame(window, m_scheduler.monotonicNow()).value_or(w.frame);
        info.frameExtents = w.decorations;
        info.sizeHints.minimum = w.minSize;
        info.sizeHints.maximum = w.maxSize;
        // Base size and increment are passed on only for a window that resizes in steps in at
        // least one direction.
        if (w.sizeIncrement.width() > 0 || w.sizeIncrement.height() > 0) {
            info.sizeHints.base = w.baseSize;
            info.sizeHints.increment = w.sizeIncrement;
        }
    }
    if (fields & WindowInfo::Title)
        info.title = w.title;
    if (fields & WindowInfo::State) {
        // A window counts as being here if it has no desktop, is on all of them or is on the
        // current one. Minimized windows are not viewable even then.
        const bool onDesktop = !w.desktop || *w.desktop == WindowInfo::allDesktops || *w.desktop == m_currentDesktop;
        info.viewable = !w.minimized && onDesktop;
        info.minimized = w.minimized;
        info.fullscreen = w.fullscreen;
        info.maximizedHorz = info.maximizedVert = w.maximized;
        info.above = w.above;
        info.below = w.below;
        info.skipTaskbar = w.skipTaskbar;
    }
    if (fields & WindowInfo::Type) {
        info.type = w.type;
        info.transient = w.transient;
    }
    if (fields & WindowInfo::Identity) {
        info.pid = w.pid;
        info.clientMachine = QStringLiteral("localhost");
        info.wmClassClass = w.appId;
        info.wmClassInstance = w.appId.toLower();
        info.gtkApplicationId = w.gtkApplicationId;
        info.kdeDesktopFile = w.kdeDesktopFile;
    }
    if (fields & WindowInfo::Desktop)
        info.desktop = w.desktop;
    return info;
}

// Records a frame request and queues it. The checks come first, so a refused request leaves no
// trace in m_requests or m_pending.
bool SimPlatform::request(WindowRef window, const QRectF &frame, bool positionOnly)
{
    if (!m_windows.contains(window.id)) {
        Log::ax().info(QStringLiteral("Window 0x%1 is gone; frame request skipped").arg(window.id, 0, 16));
        return false;
    }
    if (!FrameLimits::isUsable(frame)) {
        Log::ax().error(QStringLiteral("Rejected an unusable frame request for window 0x%1").arg(window.id, 0, 16));
        return false;
    }
    // The landing offset is taken off beforehand: with an offset of (-1, -24), a frame wanted at
    // (100, 100) is sent as (101, 124). m_requests keeps what was sent, while m_pending keeps the
    // frame wanted, since that is where the window should end up.
    const QRectF sent = frame.translated(-m_landingOffset);
    m_requests.append({window, sent, positionOnly});
    m_pending.request(window, frame, m_scheduler.monotonicNow());
    const std::uint32_t id = window.id;
    m_scheduler.after(m_applyDelay, [this, alive = alive(), id, sent] {
        if (!alive.expired() && m_wmRunning && m_windows.contains(id))
            apply(WindowRef(id), sent);
    });
    return true;
}

// The window manager's answer to a request. The window must exist, because operator[] would
// otherwise create an empty one; the queued task checks this just before the call.
void SimPlatform::apply(WindowRef window, QRectF frame)
{
    SimWindow &w = m_windows[window.id];
    // A window that refuses moves keeps its frame and emits no signal, and the request is never
    // confirmed to m_pending.
    if (w.refusesMoves)
        return;
    // Moving a maximized window ends that state first, and listeners hear of it before the new
    // frame.
    if (w.maximized) {
        w.maximized = false;
        Q_EMIT m_windowSystem->windowPropertiesChanged(window);
    }
    // Such a window manager places the frame too far up and left by the decorations. With 1 on the
    // left and 24 on top, the (101, 124) sent above lands at (100, 100), while an uncorrected
    // (100, 100) lands at (99, 76).
    if (m_ignoresGravity)
        frame.translate(-w.decorations.left(), -w.decorations.top());
    w.frame = clampToHints(w, frame);
    // Confirmed with the frame the window really took, which the size hints may have made
    // different from the one requested.
    m_pending.confirm(window, w.frame);
    Q_EMIT m_windowSystem->windowFrameChanged(window);
}

// Size hints describe the content without decorations, so these are taken off first and added back
// at the end. The order matters: the minimum (at least 1) is applied first, then the steps, then
// the maximum, which wins over both. The origin is only rounded, so a size change shows at the
// right and bottom edges.
QRectF SimPlatform::clampToHints(const SimWindow &w, const QRectF &frame) const
{
    const QMarginsF d = w.decorations;
    double cw = std::max(frame.width() - d.left() - d.right(), std::max(1.0, w.minSize.width()));
    double ch = std::max(frame.height() - d.top() - d.bottom(), std::max(1.0, w.minSize.height()));
    // Rounds down to a whole number of steps above the base: with base 10 and step 8, a width of
    // 100 gives 10 + 11 * 8 = 98.
    if (w.sizeIncrement.width() > 0)
        cw = w.baseSize.width()
            + std::floor((cw - w.baseSize.width()) / w.sizeIncrement.width()) * w.sizeIncrement.width();
    if (w.sizeIncrement.height() > 0)
        ch = w.baseSize.height()
            + std::floor((ch - w.baseSize.height()) / w.sizeIncrement.height()) * w.sizeIncrement.height();
    // A maximum of zero or less means no limit.
    if (w.maxSize.width() > 0)
        cw = std::min(cw, w.maxSize.width());
    if (w.maxSize.height() > 0)
        ch = std::min(ch, w.maxSize.height());
    // Like X, whole pixels only.
    return QRectF(std::round(frame.x()), std::round(frame.y()), std::round(cw + d.left() + d.right()),
        std::round(ch + d.top() + d.bottom()));
}

QRectF SimPlatform::screenFrameAt(const QPointF &point) const
{
    for (const PlatformScreen &screen : m_screens) {
        if (screen.frame.contains(point))
            return screen.frame;
    }
    // A point outside every screen, such as the centre of a window dragged off the edge, falls
    // back to the first screen. The result is empty only when there is none, or when that screen's
    // own frame is empty.
    return m_screens.isEmpty() ? QRectF() : m_screens.first().frame;
}

#include "SimPlatform.moc"
