#pragma once

#include "Platform/DesktopSystem.h"
#include "Platform/DisplaySystem.h"
#include "Platform/PendingFrames.h"
#include "Platform/Platform.h"
#include "Platform/Sim/FakeScheduler.h"
#include "Platform/Sim/SimDragObserver.h"
#include "Platform/Sim/SimFloatingPanels.h"
#include "Platform/Sim/SimHotkeyBackend.h"
#include "Platform/Sim/SimPointerMonitor.h"
#include "Platform/WindowSystem.h"

#include <QList>
#include <QMap>
#include <QMarginsF>
#include <QSizeF>

#include <chrono>
#include <memory>
#include <optional>

// A scripted window as the simulated window manager holds it.
struct SimWindow
{
    std::int32_t pid = 0; // 0: a window without _NET_WM_PID
    QString appId{}; // WM_CLASS class (the instance is the same, lower-cased)
    std::optional<QString> title{};
    QRectF frame{100, 100, 800, 600}; // outer frame, window space
    QMarginsF decorations{}; // the window manager's frame extents
    std::optional<std::uint32_t> desktop{}; // unset: the current desktop when added
    WindowType type = WindowType::Normal;
    bool transient = false;
    bool minimized = false;
    bool fullscreen = false;
    bool maximized = false;
    bool above = false;
    bool below = false;
    bool skipTaskbar = false;
    // Size hints the window manager honours: the client size is base + n × increment, at least
    // minSize and, when maxSize is set, at most maxSize (min = max: a fixed size).
    QSizeF sizeIncrement{};
    QSizeF baseSize{};
    QSizeF minSize{1, 1};
    QSizeF maxSize{};
    bool refusesMoves = false; // the window manager ignores requests for this window
    QString gtkApplicationId{};
    QString kdeDesktopFile{};
};

// An in-memory desktop for tests: windows, monitors, desktops and a window manager that behaves
// like a real one. Requests are applied `applyDelay` later on the FakeScheduler (reads answer the
// requested frame until then, as on X11); sizes are clamped to the size hints; maximised windows
// are un-maximised by a frame request; without a running window manager nothing is applied.
// Hot keys, the pointer, the floating panels and the drag observation are simulated too
// (hotkeys(), pointer(), panels(), dragObserver()). Script changes made "by the user" (addWindow,
// closeWindow, setUserFrame, ...) take effect and signal at once.
//
// The objects under test are handed the simulator's services, as the program hands them the
// X11 ones.
//
//     FakeScheduler scheduler;
//     SimPlatform sim(scheduler);
//     sim.addScreen(QRectF(0, 0, 1920, 1080)); // primary, no docks
//     WindowRef w = sim.addWindow({.pid = 42, .appId = "org.example.Editor", .title = "notes"});
//     WindowMover mover(sim.windows(), scheduler);
//     mover.move(w, QRectF(0, 0, 960, 1080));
//     scheduler.advance(std::chrono::milliseconds(200));
class SimPlatform
{
public:
    explicit SimPlatform(FakeScheduler &scheduler);
    ~SimPlatform();
    SimPlatform(const SimPlatform &) = delete;
    SimPlatform &operator=(const SimPlatform &) = delete;

    WindowSystem &windows();
    DisplaySystem &displays();
    DesktopSystem &desktops();
    FakeScheduler &scheduler() { return m_scheduler; }
    SimHotkeyBackend &hotkeys() { return m_hotkeys; }
    SimPointerMonitor &pointer() { return m_pointer; }
    SimFloatingPanels &panels() { return m_panels; }
    SimDragObserver &dragObserver() { return *m_dragObserver; }
    Platform::Backend backend();

    // The keyboard layout (none by default), for the backends made after it.
    void setKeyboardLayout(const KeyboardLayout *layout);

    // Monitors. The first primary one is listed first.
    void addScreen(const QRectF &frame, std::optional<QRectF> visibleFrame = std::nullopt, const QString &name = {},
        const QByteArray &edid = {}, bool primary = false);
    void setScreens(const QList<PlatformScreen> &screens);
    void clearScreens() { setScreens({}); }

    // Windows. A new window is mapped on top of the stack; `activate` also gives it the focus.
    WindowRef addWindow(const SimWindow &window, bool activate = true);
    void closeWindow(WindowRef window);
    bool contains(WindowRef window) const { return m_windows.contains(window.id); }
    // The window manager's own view of the window (its applied frame, not a pending request).
    const SimWindow &window(WindowRef window) const;
    // Changes made by the user or the application, applied and signalled at once.
    void setUserFrame(WindowRef window, const QRectF &frame);
    void setTitle(WindowRef window, const std::optional<QString> &title);
    void setMinimized(WindowRef window, bool minimized);
    void setFullscreenNow(WindowRef window, bool fullscreen);
    void setMaximized(WindowRef window, bool maximized);
    void setWindowDesktop(WindowRef window, std::optional<std::uint32_t> desktop);
    void activate(WindowRef window); // raise and focus now
    void clearActiveWindow();

    // Desktops.
    void setDesktopCount(int count);
    void switchDesktop(std::uint32_t index);

    // The window manager (trust). Stopping it clears the active window and frame extents stay.
    void startWindowManager();
    void stopWindowManager();
    bool isWindowManagerRunning() const { return m_wmRunning; }
    void setApplyDelay(std::chrono::milliseconds delay) { m_applyDelay = delay; }
    // A window manager that puts the client window, not the frame, where a move asks (it ignores
    // the request's gravity), so frames land off by their decoration.
    void setIgnoresGravity(bool ignores) { m_ignoresGravity = ignores; }

    // Every frame request the window manager received (as sent, with the landing offset), in
    // order.
    struct FrameRequest
    {
        WindowRef window;
        QRectF frame;
        bool positionOnly = false;
    };
    const QList<FrameRequest> &frameRequests() const { return m_requests; }
    int frameRequestCount(WindowRef window) const;
    void clearFrameRequests() { m_requests.clear(); }

private:
    class Windows;
    class Displays;
    class Desktops;
    friend class Windows;
    friend class Displays;
    friend class Desktops;

    std::optional<WindowInfo> info(WindowRef window, WindowInfo::Fields fields) const;
    bool request(WindowRef window, const QRectF &frame, bool positionOnly);
    void apply(WindowRef window, QRectF frame);
    QRectF clampToHints(const SimWindow &window, const QRectF &frame) const;
    QRectF screenFrameAt(const QPointF &point) const;
    void raise(std::uint32_t id);

    // Tasks on the scheduler may outlive the simulator; they hold this weakly.
    std::weak_ptr<int> alive() const { return m_alive; }

    FakeScheduler &m_scheduler;
    SimHotkeyBackend m_hotkeys;
    SimPointerMonitor m_pointer;
    SimFloatingPanels m_panels;
    const KeyboardLayout *m_keyboardLayout = nullptr;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::unique_ptr<Windows> m_windowSystem;
    std::unique_ptr<Displays> m_displaySystem;
    std::unique_ptr<Desktops> m_desktopSystem;
    std::unique_ptr<SimDragObserver> m_dragObserver;

    QMap<std::uint32_t, SimWindow> m_windows;
    QList<std::uint32_t> m_mapping; // mapping order
    QList<std::uint32_t> m_stacking; // back to front
    QMap<std::uint32_t, QRectF> m_restoreFrames; // before full screen
    std::uint32_t m_nextId = 0x00600001;
    std::optional<std::uint32_t> m_active;
    QList<PlatformScreen> m_screens;
    int m_desktopCount = 1;
    std::uint32_t m_currentDesktop = 0;
    bool m_wmRunning = true;
    std::chrono::milliseconds m_applyDelay{15};
    bool m_ignoresGravity = false;
    QPointF m_landingOffset;
    mutable PendingFrames m_pending;
    QList<FrameRequest> m_requests;
};
