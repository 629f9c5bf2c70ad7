#pragma once

#include "support/ChildProcess.h"
#include "support/XSession.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

// The main of a benchmark whose widgets are real windows on a private X session: the session comes
// first, the application on it, and `session` points at it while the benchmarks run.
inline int runBenchmarksOnXSession(int argc, char **argv, XSession *&session)
{
    XSession x;
    if (!x.start()) {
        std::fprintf(stderr, "no X session: %s\n", qPrintable(x.errorString()));
        return 1;
    }
    session = &x;
    qputenv("DISPLAY", x.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int code = 0;
    {
        QApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
            code = 1;
        } else {
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
    }
    session = nullptr;
    x.stop();
    return code;
}

// xcompmgr on the session, for the runs with a compositing manager; none, with `error` set, when
// it does not start.
inline std::unique_ptr<ChildProcess> startCompositor(const XSession &session, QString *error)
{
    ChildProcess::Options options;
    options.environment = session.environment();
    return ChildProcess::start({QStringLiteral("xcompmgr")}, options, error);
}
