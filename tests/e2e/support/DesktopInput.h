#pragma once

#include "support/RunningProgram.h"
#include "support/ScopedEnv.h"
#include "support/XSession.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

// Real pointer and key input into an X session, for the tests that drive the program as a hand
// does.
namespace DesktopInput {

inline void run(const XSession &x, const QStringList &argv)
{
    const XSession::ToolResult r = x.run(argv);
    ASSERT_EQ(r.exitCode, 0) << argv.join(u' ').toStdString() << ": " << r.err.toStdString();
}

inline void key(const XSession &x, const QString &chord)
{
    run(x, {QStringLiteral("xdotool"), QStringLiteral("key"), chord});
}

inline void pointTo(const XSession &x, const QPoint &p)
{
    run(x, {QStringLiteral("xdotool"), QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
}

// The pointer's arrival, the press and the release are sent in order on one connection, the move
// waited for until the server has the pointer there: the program under it gets the motion before
// the press, in the order the server made them.
inline void click(const XSession &x, const QPoint &p, int button = 1)
{
    run(x,
        {QStringLiteral("xdotool"), QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
            QString::number(p.y()), QStringLiteral("mousedown"), QString::number(button), QStringLiteral("mouseup"),
            QString::number(button)});
}

// Presses at `from` and moves to `to` in small steps, as a hand does; releases there unless `hold`.
inline void drag(const XSession &x, const QPoint &from, const QPoint &to, bool hold = false)
{
    run(x,
        {QStringLiteral("xdotool"), QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
            QStringLiteral("mousedown"), QStringLiteral("1")});
    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        run(x,
            {QStringLiteral("xdotool"), QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
        QThread::msleep(30);
    }
    if (!hold)
        run(x, {QStringLiteral("xdotool"), QStringLiteral("mouseup"), QStringLiteral("1")});
}

inline void activate(const XSession &x, std::uint32_t window)
{
    using namespace std::chrono_literals;
    run(x,
        {QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
            QString::number(window)});
    ASSERT_TRUE(RunningProgram::waitUntil(
        [&] {
            return x.run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow")}).out.trimmed().toUInt()
                == window;
        },
        5s))
        << "window never got the focus";
}

} // namespace DesktopInput
