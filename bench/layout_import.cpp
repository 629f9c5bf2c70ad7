// Importing a layout exchange file of 1,000 layouts with 12 zones each (about 3.9 MB): from the
// file's path to the saved library (read, parse, check, rename, append, write library.json),
// next to `jq -S . file >/dev/null` on the same file, which parses it and writes it back out
// with sorted keys. Both are timed in turn in each round; the ratio of the medians is the
// figure to watch and should stay at or below 1.5.
//
// Files no one makes by hand, each imported into the default library: 20,000 layouts of one
// name and of 20,000 names (the ratio of the two shows whether naming them apart stays linear:
// about 1), and three that must be refused: 100,000 zones in one layout, an 8 MiB name, and a
// compact file that a library already holding four times as much could not take in. None may
// take over 2 s (import_s); the bare baseline is Qt parsing the file and writing it indented
// (parse_s).
#include "Editor/LayoutBundle.h"
#include "Editor/LayoutImport.h"
#include "Models/LayoutTemplates.h"
#include "Persistence/LayoutStore.h"
#include "support/EventLoopMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QByteArray exchangeFile(int layouts)
{
    LayoutBundle bundle;
    for (int i = 0; i < layouts; ++i) {
        QList<Zone> zones = LayoutTemplates::columns(4);
        zones += LayoutTemplates::columns(4);
        zones += LayoutTemplates::rows(4);
        bundle.layouts.append(Layout{QUuid::createUuid(), QStringLiteral("Layout %1").arg(i % 100), zones, true});
    }
    return bundle.encoded().value();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void BM_ImportVersusJq(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Paneloom Layouts.json"));
    const QByteArray bytes = exchangeFile(static_cast<int>(state.range(0)));
    if (!writeFile(file, bytes)) {
        state.SkipWithError("cannot write the exchange file");
        return;
    }

    std::vector<double> import, jq;
    int round = 0;
    for (auto _ : state) {
        // A library of the four default layouts each time, so every round saves the same.
        state.PauseTiming();
        const QString library = dir.filePath(QStringLiteral("library-%1/library.json").arg(round++));
        auto store = std::make_unique<LayoutStore>(library);
        state.ResumeTiming();

        Clock::time_point t0 = Clock::now();
        const LayoutImport::Result result = LayoutImport::importFile(file, *store);
        import.push_back(seconds(t0));
        if (!result.error.isEmpty() || result.addedIDs.size() != state.range(0)) {
            state.SkipWithError(qPrintable(QStringLiteral("import failed: %1").arg(result.error)));
            return;
        }

        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        t0 = Clock::now();
        process.start(QStringLiteral("jq"), {QStringLiteral("-S"), QStringLiteral("."), file});
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            state.SkipWithError("jq did not run (install jq)");
            return;
        }
        jq.push_back(seconds(t0));

        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
    state.counters["import_s"] = median(import);
    state.counters["jq_s"] = median(jq);
    state.counters["ratio"] = median(import) / median(jq);
}
BENCHMARK(BM_ImportVersusJq)->Arg(1000)->Iterations(5)->Unit(benchmark::kSecond)->UseRealTime();

enum class Hostile { sameName, distinctNames, manyZones, longName, outgrowsLibrary };

QByteArray hostileFile(Hostile kind)
{
    const auto zone = [](double x, double w) { return Zone{QUuid::createUuid(), QRectF(x, 0, w, 1), std::nullopt}; };
    LayoutBundle bundle;
    switch (kind) {
    case Hostile::sameName:
    case Hostile::distinctNames:
        for (int i = 0; i < 20000; ++i)
            bundle.layouts.append(Layout{QUuid::createUuid(),
                kind == Hostile::sameName ? QStringLiteral("Layout") : QStringLiteral("Layout %1").arg(i), {zone(0, 1)},
                false});
        break;
    case Hostile::manyZones: {
        QList<Zone> zones;
        for (int i = 0; i < 100000; ++i)
            zones.append(zone(i / 100000.0, 1 / 100000.0));
        bundle.layouts.append(Layout{QUuid::createUuid(), QStringLiteral("Many"), zones, false});
        break;
    }
    case Hostile::longName:
        bundle.layouts.append(Layout{QUuid::createUuid(), QString(8 * 1024 * 1024, u'n'), {zone(0, 1)}, false});
        break;
    case Hostile::outgrowsLibrary: {
        // Compact, as another program may write it, and imported into a library that already
        // holds four times as much (BM_HostileImport).
        QList<Zone> zones;
        for (int i = 0; i < 1000; ++i)
            zones.append(zone(i / 1000.0, 1 / 1000.0));
        for (int i = 0; i < 200; ++i)
            bundle.layouts.append(Layout{QUuid::createUuid(), QStringLiteral("Big %1").arg(i), zones, false});
        return QJsonDocument::fromJson(bundle.encoded().value()).toJson(QJsonDocument::Compact);
    }
    }
    return bundle.encoded().value();
}

void BM_HostileImport(benchmark::State &state)
{
    const auto kind = static_cast<Hostile>(state.range(0));
    const bool refused = kind == Hostile::manyZones || kind == Hostile::longName || kind == Hostile::outgrowsLibrary;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("hostile.json"));
    const QByteArray bytes = hostileFile(kind);
    if (!writeFile(file, bytes)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    std::vector<double> import, parse;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store
            = std::make_unique<LayoutStore>(dir.filePath(QStringLiteral("library-%1/library.json").arg(round++)));
        if (kind == Hostile::outgrowsLibrary) {
            const QList<Layout> layouts = LayoutBundle::decode(bytes)->layouts;
            store->appendLayouts(layouts + layouts + layouts + layouts);
        }
        state.ResumeTiming();

        Clock::time_point t0 = Clock::now();
        const LayoutImport::Result result = LayoutImport::importFile(file, *store);
        import.push_back(seconds(t0));
        if (result.error.isEmpty() == refused) {
            state.SkipWithError(qPrintable(QStringLiteral("unexpected outcome: %1").arg(result.error)));
            return;
        }

        t0 = Clock::now();
        const QByteArray written = QJsonDocument::fromJson(bytes).toJson(QJsonDocument::Indented);
        benchmark::DoNotOptimize(written.size());
        parse.push_back(seconds(t0));

        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
    state.counters["import_s"] = median(import);
    state.counters["parse_s"] = median(parse);
    state.counters["ratio"] = median(import) / median(parse);
}
BENCHMARK(BM_HostileImport)->ArgName("kind")->DenseRange(0, 4)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runEventLoopBenchmarks(argc, argv);
}
