#pragma once

#include <QString>

#include <chrono>

class XSession;

// What a wait that gave up prints, so that a failure on a busy machine says what was there: for
// every X session alive, the windows its window manager lists and the named windows in its tree;
// for every process a test started, its command line and whether it still runs or how it ended,
// and the tail of its output. XSession::waitFor and RunningProgram::waitUntil print it when their
// time is up.
//
//     if (!found)
//         std::cerr << WaitReport::describe().toStdString();
namespace WaitReport {

// Sessions register themselves while they live.
void watch(const XSession *session);
void unwatch(const XSession *session);

QString describe();
// Prints describe() to the error output, saying how long the wait lasted.
void print(std::chrono::milliseconds waited);

} // namespace WaitReport
