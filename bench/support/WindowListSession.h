#pragma once

#include "support/XSession.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

// The session of a benchmark that reads many windows through the program's X11 platform, with
// wmctrl's listing of them as the bare baseline.

// The main of such a benchmark: Qt's offscreen platform for the program's event loop, the
// benchmark's command line taken, the session with `windows` xlogos on it (their ids handed to
// `body` with it) and DISPLAY pointed at it for wmctrl; then `body`, whose result main returns.
// 1, with the reason printed, when the session does not start.
template<typename Body>
int runOnWindowListSession(int argc, char **argv, int windows, Body &&body)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    XSession x;
    if (!x.start()) {
        std::fprintf(stderr, "cannot start the X session: %s\n", qPrintable(x.errorString()));
        return 1;
    }
    const std::vector<std::uint32_t> logos = x.startManyXlogos(windows);
    if (logos.size() < size_t(windows)) {
        std::fprintf(stderr, "%s\n", qPrintable(x.errorString()));
        return 1;
    }
    qputenv("DISPLAY", x.display().toLocal8Bit());
    return body(x, logos);
}

// The baseline: wmctrl lists every managed window with its geometry, one client's whole round
// trip to the server and back.
inline void listGeometryWithWmctrl(benchmark::State &state)
{
    qsizetype listed = 0;
    for (auto _ : state) {
        QProcess wmctrl;
        wmctrl.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        wmctrl.start(QStringLiteral("wmctrl"), {QStringLiteral("-lG")});
        if (!wmctrl.waitForFinished(10000)) {
            state.SkipWithError("wmctrl did not finish");
            return;
        }
        listed = wmctrl.readAllStandardOutput().count('\n');
    }
    state.counters["windows"] = double(listed);
}
