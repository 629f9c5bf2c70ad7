#pragma once

#include "support/ChildProcess.h"
#include "support/RunningProgram.h"
#include "support/XSession.h"

#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

// The built program as a new user first starts it: a private home with a user-only runtime
// folder (no bus in it) and no session bus address, logging to <home>/paneloom.log.
struct FirstStartProgram
{
    FirstStartProgram(const XSession &x, const QTemporaryDir &home)
        : log(home.filePath(QStringLiteral("paneloom.log")))
    {
        RunningProgram::makeHome(home);
        process = RunningProgram::start(x, home, &error);
    }
    // Once the start's last step has logged its line.
    bool waitUntilLaunched() const
    {
        using namespace std::chrono_literals;
        return RunningProgram::waitUntil(
            [&] { return RunningProgram::readFile(log).contains(QStringLiteral("initializing package-manager updater")); },
            30s);
    }
    QString log;
    QString error;
    std::unique_ptr<ChildProcess> process;
};
