#include "Platform/Platform.h"

namespace {

// With no managed windows to list, Applications::running() gives an empty list and an
// ApplicationWatcher starts out knowing no process.
class NullWindowSystem final : public WindowSystem
{
    Q_OBJECT

public:
    bool isConnected() const override { return false; }
    bool isWindowManagerRunning() const override { return false; }
    QList<WindowRef> managedWindows() const override { return {}; }
    QList<WindowRef> stackingOrder() const override { return {}; }
    std::optional<WindowRef> activeWindow() const override { return std::nullopt; }
    std::optional<WindowInfo> windowInfo(WindowRef, WindowInfo::Fields) const override { return std::nullopt; }
    QList<WindowInfo> windowInfos(const QList<WindowRef> &, WindowInfo::Fields) const override { return {}; }
    bool requestFrame(WindowRef, const QRectF &) override { return false; }
    bool requestPosition(WindowRef, const QPointF &) override { return false; }
    bool requestFullscreen(WindowRef, bool) override { return false; }
    bool requestActivate(WindowRef) override { return false; }
};

class NullDisplaySystem final : public DisplaySystem
{
    Q_OBJECT

public:
    // Without monitors, FloatingPanels::onMonitor() hands back the frame it was given.
    QList<PlatformScreen> screens() const override { return {}; }
};

class NullDesktopSystem final : public DesktopSystem
{
    Q_OBJECT

public:
    int desktopCount() const override { return 0; }
    std::uint32_t currentDesktop() const override { return 0; }
    bool requestDesktop(std::uint32_t) override { return false; }
};

class NullHotkeys final : public GlobalHotkeyBackend
{
    Q_OBJECT

public:
    int registerHotkey(HotkeyId, std::uint32_t, std::uint32_t) override { return unavailable; }
    void unregisterHotkey(HotkeyId) override { }
    bool isHeldElsewhere(std::uint32_t, std::uint32_t) override { return false; }
};

class NullPointerMonitor final : public PointerMonitor
{
    Q_OBJECT

public:
    bool start() override { return false; }
    void stop() override { }
    bool isRunning() const override { return false; }
    void setMotionWanted(bool) override { }
    State state() const override { return {}; }
};

// Keeps what it is told; nothing takes the pointer.
class NullPointerArea final : public PointerArea
{
    Q_OBJECT

public:
    QRect geometry() const override { return m_geometry; }
    void setGeometry(const QRect &frame) override { m_geometry = frame; }
    void setCursor(Qt::CursorShape) override { }
    void show() override { m_visible = true; }
    void hide() override { m_visible = false; }
    bool isVisible() const override { return m_visible; }

private:
    QRect m_geometry;
    bool m_visible = false;
};

class NullFloatingPanels final : public FloatingPanels
{
    Q_OBJECT

public:
    void adopt(QWindow &, const Options &) override { }
    void release(QWindow &) override { }
    void restack(QWindow &) override { }
    bool isCompositorRunning() const override { return false; }
    bool hasKeyboardFocus(const QWindow &) const override { return false; }
    bool grabKeyboard(QWindow &) override { return false; }
    void releaseKeyboard(QWindow &) override { }
    std::unique_ptr<PointerArea> makePointerArea(Level, const QString &) override
    {
        // A new object on each call, owned by the caller alone, so areas never share geometry or
        // visibility.
        return std::make_unique<NullPointerArea>();
    }
};

class NullDragObserver final : public DragObserver
{
    Q_OBJECT

public:
    bool start() override { return false; }
    void stop() override { }
    bool isRunning() const override { return false; }
    std::optional<WindowRef> windowUnderPointer() override { return std::nullopt; }
    bool isOwnPanelUnderPointer() override { return false; }
    std::optional<QRectF> follow(WindowRef) override { return std::nullopt; }
    void forgetAll() override { }
};

// Accepts timers but drops their tasks, so nothing scheduled here ever runs; the two clocks are
// real and keep advancing.
class NullScheduler final : public Scheduler
{
public:
    // Counts up before returning, so the first id is 1 and one-shot and repeating timers never
    // share an id.
    TimerId after(Duration, Task) override { return ++m_next; }
    TimerId every(Duration, Task) override { return ++m_next; }
    void cancel(TimerId) override { }
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    Duration monotonicNow() const override
    {
        // The steady clock is not moved by changes to the system time, so differences between two
        // readings stay meaningful.
        return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
    }

private:
    TimerId m_next = 0;
};

struct Registry
{
    // Created on first use and never destroyed, so no static-destruction order can leave a
    // dangling reference behind.
    NullWindowSystem *nullWindows = nullptr;
    NullDisplaySystem *nullDisplays = nullptr;
    NullDesktopSystem *nullDesktops = nullptr;
    NullPointerMonitor *nullPointer = nullptr;
    NullFloatingPanels *nullPanels = nullptr;
    NullDragObserver *nullDragObserver = nullptr;
    // Held by value, unlike the pointers above: these two are made together with the registry, on
    // the first call of registry().
    NullHotkeys nullHotkeys;
    NullScheduler nullScheduler;
    Platform::Backend current;
    bool installed = false;
};

Registry &registry()
{
    // A local static is built on the first call, so code running during static initialisation can
    // already use the registry.
    static Registry r;
    return r;
}

// The installed service, else a stand-in that does nothing, made on first use (a QObject wants
// the application made first) and never destroyed.
template<typename Service, typename StandIn>
Service &installedOr(Service *installed, StandIn *&standIn)
{
    if (installed)
        return *installed;
    if (!standIn)
        standIn = new StandIn;
    return *standIn;
}

} // namespace

namespace Platform {

void install(const Backend &backend)
{
    Registry &r = registry();
    r.current = backend;
    r.installed = true;
}

void uninstall()
{
    Registry &r = registry();
    r.current = Backend{};
    r.installed = false;
}

bool isInstalled()
{
    // Tells whether install() was called, not whether any service was given: an empty Backend
    // counts as installed too.
    return registry().installed;
}

WindowSystem &windows()
{
    Registry &r = registry();
    return installedOr(r.current.windows, r.nullWindows);
}

DisplaySystem &displays()
{
    Registry &r = registry();
    return installedOr(r.current.displays, r.nullDisplays);
}

DesktopSystem &desktops()
{
    Registry &r = registry();
    return installedOr(r.current.desktops, r.nullDesktops);
}

Scheduler &scheduler()
{
    Registry &r = registry();
    // The fallback is an object inside the registry rather than a pointer to fill on demand, so
    // installedOr() does not fit here.
    return r.current.scheduler ? *r.current.scheduler : r.nullScheduler;
}

GlobalHotkeyBackend &hotkeys()
{
    Registry &r = registry();
    return r.current.hotkeys ? *r.current.hotkeys : r.nullHotkeys;
}

const KeyboardLayout *keyboardLayout()
{
    return registry().current.keyboardLayout;
}

PointerMonitor &pointer()
{
    Registry &r = registry();
    return installedOr(r.current.pointer, r.nullPointer);
}

FloatingPanels &panels()
{
    Registry &r = registry();
    return installedOr(r.current.panels, r.nullPanels);
}

DragObserver &dragObserver()
{
    Registry &r = registry();
    return installedOr(r.current.dragObserver, r.nullDragObserver);
}

const Backend &current()
{
    // Refers to the registry's own copy, whose contents change with the next install() or
    // uninstall(); copy it to keep a set.
    return registry().current;
}

// The initialisers save the set and the flag before the body overwrites both.
ScopedInstall::ScopedInstall(const Backend &backend)
    : m_previous(registry().current)
    , m_wasInstalled(registry().installed)
{
    install(backend);
}

ScopedInstall::~ScopedInstall()
{
    Registry &r = registry();
    // Puts back the saved state instead of calling uninstall(), so an enclosing installation
    // survives. Nested scopes must end in reverse order: if A is installed, then B, and A ends
    // first, B's end would bring A's set back.
    r.current = m_previous;
    r.installed = m_wasInstalled;
}

} // namespace Platform

#include "Platform.moc"
