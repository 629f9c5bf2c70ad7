#pragma once

#include <QObject>

#include <csignal>
#include <vector>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal on the main thread, so that a termination request
// runs the normal shut-down (monitors stopped, key grabs released) instead of killing the
// process mid-way. The signal handler only writes the signal number to a socket pair; the
// reading end wakes the event loop. The previous handlers are restored on destruction.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(std::vector<int> signalNumbers = {SIGTERM, SIGINT}, QObject *parent = nullptr);
    ~TerminationSignals() override;

    bool isInstalled() const { return m_installed; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void drain();

    std::vector<int> m_signals;
    std::vector<struct sigaction> m_previous;
    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
};
