#pragma once

#include "serial/PortCom.h"
#include "terminal/ConsoleLog.h"
#include "terminal/ConsoleModel.h"
#include "terminal/EndedLines.h"
#include "terminal/TimedLineGatherer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <optional>
#include <span>

// The handlers of the terminal: typed commands go to the device, and what
// the device sends is gathered into lines for the console's model. Listens to
// the port's OnComm itself; the window connects its buttons and its command
// entry to the click handlers.
class ConsoleController final : public QObject {
    Q_OBJECT
public:
    ConsoleController(PortCom& portCom, ConsoleModel& console, QObject* parent = nullptr);

    // Sends each line of the entry's text as a command line, in order; an
    // entry with no line sends nothing. True when it sent: the entry empties.
    [[nodiscard]] bool Send_Click(const QString& entry);
    // Asks the device to clear; the console empties when the device answers.
    void ClearConsole_Click();
    void PortCom_OnComm();
    // Every line shown goes to `log` too; the reading keeps to the pace of its file.
    void setLog(ConsoleLog& log);
    // The port closed, or the device went: the device's line under way ends
    // there, and the next connection's bytes begin a line of their own.
    void linkClosed();
    // Whether lineEnded is wanted: only while something waits for the device's
    // lines, so that a flood pays nothing for them otherwise.
    void setLinesWanted(bool wanted);

signals:
    // A command line went to the device: one line of the entry's text, without its CR.
    void commandSent(const QString& text);
    // A device line has ended, whole, without its line end: as a wait for a
    // line takes it, as soon as its bytes are known (EndedLines).
    void lineEnded(QByteArrayView line);

private:
    void readPort();
    void toConsole(std::span<const DeviceLine> lines);
    void toConsole(std::span<const DeviceLine> lines, qint64 arrival);

    PortCom& m_portCom;
    ConsoleModel& m_console;
    ConsoleLog* m_log = nullptr;
    std::optional<EndedLines> m_ended; // while lines are wanted
    TimedLineGatherer m_lines{[this](std::span<const DeviceLine> lines) { toConsole(lines); }};
    // When the first byte of the line handed on next came, in ms since 1970 UTC:
    // that of the held line until it goes on, then that of the latest read.
    qint64 m_arrival = 0;
    qint64 m_readArrival = 0;
    // The latest read from the port, and how much of it the console has taken.
    QByteArray m_unread;
    qsizetype m_unreadAt = 0;
};
