/*
 * Lets a Unix signal be handled as ordinary event-loop work. The constructor opens a socket pair,
 * watches one end and only then installs the handler; drain() later emits received() for each byte
 * that arrived. The pair is global, so one object at a time can hold it.
 */
#include "App/TerminationSignals.h"

#include "Logging/Log.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One process, one pair: the handler can only reach a global.
int pipeEnds[2] = {-1, -1};

void onSignal(int signalNumber)
{
    // The handler may interrupt code that has yet to look at errno, so write() must not leave its
    // own value there.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe means a wake-up is pending already; nothing else can be done here.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(std::vector<int> signalNumbers, QObject *parent)
    : QObject(parent)
    , m_signals(std::move(signalNumbers))
{
    // Another object holds the pair: this one stays uninstalled, so its destructor leaves that
    // pair and its handlers alone.
    if (pipeEnds[0] != -1) {
        Log::app().error(QStringLiteral("Termination signals are already handled"));
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pipeEnds) != 0) {
        Log::app().error(
            QStringLiteral("Cannot watch termination signals: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);

    for (int signalNumber : m_signals) {
        struct sigaction action
        { };
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        struct sigaction previous
        { };
        sigaction(signalNumber, &action, &previous);
        m_previous.push_back(previous);
    }
    m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_installed)
        return;
    // Handlers go back before the ends close; otherwise a signal in between would write to a
    // closed descriptor.
    for (std::size_t i = 0; i < m_signals.size(); ++i)
        sigaction(m_signals[i], &m_previous[i], nullptr);
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationSignals::drain()
{
    unsigned char bytes[16];
    ssize_t count;
    // The end is non-blocking, so read() returns -1 once it is empty and the loop stops instead of
    // hanging the event loop.
    while ((count = ::read(pipeEnds[1], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            Q_EMIT received(bytes[i]);
    }
}
