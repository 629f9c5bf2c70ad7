#pragma once

#include "support/RunningProgram.h"
#include "support/XSession.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

// Real pointer and key input into an X session, for the tests that drive the program as a hand
// does, and the environment a test process needs to read its accessibility tree.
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

inline void click(const XSession &x, const QPoint &p, int button = 1)
{
    run(x, {QStringLiteral("xdotool"), QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    // The widget under the pointer sees it arrive before the button goes down.
    QThread::msleep(150);
    run(x, {QStringLiteral("xdotool"), QStringLiteral("mousedown"), QString::number(button)});
    QThread::msleep(80);
    run(x, {QStringLiteral("xdotool"), QStringLiteral("mouseup"), QString::number(button)});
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

} // namespace DesktopInput
