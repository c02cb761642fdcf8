#pragma once

#include "serial/PortCom.h"
#include "terminal/ConsoleView.h"
#include "terminal/LineGatherer.h"

#include <QByteArray>
#include <QLineEdit>
#include <QObject>
#include <QTimer>

// The handlers of the terminal: typed commands go to the device, and what
// the device sends is gathered into lines for the console. Listens to the
// port's OnComm itself; the window connects its buttons to the click handlers.
class ConsoleController final : public QObject {
    Q_OBJECT
public:
    ConsoleController(PortCom& portCom, ConsoleView& console, QLineEdit& commandeTx,
                      QObject* parent = nullptr);

    // Sends the entry as a command line and empties it; an empty entry sends nothing.
    void Send_Click();
    // Asks the device to clear; the console empties when the device answers.
    void ClearConsole_Click();
    void PortCom_OnComm();
    // The port closed, or the device went: the device's line under way ends
    // there, and the next connection's bytes begin a line of their own.
    void linkClosed();

signals:
    // A command line went to the device: the entry's text, before it was emptied.
    void commandSent(const QString& text);

private:
    void armQuietTimer();
    void quietTimer_Timeout();

    PortCom& m_portCom;
    ConsoleView& m_console;
    QLineEdit& m_commandeTx;
    LineGatherer m_gatherer;
    const LineGatherer::Sink m_toConsole = [this](const DeviceLine& line) {
        m_console.receive(line);
    };
    QTimer m_quietTimer;
};
