#pragma once

#include <functional>
#include <utility>
#include <vector>

// The callbacks and pointers one object hands to others, each put back as it was by undo(), the
// last one set first. The owner undoes them while everything they name still exists, so none of
// them can reach it, or what it owns, once it is gone.
//
//     m_wiring.set(m_statusItem.model, [this] { return statusMenuModel(); });
//     ...
//     m_wiring.undo(); // in the owner's destructor, before it takes anything down
class ScopedWiring
{
public:
    ScopedWiring() = default;
    ScopedWiring(const ScopedWiring &) = delete;
    ScopedWiring &operator=(const ScopedWiring &) = delete;
    ~ScopedWiring() { undo(); }

    // Assigns `value` to `slot` (a std::function, a pointer, any copyable member).
    template<typename Slot, typename Value>
    void set(Slot &slot, Value &&value)
    {
        m_undo.push_back([&slot, previous = slot] { slot = previous; });
        slot = std::forward<Value>(value);
    }

    void undo()
    {
        while (!m_undo.empty()) {
            const std::function<void()> restore = std::move(m_undo.back());
            m_undo.pop_back();
            restore();
        }
    }

private:
    std::vector<std::function<void()>> m_undo;
};
