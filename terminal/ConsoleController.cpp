#include "terminal/ConsoleController.h"

#include "terminal/Characters.h"
#include "terminal/Protocol.h"
#include "terminal/SendData.h"
#include "terminal/Traitement.h"

#include <utility>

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
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setInterval(frameTime);
    connect(&m_frameTimer, &QTimer::timeout, this, &ConsoleController::frameTimer_Timeout);
    connect(&m_portCom, &PortCom::OnComm, this, &ConsoleController::PortCom_OnComm);
}

void ConsoleController::Send_Click() {
    const QString text = m_commandeTx.text();
    if (text.isEmpty())
        return;
    SendData(m_portCom, commandLine(typedBytes(text)));
    m_commandeTx.clear();
    emit commandSent(text);
}

void ConsoleController::ClearConsole_Click() { SendData(m_portCom, clearRequest()); }

void ConsoleController::PortCom_OnComm() {
    // Only a receive (2) is handled. Send done (1), line changes and ring
    // (3 to 6), end-of-file (7) and line errors (1001 to 1011) only let the
    // window go on with its pending events, which it does once this returns;
    // any other code means nothing.
    if (m_portCom.CommEvent() != PortCom::Receive)
        return;
    // A held piece goes when the quiet timer says so. A read that comes while the
    // timer is still due came late only because the window was busy: the line
    // was not quiet, and what is read now is its rest. The quiet time starts
    // again after the read, which itself can take long on a worn heap.
    const QByteArray read = m_portCom.Input();
    if (m_quietTimer.isActive())
        m_gatherer.restartQuiet();
    for (QByteArray& chunk : m_gatherer.gather(read))
        show(std::move(chunk));
    armQuietTimer();
}

void ConsoleController::show(QByteArray Tampon) {
    const ConsoleUpdate update = Traitement(Tampon);
    switch (update.kind) {
    case ConsoleUpdate::Kind::Nothing:
        break;
    case ConsoleUpdate::Kind::Clear:
        // The lines still waiting came before the clear, and go with it.
        m_unshown.clear();
        m_unshownBytes = 0;
        m_console.clear();
        break;
    case ConsoleUpdate::Kind::Append:
        if (!m_frameTimer.isActive()) {
            m_console.appendLine(update.line);
            m_frameTimer.start();
            break;
        }
        m_unshownBytes += update.line.size();
        m_unshown.append(update.line);
        if (m_unshownBytes >= frameBytes)
            showUnshown();
        break;
    }
}

void ConsoleController::showUnshown() {
    m_console.appendLines(std::exchange(m_unshown, {}));
    m_unshownBytes = 0;
}

void ConsoleController::frameTimer_Timeout() {
    if (m_unshown.isEmpty())
        return;
    showUnshown();
    m_frameTimer.start();
}

void ConsoleController::armQuietTimer() {
    if (const auto left = m_gatherer.untilQuiet())
        m_quietTimer.start(*left);
    else
        m_quietTimer.stop();
}

void ConsoleController::quietTimer_Timeout() {
    if (auto piece = m_gatherer.takeQuiet())
        show(std::move(*piece));
    armQuietTimer();
}
