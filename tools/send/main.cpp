/*
 * Runs one send command from the terminal: the parsed arguments lead either to a printed port list
 * and an immediate return, or to a session whose signals are wired to the standard streams before
 * the event loop starts. Session output goes to stdout, while the progress bar and closing message
 * go to stderr, so redirected output stays free of them. The lambdas capture locals by reference,
 * which holds because main stays inside exec() while they run.
 */
#include "serial/DetectCom.h"
#include "serial/SysfsDeviceLister.h"
#include "tools/ProgramCommandLine.h"
#include "tools/send/Interrupts.h"
#include "tools/send/PortList.h"
#include "tools/send/ProgressBar.h"
#include "tools/send/SendCommand.h"
#include "tools/send/SendSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <unistd.h>

int main(int argc, char* argv[]) {
    const QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const SendCommandOutcome parsed =
        parseSendCommand(QCoreApplication::arguments(), ::isatty(STDIN_FILENO) == 1);
    if (!parsed.command)
        return printProgramMessage(parsed.message, out, err);
    DetectCom probe(std::make_unique<SysfsDeviceLister>());
    if (parsed.command->list) {
        probe.scan();
        out << portList(probe) << Qt::flush;
        // Why the simulator's ports may be missing from the list.
        if (const QString passedOver = probe.passedOver(); !passedOver.isEmpty())
            err << "glcdterm-send: " << passedOver << Qt::endl;
        return 0;
    }

    // The device's lines leave as they come, each whole.
    QFile lines;
    if (!lines.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 1;
    SendSession session(*parsed.command, probe, STDIN_FILENO);
    const Interrupts interrupts;
    QObject::connect(&interrupts, &Interrupts::received, &session, &SendSession::interrupt);
    QObject::connect(&session, &SendSession::output, &lines,
                     [&](const QByteArray& bytes) { lines.write(bytes); });
    // Tests stderr, not stdout, so the bar still appears when the output is piped to a file.
    const bool drawBar = ::isatty(STDERR_FILENO) == 1;
    bool barShown = false;
    if (drawBar) {
        QObject::connect(&session, &SendSession::progress, &session,
                         [&](int sent, int total, double secondsLeft) {
                             // The carriage return makes each bar overwrite the last; with no
                             // newline, the explicit flush makes it show.
                             err << '\r' << progressBar(sent, total, secondsLeft) << Qt::flush;
                             barShown = true;
                         });
    }
    QObject::connect(&session, &SendSession::finished, &session,
                     [&](int exitCode, const QString& message) {
                         // Ends the bar's line so the message starts on a fresh one; a session
                         // that reported no progress gets no blank line.
                         if (barShown)
                             err << '\n';
                         if (!message.isEmpty())
                             err << "glcdterm-send: " << message << '\n';
                         err << Qt::flush;
                         // This code becomes the return value of exec(), and so the process's exit
                         // status.
                         QCoreApplication::exit(exitCode);
                     });
    // Started from the event loop, so that even a session that ends at once ends it.
    QTimer::singleShot(0, &session, &SendSession::start);
    return QCoreApplication::exec();
}
