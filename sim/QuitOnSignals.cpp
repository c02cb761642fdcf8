/*
 * Turns a signal into an ordinary quit of the event loop. The handler writes a byte into one end
 * of a socket pair, and a notifier on the other end calls quit() from the loop. Both ends live in
 * s_wakeup, which the handler reaches without an object, so the pair must exist whenever the
 * handler is installed.
 */
#include "sim/QuitOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only write to a descriptor; the event loop reads the other end.
std::array<int, 2> s_wakeup{-1, -1};
constexpr std::array quitSignals{SIGINT, SIGTERM, SIGHUP};

void onSignal(int) {
    const char byte = 1;
    // The result can be ignored: a write fails for want of room only when unread bytes already
    // wake the loop.
    [[maybe_unused]] const auto written = ::write(s_wakeup[0], &byte, 1);
}

} // namespace

QuitOnSignals::QuitOnSignals(QObject* parent)
    : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, s_wakeup.data()) != 0)
        qFatal("cannot create the signal socket pair");
    m_notifier = std::make_unique<QSocketNotifier>(s_wakeup[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [] {
        char byte = 0;
        // Empties the non-blocking socket, so that several signals cause one quit.
        while (::read(s_wakeup[1], &byte, 1) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : quitSignals)
        ::sigaction(signal, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals() {
    // The default actions come back before the descriptors close, so no handler writes to a closed
    // one.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : quitSignals)
        ::sigaction(signal, &action, nullptr);
    m_notifier.reset();
    for (int& fd : s_wakeup) {
        ::close(fd);
        fd = -1;
    }
}
