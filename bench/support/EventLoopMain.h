#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// The main of a benchmark that needs Qt's event loop and no windows of its own: the application
// (QCoreApplication, or QGuiApplication where a controller reads the pointer through Qt), then the
// benchmarks the command line picks.
template<typename Application = QCoreApplication>
int runEventLoopBenchmarks(int argc, char **argv)
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
