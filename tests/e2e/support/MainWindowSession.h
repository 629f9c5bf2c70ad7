#pragma once

#include "support/DesktopInput.h"
#include "support/RunningProgram.h"
#include "support/XSession.h"

#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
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
