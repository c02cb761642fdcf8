#include "base/EndingSignals.h"
#include "base/ProgramCommandLine.h"
#include "serial/DetectCom.h"
#include "serial/SysfsDeviceLister.h"
#include "tools/send/PortList.h"
#include "tools/send/ProgressBar.h"
#include "tools/send/SendCommand.h"
#include "tools/send/SendSession.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

// The whole of `bytes` to `fd`; the error that stopped it, or 0.
int writeWhole(int fd, QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const auto n = ::write(fd, bytes.data(), size_t(bytes.size()));
        if (n < 0 && errno != EINTR)
            return errno;
        if (n > 0)
            bytes = bytes.sliced(n);
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const auto parsed =
        parseSendCommand(QCoreApplication::arguments(), ::isatty(STDIN_FILENO) == 1);
    if (!parsed.ok())
        return printProgramMessage(parsed.failure(), out, err);
    DetectCom probe(std::make_unique<SysfsDeviceLister>());
    if (parsed.value().list) {
        probe.scan();
        out << portList(probe) << Qt::flush;
        // Why the simulator's ports may be missing from the list.
        if (const QString passedOver = probe.passedOver(); !passedOver.isEmpty())
            err << "glcdterm-send: " << passedOver << Qt::endl;
        return 0;
    }

    SendSession session(parsed.value(), probe, STDIN_FILENO);
    const EndingSignals endingSignals;
    QObject::connect(&endingSignals, &EndingSignals::received, &session, &SendSession::interrupt);
    // A reader that has gone (`| head -c1`) ends the program as a signal
    // does, from the event loop: told by the write, not by a SIGPIPE that
    // would end it with the port still marked as held.
    std::signal(SIGPIPE, SIG_IGN);
    bool readerGone = false;
    // The device's lines leave as they come, each whole.
    QObject::connect(&session, &SendSession::output, &session, [&](const QByteArray& bytes) {
        if (readerGone || writeWhole(STDOUT_FILENO, bytes) != EPIPE)
            return;
        readerGone = true;
        QMetaObject::invokeMethod(
            &session, [&] { session.interrupt(SIGPIPE); }, Qt::QueuedConnection);
    });
    const bool drawBar = ::isatty(STDERR_FILENO) == 1;
    bool barShown = false;
    if (drawBar) {
        QObject::connect(&session, &SendSession::progress, &session,
                         [&](int sent, int total, double secondsLeft) {
                             err << '\r' << progressBar(sent, total, secondsLeft) << Qt::flush;
                             barShown = true;
                         });
    }
    QObject::connect(&session, &SendSession::finished, &session,
                     [&](int exitCode, const QString& message) {
                         if (barShown)
                             err << '\n';
                         if (!message.isEmpty())
                             err << "glcdterm-send: " << message << '\n';
                         err << Qt::flush;
                         QCoreApplication::exit(exitCode);
                     });
    // Started from the event loop, so that even a session that ends at once ends it.
    QTimer::singleShot(0, &session, &SendSession::start);
    return QCoreApplication::exec();
}
