#include "Platform/Platform.h"

namespace {

class NullWindowSystem final : public WindowSystem
{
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
public:
    QList<PlatformScreen> screens() const override { return {}; }
};

class NullDesktopSystem final : public DesktopSystem
{
public:
    int desktopCount() const override { return 0; }
    std::uint32_t currentDesktop() const override { return 0; }
    bool requestDesktop(std::uint32_t) override { return false; }
};

class NullScheduler final : public Scheduler
{
public:
    TimerId after(Duration, Task) override { return ++m_next; }
    TimerId every(Duration, Task) override { return ++m_next; }
    void cancel(TimerId) override { }
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    Duration monotonicNow() const override
    {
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
    NullScheduler nullScheduler;
    Platform::Backend current;
    bool installed = false;
};

Registry &registry()
{
    static Registry r;
    return r;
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
    return registry().installed;
}

WindowSystem &windows()
{
    Registry &r = registry();
    if (r.current.windows)
        return *r.current.windows;
    if (!r.nullWindows)
        r.nullWindows = new NullWindowSystem;
    return *r.nullWindows;
}

DisplaySystem &displays()
{
    Registry &r = registry();
    if (r.current.displays)
        return *r.current.displays;
    if (!r.nullDisplays)
        r.nullDisplays = new NullDisplaySystem;
    return *r.nullDisplays;
}

DesktopSystem &desktops()
{
    Registry &r = registry();
    if (r.current.desktops)
        return *r.current.desktops;
    if (!r.nullDesktops)
        r.nullDesktops = new NullDesktopSystem;
    return *r.nullDesktops;
}

Scheduler &scheduler()
{
    Registry &r = registry();
    return r.current.scheduler ? *r.current.scheduler : r.nullScheduler;
}

ScopedInstall::ScopedInstall(const Backend &backend)
    : m_previous(registry().current)
    , m_wasInstalled(registry().installed)
{
    install(backend);
}

ScopedInstall::~ScopedInstall()
{
    Registry &r = registry();
    r.current = m_previous;
    r.installed = m_wasInstalled;
}

} // namespace Platform
