#pragma once

#include "support/PtyPort.h"
#include "terminal/ConsoleController.h"
#include "terminal/ConsoleModel.h"

// The terminal as the window builds it, without its widgets, on a pty that
// plays the device; counts the port's Receive events.
struct PtyTerminal {
    PtyTerminal() {
        QObject::connect(&pty.port, &PortCom::OnComm, &pty.port, [this] {
            if (pty.port.CommEvent() == PortCom::Receive)
                ++receives;
        });
    }

    PtyPort pty;
    ConsoleModel Console;
    ConsoleController controller{pty.port, Console};
    int receives = 0;
};
