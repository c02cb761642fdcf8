/*
 * Blocks SIGINT and SIGTERM and reads them from a signalfd, so that each read becomes a received()
 * on the event loop. Threads inherit the mask of the thread that starts them, so one started
 * before this object can still take the signals the usual way.
 */
#include "tools/send/Interrupts.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t interruptSignals() {
    sigset_t caught;
    sigemptyset(&caught);
    sigaddset(&caught, SIGINT);
    sigaddset(&caught, SIGTERM);
    return caught;
}

} // namespace

// Blocked, the caught wait in the descriptor for the event loop to read them.
Interrupts::Interrupts(QObject* parent)
    : QObject(parent) {
    const sigset_t caught = interruptSignals();
    ::sigprocmask(SIG_BLOCK, &caught, nullptr);
    m_fd = ::signalfd(-1, &caught, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0)
        qFatal("cannot take the interrupt caught");
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        signalfd_siginfo info{};
        // Reads until nothing waits; the descriptor does not block, so the last read fails and
        // ends the loop.
        while (::read(m_fd, &info, sizeof info) == sizeof info)
            emit received(int(info.ssi_signo));
    });
}

Interrupts::~Interrupts() {
    // The notifier goes first, so that it never watches a closed descriptor.
    m_notifier.reset();
    ::close(m_fd);
    const sigset_t caught = interruptSignals();
    ::sigprocmask(SIG_UNBLOCK, &caught, nullptr);
}
