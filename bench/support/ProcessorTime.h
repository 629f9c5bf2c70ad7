#pragma once

// The processor time a process has used, read from the kernel's scheduler statistics: a figure
// that the load of the machine does not inflate, unlike the wall time between two events.
#include <QDir>
#include <QString>

#include <sys/types.h>

#include <chrono>
#include <fstream>

// The time on a processor of every thread of the process so far, in nanoseconds (threads that
// have ended no longer count).
inline std::chrono::nanoseconds processorTime(pid_t pid)
{
    std::chrono::nanoseconds sum{0};
    for (const QString &task : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream in(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(task).toStdString());
        long long onCpu = 0;
        if (in >> onCpu)
            sum += std::chrono::nanoseconds(onCpu);
    }
    return sum;
}
