#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

// SIGINT, SIGTERM and SIGHUP, taken on the event loop instead of ending the
// program where it stands, so that it can end as its own Exit does: the port
// closed, the log written out. The handler only writes the signal's number to
// a socket, which is all a handler may do on any thread; nothing is blocked,
// so the threads the toolkit started before take a signal as well, and a
// child process inherits no mask. One per program.
class EndingSignals final : public QObject {
    Q_OBJECT
public:
    explicit EndingSignals(QObject* parent = nullptr);
    ~EndingSignals() override;

signals:
    void received(int signal);

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// The status of a program that a signal ended, as a shell gives it: 128 + its number.
[[nodiscard]] constexpr int signalExitCode(int signal) { return 128 + signal; }

// How the help of every program gives that status.
[[nodiscard]] QString signalExitCodeWords();
