#pragma once

#include <QHashFunctions>
#include <QMetaType>

#include <cstdint>
#include <functional>

// A handle to another application's top-level window. On X11 the id is the client window's XID,
// which is also the window number of the window list; two handles are equal when their ids are.
// Handles are cheap values and may be kept in maps, but X reuses XIDs: code that keeps per-window
// state drops it on WindowSystem::windowDestroyed.
struct WindowRef
{
    std::uint32_t id = 0;

    constexpr WindowRef() = default;
    constexpr explicit WindowRef(std::uint32_t windowId)
        : id(windowId)
    { }

    constexpr bool isValid() const { return id != 0; }
    friend constexpr bool operator==(WindowRef a, WindowRef b) { return a.id == b.id; }
    friend constexpr bool operator!=(WindowRef a, WindowRef b) { return a.id != b.id; }
    friend constexpr bool operator<(WindowRef a, WindowRef b) { return a.id < b.id; }
};

inline size_t qHash(WindowRef window, size_t seed = 0) noexcept
{
    return ::qHash(window.id, seed);
}

template<>
struct std::hash<WindowRef>
{
    size_t operator()(WindowRef window) const noexcept { return std::hash<std::uint32_t>()(window.id); }
};

Q_DECLARE_METATYPE(WindowRef)
