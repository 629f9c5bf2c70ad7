#pragma once

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

// Asks a window whether its program's main loop answers, as a window manager does with
// _NET_WM_PING: the program answers on the root window, once its loop gets to the message. The
// tests and the benchmarks both use it, on a connection of its own to the session's display.
class WindowPing
{
public:
    explicit WindowPing(const QString &display);
    ~WindowPing();
    WindowPing(const WindowPing &) = delete;
    WindowPing &operator=(const WindowPing &) = delete;

    bool isConnected() const;

    // Sends one ping to `window` and waits for its answer: how long the answer took, or none when
    // it did not come within `giveUp`.
    std::optional<std::chrono::steady_clock::duration> once(
        std::uint32_t window, std::chrono::milliseconds giveUp = std::chrono::seconds(30));

    // Pings `window` one ping after another's answer for `length`: the longest a ping waited, or
    // none when one went unanswered for `giveUp`.
    std::optional<std::chrono::steady_clock::duration> longestWait(std::uint32_t window,
        std::chrono::milliseconds length, std::chrono::milliseconds giveUp = std::chrono::seconds(30));

    // As longestWait(), for as long as `going` says so (asked between pings).
    template<typename Going>
    std::optional<std::chrono::steady_clock::duration> longestWaitWhile(
        std::uint32_t window, Going going, std::chrono::milliseconds giveUp = std::chrono::seconds(30))
    {
        std::chrono::steady_clock::duration longest{};
        while (going()) {
            const auto waited = once(window, giveUp);
            if (!waited)
                return std::nullopt;
            longest = std::max(longest, *waited);
        }
        return longest;
    }

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
    std::uint32_t m_serial = 0;
};
