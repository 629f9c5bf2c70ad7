#pragma once

#include <functional>
#include <type_traits>
#include <utility>

// A callback property of an observable object: assigned like a std::function
// (`store.onSaved = [] { ... };`, `= nullptr` to clear), calls its owner's notifier on every
// assignment, and is called like a function. Calling an unset callback does nothing and
// returns a default value.
template<typename Signature>
class ObservedCallback;

template<typename R, typename... Args>
class ObservedCallback<R(Args...)>
{
public:
    using Function = std::function<R(Args...)>;

    explicit ObservedCallback(std::function<void()> notify)
        : m_notify(std::move(notify))
    { }
    ObservedCallback(const ObservedCallback &) = delete;
    ObservedCallback &operator=(const ObservedCallback &) = delete;

    ObservedCallback &operator=(Function function)
    {
        m_function = std::move(function);
        if (m_notify)
            m_notify();
        return *this;
    }

    explicit operator bool() const { return static_cast<bool>(m_function); }
    const Function &function() const { return m_function; }

    // Runs a copy, so the callback may reassign itself or call back into its owner.
    R operator()(Args... args) const
    {
        if (!m_function) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        const Function copy = m_function;
        return copy(std::forward<Args>(args)...);
    }

private:
    std::function<void()> m_notify;
    Function m_function;
};
