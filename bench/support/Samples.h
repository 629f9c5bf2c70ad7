#pragma once

// What the benchmarks share around their timings: the percentiles and averages they report, and
// waiting while the program's event loop keeps running.
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <numeric>
#include <vector>

// The nearest-rank percentile `p` (0..1) of `samples`; 0 for none.
inline double percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<std::size_t>(p * double(samples.size() - 1) + 0.5);
    return samples[std::min(index, samples.size() - 1)];
}

struct MedianMean
{
    double median = 0;
    double mean = 0;
};

inline MedianMean medianMean(const std::vector<double> &samples)
{
    if (samples.empty())
        return {};
    return {percentile(samples, 0.5), std::accumulate(samples.begin(), samples.end(), 0.0) / double(samples.size())};
}

// Lets `time` pass with the event loop turning, so the program handles what arrives meanwhile.
inline void idle(std::chrono::milliseconds time)
{
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
