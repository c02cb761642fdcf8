#pragma once

#include "serial/PortCom.h"

#include <QByteArrayView>

// The one road out: writes each byte of Data to the port as its own Output
// write, in order. Adds nothing (callers bring the CR) and checks nothing.
void SendData(PortCom& port, QByteArrayView Data);
