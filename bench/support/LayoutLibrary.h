#pragma once

// The library the benchmarks of the store and the Layouts page measure: `count` layouts of 12
// zones each (four columns, four columns again, four rows), every other one auto-filling.
#include "Models/Layout.h"
#include "Models/LayoutTemplates.h"
#include "Persistence/LayoutStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QTemporaryDir>
#include <QUuid>

#include <vector>

inline QList<Layout> largeLibrary(int count)
{
    QList<Layout> layouts;
    for (int i = 0; i < count; ++i) {
        QList<Zone> zones = LayoutTemplates::columns(4);
        zones += LayoutTemplates::columns(4);
        zones += LayoutTemplates::rows(4);
        layouts.append(Layout{QUuid::createUuid(), QStringLiteral("Layout %1").arg(i), zones, i % 2 == 0});
    }
    return layouts;
}

// Each run of `state` saves a library of `count` layouts once; the times in milliseconds. The
// baseline of the benchmarks that put saves off.
inline std::vector<double> timeLibrarySaves(benchmark::State &state, int count)
{
    QTemporaryDir dir;
    LayoutStore store(dir.filePath(QStringLiteral("library.json")));
    store.setLayouts(largeLibrary(count));
    std::vector<double> ms;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        store.save();
        // A library this large is written out on a worker: the save is done once the file holds it.
        while (store.isEncoding())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return ms;
}
