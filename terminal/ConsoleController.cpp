#include "terminal/ConsoleController.h"

#include "terminal/Characters.h"
#include "terminal/CommandLines.h"
#include "terminal/Protocol.h"
#include "terminal/SendData.h"

#include <QDateTime>

#include <limits>

ConsoleController::ConsoleController(PortCom& portCom, ConsoleModel& console, QObject* parent)
    : QObject(parent)
    , m_portCom(portCom)
    , m_console(console) {
    // Held back, the line is not quiet: its rest waits in the port.
    m_lines.setHeldBack(
        [this] { return m_unreadAt < m_unread.size() || (m_log && m_log->behind()); });
    connect(&m_portCom, &PortCom::OnComm, this, &ConsoleController::PortCom_OnComm);
    connect(&m_portCom, &PortCom::deviceLost, this, &ConsoleController::linkClosed);
}

bool ConsoleController::Send_Click(const QString& entry) {
    const QStringList lines = commandLines(entry);
    if (lines.isEmpty())
        return false;
    for (const QString& line : lines)
        SendData(m_portCom, commandLine(typedBytes(line)));
    m_portCom.sendNow();
    for (const QString& line : lines)
        emit commandSent(line);
    return true;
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
    connect(&log, &ConsoleLog::roomMade, this, &ConsoleController::readPort);
}

// The console takes no more than the log has room for, so that it moves on at
// the pace of the log's file. The rest of a read waits here, and what is not
// read yet waits in the port, whose handshake stops the device once it is
// full; the log says when there is room again. The port is read once a call:
// what it has by then comes with its next event.
void ConsoleController::readPort() {
    bool read = false;
    for (;;) {
        if (m_unreadAt == m_unread.size()) {
            if (read)
                return;
            read = true;
            m_unread = m_portCom.Input();
            m_unreadAt = 0;
            m_readArrival = QDateTime::currentMSecsSinceEpoch();
        }
        const qint64 room = m_log ? m_log->room() : std::numeric_limits<qint64>::max();
        if (room <= 0) {
            m_log->waitForRoom();
            // The file may have taken some as the wait was asked for.
            if (m_log->room() <= 0)
                return;
            continue;
        }
        const qsizetype taken = qsizetype(std::min<qint64>(room, m_unread.size() - m_unreadAt));
        if (!m_lines.holding())
            m_arrival = m_readArrival;
        m_lines.gather(QByteArrayView(m_unread).sliced(m_unreadAt, taken));
        if (m_ended)
            m_ended->afterRead(m_lines.endingLine());
        m_unreadAt += taken;
    }
}

// A line under way when they are first wanted is offered once it has ended, whole.
void ConsoleController::setLinesWanted(bool wanted) {
    if (!wanted) {
        m_ended.reset();
        return;
    }
    if (!m_ended)
        m_ended.emplace([this](QByteArrayView line) {
            emit lineEnded(line);
            return false;
        });
}

// Only the first line can have begun before the latest read. A wait for a
// line hears of it first, so that what follows a match goes out at once.
void ConsoleController::toConsole(std::span<const DeviceLine> lines) {
    if (m_ended)
        for (const DeviceLine& line : lines)
            m_ended->handed(line);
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

// What the log's pace had left of the latest read came before the end.
void ConsoleController::linkClosed() {
    m_lines.gather(QByteArrayView(m_unread).sliced(m_unreadAt));
    m_unread.clear();
    m_unreadAt = 0;
    m_lines.endOfStream();
    m_console.endReceived();
    if (m_log)
        m_log->endReceived();
}
