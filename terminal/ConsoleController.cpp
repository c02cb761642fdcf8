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
    // Held back, the line is not quiet: its rest waits in the port.
    m_lines.setHeldBack([this] { return m_log && m_log->behind(); });
    connect(&m_portCom, &PortCom::OnComm, this, &ConsoleController::PortCom_OnComm);
    connect(&m_portCom, &PortCom::deviceLost, this, &ConsoleController::linkClosed);
}

void ConsoleController::Send_Click() {
    const QStringList lines = commandLines(m_commandeTx.text());
    if (lines.isEmpty())
        return;
    for (const QString& line : lines)
        SendData(m_portCom, commandLine(typedBytes(line)));
    m_portCom.sendNow();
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
    const QByteArray read = m_portCom.Input();
    m_readArrival = QDateTime::currentMSecsSinceEpoch();
    if (!m_lines.holding())
        m_arrival = m_readArrival;
    m_lines.gather(read);
}

// Only the first line can have begun before the latest read.
void ConsoleController::toConsole(std::span<const DeviceLine> lines) {
    toConsole(lines.first(1), m_arrival);
    m_arrival = m_readArrival;
    if (lines.size() > 1)
        toConsole(lines.subspan(1), m_arrival);
}

void ConsoleController::toConsole(std::span<const DeviceLine> lines, qint64 arrival) {
    if (m_log)
        m_log->received(lines, arrival);
    m_console.receive(lines, arrival);
}

void ConsoleController::linkClosed() {
    m_lines.endOfStream();
    m_console.endReceived();
    if (m_log)
        m_log->endReceived();
}
