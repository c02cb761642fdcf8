/*
 * Carries a signal out of its handler into the Qt event loop. The handler writes the signal's
 * number as one byte to a socket pair; a notifier on the other end reads it and emits received.
 * The pair must exist before the handlers are set, and they must be gone before it closes.
 */
#include "base/EndingSignals.h"

#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler's end and the event loop's end of the socket pair.
std::array<int, 2> s_wakeup{-1, -1};
constexpr std::array endingSignals{SIGINT, SIGTERM, SIGHUP};

void onSignal(int signal) {
    const auto byte = char(signal);
    [[maybe_unused]] const auto written = ::write(s_wakeup[0], &byte, 1);
}

void handleWith(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // System calls that can be restarted go on after the signal instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : endingSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace

EndingSignals::EndingSignals(QObject* parent)
    : QObject(parent) {
    if (s_wakeup[0] >= 0)
        qFatal("EndingSignals: one per program");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, s_wakeup.data()) != 0)
        qFatal("EndingSignals: cannot create the signal socket pair");
    m_notifier = std::make_unique<QSocketNotifier>(s_wakeup[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // Several signals may wait at one wake-up; the non-blocking read ends the loop once none
        // is left.
        while (::read(s_wakeup[1], &byte, 1) == 1)
            emit received(int(byte));
    });
    handleWith(onSignal);
}

QString signalExitCodeWords() {
    return QStringLiteral("%1 + the signal's number when SIGINT, SIGTERM or SIGHUP ends it (%2 "
                          "for Ctrl+C)")
        .arg(signalExitCode(0))
        .arg(signalExitCode(SIGINT));
}

EndingSignals::~EndingSignals() {
    handleWith(SIG_DFL);
    m_notifier.reset();
    for (int& fd : s_wakeup) {
        ::close(fd);
        // Lets a later object pass the constructor's check.
        fd = -1;
    }
}
