#pragma once

#include "serial/PortCom.h"
#include "terminal/ChunkGatherer.h"
#include "terminal/ConsoleView.h"

#include <QByteArray>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>

// The handlers of the terminal: typed commands go to the device, and what
// the device sends is gathered into lines for the console. Listens to the
// port's OnComm itself; the window connects its buttons to the click handlers.
class ConsoleController final : public QObject {
    Q_OBJECT
public:
    // A line shows at once; the lines that follow within a frame wait for its
    // end and go in together, as one change, or sooner once this many bytes
    // wait. Under a stream the console then lays out and paints its end once a
    // frame, not once a line, and no change keeps the window busy for long.
    static constexpr std::chrono::milliseconds frameTime{16};
    static constexpr qsizetype frameBytes = 64 * 1024;

    ConsoleController(PortCom& portCom, ConsoleView& console, QLineEdit& commandeTx,
                      QObject* parent = nullptr);

    // Sends the entry as a command line and empties it; an empty entry sends nothing.
    void Send_Click();
    // Asks the device to clear; the console empties when the device answers.
    void ClearConsole_Click();
    void PortCom_OnComm();

signals:
    // A command line went to the device: the entry's text, before it was emptied.
    void commandSent(const QString& text);

private:
    void show(QByteArray Tampon);
    void showUnshown();
    void frameTimer_Timeout();
    void armQuietTimer();
    void quietTimer_Timeout();

    PortCom& m_portCom;
    ConsoleView& m_console;
    QLineEdit& m_commandeTx;
    ChunkGatherer m_gatherer;
    QTimer m_quietTimer;
    QTimer m_frameTimer;
    QList<QByteArray> m_unshown; // the lines waiting for the frame's end, in order
    qsizetype m_unshownBytes = 0;
};
