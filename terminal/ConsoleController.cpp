#include "terminal/ConsoleController.h"

#include "terminal/Characters.h"
#include "terminal/CommandLines.h"
#include "terminal/Protocol.h"
#include "terminal/SendData.h"

#include <QDateTime>

ConsoleController::ConsoleController(PortCom& portCom, ConsoleView& console, QLineEdit& commandeTx,
                                     QObject* parent)
    : QObject(parent)
    , m_portCom(portCom)
    , m_console(console)
    , m_commandeTx(commandeTx) {
    // A coarse timer may fire early; a precise one is never early.
    m_quietTimer.setTimerType(Qt::PreciseTimer);
    m_quietTimer.setSingleShot(true);
    connect(&m_quietTimer, &QTimer::timeout, this, &ConsoleController::quietTimer_Timeout);
    connect(&m_portCom, &PortCom::OnComm, this, &ConsoleController::PortCom_OnComm);
    connect(&m_portCom, &PortCom::deviceLost, this, &ConsoleController::linkClosed);
}

void ConsoleController::Send_Click() {
    const QStringList lines = commandLines(m_commandeTx.text());
    if (lines.isEmpty())
        return;
    for (const QString& line : lines)
        SendData(m_portCom, commandLine(typedBytes(line)));
    m_commandeTx.clear();
    for (const QString& line : lines)
        emit commandSent(line);
}

void ConsoleController::ClearConsole_Click() { SendData(m_portCom, clearRequest()); }

void ConsoleController::PortCom_OnComm() {
    // PortCom raises Send and Receive only; Send needs nothing here.
    if (m_portCom.CommEvent() != PortCom::Receive)
        return;
    readPort();
}

void ConsoleController::setLog(ConsoleLog& log) {
    m_log = &log;
    connect(&log, &ConsoleLog::caughtUp, this, &ConsoleController::readPort);
}

void ConsoleController::readPort() {
    // What is not read now waits in the port, whose handshake stops the device
    // once it is full; the log says when to go on.
    if (m_log && m_log->behind())
        return;
    // A held piece goes when the quiet timer says so. A read that comes while a
    // piece is held, its timer not yet handled, came late only because the
    // window was busy: the line was not quiet, and what is read now is its rest.
    // The quiet time starts again after the read, since after a long flood the
    // read itself can take longer than the quiet time (up to 200 ms for 4 KB in
    // the soak).
    const QByteArray read = m_portCom.Input();
    m_readArrival = QDateTime::currentMSecsSinceEpoch();
    if (m_gatherer.holding())
        m_gatherer.restartQuiet();
    else
        m_arrival = m_readArrival;
    m_gatherer.gather(read, m_toConsole);
    armQuietTimer();
}

void ConsoleController::toConsole(const DeviceLine& line) {
    if (m_log)
        m_log->received(line, m_arrival);
    m_console.receive(line, m_arrival);
    m_arrival = m_readArrival;
}

void ConsoleController::linkClosed() {
    m_quietTimer.stop();
    m_gatherer.endOfStream(m_toConsole);
    m_console.endReceived();
    if (m_log)
        m_log->endReceived();
}

// Under a stream a piece is held after nearly every read. The timer is not
// started again for each: it runs on, and when it finds the line not yet quiet
// it waits for the rest of the quiet time.
void ConsoleController::armQuietTimer() {
    if (!m_gatherer.holding())
        m_quietTimer.stop();
    else if (!m_quietTimer.isActive())
        m_quietTimer.start(*m_gatherer.untilQuiet());
}

void ConsoleController::quietTimer_Timeout() {
    // Held back, the line is not quiet: its rest waits in the port.
    if (m_log && m_log->behind())
        return;
    m_gatherer.takeQuiet(m_toConsole);
    armQuietTimer();
}
