#pragma once

#include <QString>

#include <chrono>

// An advisory lock between processes (flock) on a lock file, held while this lives. Taking it
// waits at most the time given, polling briefly (no time: one try that never blocks), so a
// holder that hangs stalls the caller only that long; the kernel drops the lock of a process that
// ends, so none is ever left behind. The lock file itself stays: removing it could let two
// processes lock two different files.
//
//     FileLock lock(path + ".lock", std::chrono::milliseconds(0));
//     if (!lock.isHeld() && !lock.isBusy())
//         log(lock.error());
class FileLock
{
public:
    FileLock(const QString &path, std::chrono::milliseconds wait);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool isHeld() const { return m_fd >= 0; }
    // Not held because someone else holds it (rather than because it cannot be had at all).
    bool isBusy() const { return m_busy; }
    // Why it is not held.
    const QString &error() const { return m_error; }

private:
    int m_fd = -1;
    bool m_busy = false;
    QString m_error;
};
