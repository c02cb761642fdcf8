#pragma once

#include "support/PtyPort.h"
#include "terminal/ConsoleController.h"

#include <QLineEdit>

// The terminal as the window builds it, on a pty that plays the device; counts
// the port's Receive events.
struct PtyTerminal {
    PtyTerminal() {
        QObject::connect(&pty.port, &PortCom::OnComm, &pty.port, [this] {
            if (pty.port.CommEvent() == PortCom::Receive)
                ++receives;
        });
    }

    PtyPort pty;
    ConsoleView Console;
    QLineEdit CommandeTx;
    ConsoleController controller{pty.port, Console, CommandeTx};
    int receives = 0;
};
