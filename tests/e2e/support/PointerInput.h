#pragma once

#include "support/XSession.h"

#include <QByteArray>
#include <QPoint>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

// Real pointer input into an X session through xdotool, paced as a hand moves, and the
// environment a test changes for itself and puts back.
namespace PointerInput {

inline void run(const XSession &x, const QStringList &argv)
{
    const XSession::ToolResult r = x.run(argv);
    ASSERT_EQ(r.exitCode, 0) << argv.join(u' ').toStdString() << ": " << r.err.toStdString();
}

inline void click(const XSession &x, const QPoint &p)
{
    run(x, {QStringLiteral("xdotool"), QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    // The widget under the pointer sees it arrive before the button goes down.
    QThread::msleep(150);
    run(x, {QStringLiteral("xdotool"), QStringLiteral("mousedown"), QStringLiteral("1")});
    QThread::msleep(80);
    run(x, {QStringLiteral("xdotool"), QStringLiteral("mouseup"), QStringLiteral("1")});
}

// Presses at `from` and moves to `to` in small steps; releases there unless `hold`.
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

// Restores an environment variable of this process when the test ends.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QString &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnv() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace PointerInput
