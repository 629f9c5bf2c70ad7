#pragma once

#include "support/AccessibleSession.h"
#include "support/DesktopInput.h"
#include "support/RunningProgram.h"
#include "support/XSession.h"

#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

// The program as a user meets it after the first start: a fresh home whose tips were already
// seen, the one main window shown and active.
struct MainWindowSession
{
    std::unique_ptr<ChildProcess> program;
    std::uint32_t window = 0;
    QRect frame;
};

// Starts it in `x` with `home`, on the buses `environment` names. Fails the running test where
// anything does not come up.
inline void openMainWindow(
    XSession &x, const QTemporaryDir &home, const QStringList &environment, MainWindowSession *session)
{
    using namespace std::chrono_literals;
    ASSERT_TRUE(RunningProgram::makeHome(home));
    ASSERT_TRUE(RunningProgram::markTourSeen(home));
    QString error;
    session->program = RunningProgram::start(x, home, &error, environment);
    ASSERT_TRUE(session->program) << error.toStdString();
    const QString title = QStringLiteral("Paneloom");
    ASSERT_TRUE(RunningProgram::waitUntil([&] { return RunningProgram::visibleWindows(x, title).size() == 1; }, 20s))
        << RunningProgram::log(home).toStdString();
    session->window = RunningProgram::visibleWindows(x, title).first();
    const std::optional<QRect> frame = x.outerFrame(session->window);
    ASSERT_TRUE(frame);
    session->frame = *frame;
    ASSERT_NO_FATAL_FAILURE(DesktopInput::activate(x, session->window));
}

// A test of the program with its main window open and active, on the session's accessibility
// bus, read by this process as a screen reader reads it; the program stops at the end.
class AccessibleMainWindowTest : public ::testing::Test
{
protected:
    // Starts the session and the program; `seed` fills the home first.
    void open(const std::function<void(const QTemporaryDir &home)> &seed = {})
    {
        ASSERT_NO_FATAL_FAILURE(startAccessibleSession(x, buses, &sessionBus));
        if (seed) {
            ASSERT_NO_FATAL_FAILURE(seed(home));
        }
        MainWindowSession opened;
        ASSERT_NO_FATAL_FAILURE(openMainWindow(x, home, buses.environment(), &opened));
        program = std::move(opened.program);
        pid = program->pid();
        window = opened.window;
        frame = opened.frame;
    }

    void TearDown() override
    {
        using namespace std::chrono_literals;
        if (program)
            program->stop(10s);
    }

    // The tree and the end of the program's log, for failure messages.
    std::string context() const
    {
        return AccessibleTree::dump(pid).toStdString() + RunningProgram::log(home).right(3000).toStdString();
    }

    XSession x;
    AccessibilityBus buses;
    std::unique_ptr<ScopedEnv> sessionBus;
    QTemporaryDir home;
    std::unique_ptr<ChildProcess> program;
    pid_t pid = -1;
    std::uint32_t window = 0;
    QRect frame;
};
