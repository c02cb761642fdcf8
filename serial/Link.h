#pragma once

#include "serial/LineSettings.h"
#include "serial/PortCom.h"

// The one line every connection uses, set while the port is closed: 8N1 with
// RTS/CTS, a receive event for every arrival and a send event when the output
// has gone. Whatever needs the line's speed reads it here.
struct Link {
    LineSettings line;
    qint32 handshaking = PortCom::NoHandshake;
    qint16 rThreshold = 0;
    bool rtsEnable = false;
    qint16 sThreshold = 0;
};

inline constexpr Link deviceLink{.line = {.baudRate = 115200,
                                          .parity = QSerialPort::NoParity,
                                          .dataBits = QSerialPort::Data8,
                                          .stopBits = QSerialPort::OneStop},
                                 .handshaking = PortCom::RtsCts,
                                 .rThreshold = 1,
                                 .rtsEnable = true,
                                 .sThreshold = 1};

void applyLinkSettings(PortCom& port);
